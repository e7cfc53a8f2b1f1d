// MRWLock scenarios: scripted threads take, wait for and release one lock;
// every step is waited on with a bound.

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "lockactors.h"

namespace Zeplibhelper400 {
namespace {

using ZepTest::Actor;
using ZepTest::Outcome;

// Read, Write and Upgrade pass the step's time-out on to the lock; Unlock and Downgrade ignore it.
enum class Op { Read, Write, Unlock, Downgrade, Upgrade };

// A step of a script. NOW: the actor's call returns `expected`. WAITS: the
// call queues and has not returned. ENDS: the actor's waiting call returns
// `expected`. A script ends every granted waiter before its next WAITS.
struct Step {
  // NOW and WAITS start a call, while ENDS collects the future that an earlier WAITS of the same
  // actor left behind.
  enum Then { NOW, WAITS, ENDS } then;
  // Steps with the same letter run on the same Actor, so a hold taken in one step can be
  // re-entered or released in a later one.
  char actor;
  Op op;
  // For Read and Write, 0 means a single try that never queues.
  int32_t timeout;
  // Compared for NOW and ENDS; a WAITS step leaves it unread.
  Outcome expected;
};

// Also stands for an Unlock or Upgrade that did not throw, because Call returns true after them.
const Outcome kTrue = Outcome::Returned(true);
const Outcome kFalse = Outcome::Returned(false);
Outcome Threw(int code, const char* text) { return {Outcome::THROWN, code, text}; }

// The type of the third argument picks the overload: an Outcome here leaves the time-out at its
// default, while an integer in the next one lets a step read like the call, as in Now('B',
// Op::Read, 0, kFalse).
Step Now(char actor, Op op, Outcome expected, int32_t timeout = MRWLock::WAIT_FOREVER) {
  return {Step::NOW, actor, op, timeout, expected};
}
Step Now(char actor, Op op, int32_t timeout, Outcome expected) { return {Step::NOW, actor, op, timeout, expected}; }
// kTrue only fills the field; the result of the queued call is stated by the matching Ends.
Step Waits(char actor, Op op, int32_t timeout = MRWLock::WAIT_FOREVER) {
  return {Step::WAITS, actor, op, timeout, kTrue};
}
// Op::Unlock and 0 are fillers, since an ENDS step makes no new call.
Step Ends(char actor, Outcome expected) { return {Step::ENDS, actor, Op::Unlock, 0, expected}; }

// Nothing is locked here: the returned function does that when an actor runs it. It holds the lock
// by reference, so the lock must outlive the call.
std::function<bool()> Call(MRWLock& lock, Op op, int32_t timeout) {
  switch (op) {
    case Op::Read: return [&lock, timeout] { return lock.readLock(timeout); };
    case Op::Write: return [&lock, timeout] { return lock.writeLock(timeout); };
    case Op::Unlock: return [&lock] { lock.unlock(); return true; };
    case Op::Downgrade: return [&lock] { return lock.downgrade(); };
    case Op::Upgrade: return [&lock, timeout] { lock.upgrade(timeout); return true; };
  }
  // Reached only by a value outside the enum; invoking this empty function would throw
  // std::bad_function_call.
  return {};
}

struct Scenario {
  const char* name;  // the test's name
  const char* what;
  std::vector<Step> steps;
};

// googletest finds this overload by argument-dependent lookup and prints the sentence for a
// parameter instead of its raw bytes.
void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.what; }

// Time-out of a writer that is meant to expire while others queue behind it.
constexpr int32_t kExpiring = 300;

// Must follow kTrue and kFalse, which are copied into the steps during initialization.
// NestedDowngrade, traced: A takes the write lock twice and B queues; A's first downgrade already
// lets B in, and the second still returns true. W then queues. After one unlock by A and one by B,
// C's try fails because A still holds one read and W waits. A's second unlock admits W, which
// shows that two write holds became two read holds.
const Scenario kScenarios[] = {
    {"ArrivalOrder", "readers and writers enter in order of arrival",
     {Now('A', Op::Read, kTrue), Waits('W', Op::Write), Waits('B', Op::Read), Now('A', Op::Unlock, kTrue),
      Ends('W', kTrue), Waits('X', Op::Write), Now('W', Op::Unlock, kTrue), Ends('B', kTrue),
      Now('B', Op::Unlock, kTrue), Ends('X', kTrue), Now('X', Op::Unlock, kTrue)}},
    {"ReadersBetweenWritersTogether", "readers queued between two writers enter together",
     {Now('A', Op::Write, kTrue), Waits('B', Op::Read), Waits('C', Op::Read), Waits('W', Op::Write),
      Now('A', Op::Unlock, kTrue), Ends('B', kTrue), Ends('C', kTrue), Waits('D', Op::Read),
      Now('B', Op::Unlock, kTrue), Now('C', Op::Unlock, kTrue), Ends('W', kTrue), Now('W', Op::Unlock, kTrue),
      Ends('D', kTrue), Now('D', Op::Unlock, kTrue)}},
    {"ReentryWhileWriterWaits", "a holding reader re-enters at once while a writer waits",
     {Now('A', Op::Read, kTrue), Waits('W', Op::Write), Now('A', Op::Read, kTrue), Now('A', Op::Read, 0, kTrue),
      Now('A', Op::Unlock, kTrue), Now('A', Op::Unlock, kTrue), Now('A', Op::Unlock, kTrue), Ends('W', kTrue),
      Now('W', Op::Unlock, kTrue)}},
    {"ReadInsideWrite", "a read inside a write hold keeps the write hold until both are released",
     {Now('A', Op::Write, kTrue), Now('A', Op::Read, kTrue), Now('B', Op::Read, 0, kFalse),
      Now('A', Op::Unlock, kTrue), Now('B', Op::Read, 0, kFalse), Now('A', Op::Unlock, kTrue),
      Now('B', Op::Read, 0, kTrue), Now('B', Op::Unlock, kTrue)}},
    {"UpgradeRefused", "an upgrade is refused and the read hold stays",
     {Now('A', Op::Read, kTrue), Now('A', Op::Write, Threw(1, "upgrade to write lock is not supported")),
      Now('A', Op::Write, 0, Threw(1, "upgrade to write lock is not supported")),
      Now('A', Op::Upgrade, Threw(1, "Upgrade is not supported")), Now('B', Op::Write, 0, kFalse),
      Now('C', Op::Read, 0, kTrue), Now('C', Op::Unlock, kTrue), Now('A', Op::Unlock, kTrue),
      Now('A', Op::Unlock, Threw(2, "Not holding a lock")), Now('B', Op::Write, 0, kTrue),
      Now('B', Op::Unlock, kTrue)}},
    {"TryOnce", "a try fails at once and leaves nothing queued",
     {Now('A', Op::Write, kTrue), Now('B', Op::Read, 0, kFalse), Now('C', Op::Write, 0, kFalse),
      Waits('D', Op::Read), Now('B', Op::Read, 0, kFalse), Now('A', Op::Unlock, kTrue), Ends('D', kTrue),
      Now('B', Op::Read, 0, kTrue), Now('C', Op::Write, 0, kFalse), Now('B', Op::Unlock, kTrue),
      Now('D', Op::Unlock, kTrue), Now('C', Op::Write, 0, kTrue), Now('C', Op::Unlock, kTrue)}},
    {"ExpiredWriterFreesReaders", "a waiting writer that expires lets the readers behind it in",
     {Now('A', Op::Read, kTrue), Waits('W', Op::Write, kExpiring), Waits('B', Op::Read), Ends('W', kFalse),
      Ends('B', kTrue), Now('W', Op::Unlock, Threw(2, "Not holding a lock")), Now('A', Op::Unlock, kTrue),
      Now('B', Op::Unlock, kTrue)}},
    {"ExpiredWritersSkipped", "expired writers are skipped when the holding writer releases",
     {Now('A', Op::Write, kTrue), Waits('W', Op::Write, kExpiring), Waits('X', Op::Write, kExpiring),
      Waits('Y', Op::Write), Ends('W', kFalse), Ends('X', kFalse), Now('A', Op::Unlock, kTrue), Ends('Y', kTrue),
      Now('Y', Op::Unlock, kTrue)}},
    {"NestedDowngrade", "a nested write hold downgrades to a read hold of the same depth",
     {Now('A', Op::Write, kTrue), Now('A', Op::Write, kTrue), Waits('B', Op::Read), Now('A', Op::Downgrade, kTrue),
      Ends('B', kTrue), Now('A', Op::Downgrade, kTrue), Waits('W', Op::Write),
      Now('A', Op::Write, Threw(1, "upgrade to write lock is not supported")), Now('A', Op::Unlock, kTrue),
      Now('B', Op::Unlock, kTrue), Now('C', Op::Read, 0, kFalse), Now('A', Op::Unlock, kTrue), Ends('W', kTrue),
      Now('W', Op::Unlock, kTrue)}},
    {"ErrorCodes", "bad time-outs and calls without a hold fail with their codes",
     {Now('A', Op::Read, -2, Threw(0, "invalid waiting time")), Now('A', Op::Write, -2, Threw(0, "Invalid wait time")),
      Now('A', Op::Unlock, Threw(2, "Not holding a lock")), Now('A', Op::Downgrade, Threw(2, "Not holding a lock")),
      Now('A', Op::Read, kTrue), Now('A', Op::Read, -5, Threw(0, "invalid waiting time")),
      Now('A', Op::Unlock, kTrue), Now('A', Op::Unlock, Threw(2, "Not holding a lock"))}},
};

class MRWLockScenario : public testing::TestWithParam<Scenario> {};

// Plays the script from the test's own thread, which never makes a blocking lock call itself: the
// actors do, and their results come back as futures.
TEST_P(MRWLockScenario, Runs) {
  const Scenario& scenario = GetParam();
  SCOPED_TRACE(scenario.what);
  // Declared before the actors and therefore destroyed after them, as their calls refer to it.
  MRWLock lock;
  std::map<char, std::unique_ptr<Actor>> actors;
  // Calls still queued, by actor. Its size is also the queue length expected of the lock, so a
  // granted waiter that was not yet ended would make the count too high.
  std::map<char, std::future<Outcome>> waiting;
  for (size_t i = 0; i < scenario.steps.size(); ++i) {
    const Step& step = scenario.steps[i];
    SCOPED_TRACE("step " + std::to_string(i) + " by " + step.actor);
    // The first use of a letter inserts a null pointer, which the next line replaces with a new
    // Actor.
    std::unique_ptr<Actor>& actor = actors[step.actor];
    if (!actor) actor = std::make_unique<Actor>();
    if (step.then == Step::ENDS) {
      // at() throws std::out_of_range if the script ends an actor that has no waiting call.
      std::future<Outcome> result = std::move(waiting.at(step.actor));
      waiting.erase(step.actor);
      // A fatal check, because get() on a result that is not ready would block without a bound.
      ASSERT_EQ(result.wait_for(ZepTest::kStepBound), std::future_status::ready);
      EXPECT_EQ(result.get(), step.expected);
      continue;
    }
    std::future<Outcome> result = actor->Start(Call(lock, step.op, step.timeout));
    if (step.then == Step::NOW) {
      ASSERT_EQ(result.wait_for(ZepTest::kStepBound), std::future_status::ready);
      EXPECT_EQ(result.get(), step.expected);
      continue;
    }
    waiting.emplace(step.actor, std::move(result));
    // Besides proving that the call queued, this fixes the order of arrival: the next step starts
    // only once this waiter is counted. In ArrivalOrder, W brings the count to 1 and B to 2.
    ASSERT_TRUE(ZepTest::WaitForWaiting(lock, waiting.size()));
    // A wait of zero seconds just polls; timeout means that the call has not returned.
    EXPECT_EQ(waiting.at(step.actor).wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  }
  ASSERT_TRUE(waiting.empty());
  EXPECT_EQ(MRWLockTestPeer::Waiting(lock), 0u);
  // The try comes from the test's thread, which holds nothing, so a hold left by an actor makes it
  // fail. It is fatal because unlock without a hold throws.
  ASSERT_TRUE(lock.writeLock(0)) << "the lock is free when the script ends";
  lock.unlock();
}

// googletest accepts only letters, digits and underscores in a generated test name, hence a name
// apart from the free text.
INSTANTIATE_TEST_SUITE_P(MRWLock, MRWLockScenario, testing::ValuesIn(kScenarios),
                         [](const testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Zeplibhelper400
