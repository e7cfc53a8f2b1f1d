/*
 * Checks how long a thread object lives, how join behaves and that thread-local slots are
 * separate. A Gate thread waits on a future the test controls and fulfils a promise when
 * destroyed, so the tests can hold it running and then observe its end without guessing at timing.
 */
#include <dunlib/jtc.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>

using namespace Dunlib400;
using namespace std::chrono_literals;

namespace {

// Runs until the gate opens; tells when it is destroyed.
class Gate : public JTCThread {
 public:
  Gate(std::shared_future<void> open, std::promise<void>& destroyed)
      : JTCThread("TestGate"), open_(std::move(open)), destroyed_(destroyed) {}
  void run() override {
    // The limit lets a test that fails to open the gate end instead of hanging.
    if (open_.wait_for(10s) != std::future_status::ready) throw std::runtime_error("gate never opened");
  }

 protected:
  ~Gate() override { destroyed_.set_value(); }

 private:
  std::shared_future<void> open_;
  // Held by reference, so the promise must outlive the Gate; both tests wait for the destruction
  // signal before they return.
  std::promise<void>& destroyed_;
};

}  // namespace

TEST(JTCThread, LivesWhileRunningAndJoins) {
  std::promise<void> open, destroyed;
  JTCHandleT<Gate> gate(new Gate(open.get_future().share(), destroyed));
  EXPECT_FALSE(gate->isAlive());
  gate->start();
  EXPECT_THROW(gate->start(), JTCIllegalThreadStateException);
  EXPECT_TRUE(gate->isAlive());
  EXPECT_FALSE(gate->join(20ms));
  open.set_value();
  EXPECT_TRUE(gate->join(10s));
  EXPECT_FALSE(gate->isAlive());
  gate.reset();
  EXPECT_EQ(destroyed.get_future().wait_for(10s), std::future_status::ready);
}

TEST(JTCThread, DroppedHandleLeavesTheRunningThreadItsObject) {
  std::promise<void> open, destroyed;
  std::future<void> gone = destroyed.get_future();
  JTCHandleT<Gate> gate(new Gate(open.get_future().share(), destroyed));
  gate->start();
  gate.reset();
  // run() is still waiting at the gate, so the object must exist although the test's handle is
  // gone.
  EXPECT_EQ(gone.wait_for(0ms), std::future_status::timeout);
  open.set_value();
  EXPECT_EQ(gone.wait_for(10s), std::future_status::ready);
}

TEST(JTCThread, JoinOfAThreadNeverStartedReturns) {
  JTCThreadHandle idle(new JTCThread("Idle"));
  idle->join();
  EXPECT_TRUE(idle->join(0ms));
  EXPECT_EQ(idle->getName(), "Idle");
}

TEST(JTCTSS, EachThreadSeesItsOwnValue) {
  JTCInitialize init;
  const JTCThreadKey key = JTCTSS::allocate();
  int mine = 1, theirs = 2;
  JTCTSS::set(key, &mine);
  std::async(std::launch::async, [&] {
    // The std::async thread was not started through JTCThread, so it is adopted before its first
    // JTCTSS call.
    JTCAdoptCurrentThread adopt;
    EXPECT_EQ(JTCTSS::get(key), nullptr);
    JTCTSS::set(key, &theirs);
    EXPECT_EQ(JTCTSS::get(key), &theirs);
  }).get();
  EXPECT_EQ(JTCTSS::get(key), &mine);
  JTCTSS::release(key);

  const JTCThreadKey other = JTCTSS::allocate();
  EXPECT_EQ(JTCTSS::get(other), nullptr);
  JTCTSS::release(other);
}
