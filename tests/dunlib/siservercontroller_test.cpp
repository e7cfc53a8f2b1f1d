#include <dunlib/siservercontroller.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

using namespace Dunlib400;
using namespace std::chrono_literals;

namespace {

// stop() waits until the test lets it finish, and reports the thread it ran on.
class HeldServer : public SIServer {
 public:
  void stop() override {
    stoppedOn.set_value(std::this_thread::get_id());
    finish.wait_for(10s);
  }
  std::promise<std::thread::id> stoppedOn;
  std::shared_future<void> finish;
};

}  // namespace

TEST(SIServerController, ShutdownReturnsBeforeTheStopHasRun) {
  EXPECT_EQ(SIServerController::instance(), nullptr);
  std::promise<void> finish;
  auto server = MakeRefCounted<HeldServer>();
  server->finish = finish.get_future().share();
  std::future<std::thread::id> stoppedOn = server->stoppedOn.get_future();
  {
    SIServerController controller(server);
    ASSERT_EQ(SIServerController::instance(), &controller);
    EXPECT_EQ(controller.getServer().get(), server.get());
    EXPECT_THROW(SIServerController another(server), std::logic_error);

    controller.shutdown();  // returns while stop() is held
    controller.shutdown();  // a second request while stopping does nothing
    ASSERT_EQ(stoppedOn.wait_for(10s), std::future_status::ready);
    EXPECT_NE(stoppedOn.get(), std::this_thread::get_id());
    finish.set_value();
  }  // the destructor waits for the stop thread
  EXPECT_EQ(SIServerController::instance(), nullptr);
}
