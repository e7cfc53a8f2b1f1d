/*
 * Runs a function in a forked copy and reports how that copy ended. Wait keeps its answer in end_,
 * because a child can be collected only once.
 */
#include "testsupport/forkedchild.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace ZepTest {

ForkedChild::ForkedChild(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error(std::string("fork: ") + strerror(errno));
  if (pid == 0) {
    int code = 1;
    try {
      code = body();
    } catch (...) {
    }
    // The child must not return from the constructor, or it would go on running the test as a
    // second copy.
    _exit(code);
  }
  pid_ = pid;
}

ForkedChild::~ForkedChild() { Wait(); }

ProcessEnd ForkedChild::Wait() {
  if (end_) return *end_;
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(pid_, &status, 0);
  } while (waited < 0 && errno == EINTR);
  ProcessEnd end;
  // When waitpid fails, the result has neither an exit code nor a signal.
  if (waited == pid_ && WIFEXITED(status)) end.exitCode = WEXITSTATUS(status);
  if (waited == pid_ && WIFSIGNALED(status)) {
    end.signalled = true;
    end.killed = WTERMSIG(status) == SIGKILL;
  }
  end_ = end;
  return end;
}

void KillThisProcess() {
  kill(getpid(), SIGKILL);
  _exit(1);
}

}  // namespace ZepTest
