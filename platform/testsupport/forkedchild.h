#ifndef TESTSUPPORT_FORKEDCHILD_H
#define TESTSUPPORT_FORKEDCHILD_H

// ForkedChild: a copy of the test process, made by fork, that runs one
// function and ends with its result (1 when it throws) without running
// destructors or exit handlers. Wait collects how it ended; the destructor
// waits when the test did not. Only this child is ever waited for, by its PID.
//
//   ZepTest::ForkedChild child([] { return Work() ? 0 : 1; });
//   ZepTest::ProcessEnd end = child.Wait();
//   ASSERT_TRUE(end.exitCode.has_value());
//
// KillThisProcess ends the calling process at once, as SIGKILL would from
// outside; a forked child uses it to die in the middle of its work.

#include <functional>
#include <optional>

namespace ZepTest {

struct ProcessEnd {
  std::optional<int> exitCode;  // set when it exited
  bool signalled = false;       // ended by a signal
  bool killed = false;          // ended by SIGKILL
};

class ForkedChild {
 public:
  // Throws std::runtime_error when no child can be made.
  explicit ForkedChild(const std::function<int()>& body);
  ~ForkedChild();
  ForkedChild(const ForkedChild&) = delete;
  ForkedChild& operator=(const ForkedChild&) = delete;

  // Waits for the child to end; later calls answer the same.
  ProcessEnd Wait();

 private:
  int pid_ = -1;
  std::optional<ProcessEnd> end_;
};

[[noreturn]] void KillThisProcess();

}  // namespace ZepTest

#endif
