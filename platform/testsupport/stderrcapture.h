#ifndef TESTSUPPORT_STDERRCAPTURE_H
#define TESTSUPPORT_STDERRCAPTURE_H

// StandardErrorCapture: while it lives, what the process writes to its
// standard error (descriptor 2) goes to a file of its own instead; Text gives
// what came so far. The old standard error comes back when it goes.
//
//   ZepTest::StandardErrorCapture stderrText;
//   EXPECT_FALSE(SLogger::Initialize(args));
//   EXPECT_NE(stderrText.Text().find("ZEP_TRACE_FILE"), std::string::npos);

#include <string>

namespace ZepTest {

class StandardErrorCapture {
 public:
  // Throws std::runtime_error when the redirection cannot be made.
  StandardErrorCapture();
  ~StandardErrorCapture();
  StandardErrorCapture(const StandardErrorCapture&) = delete;
  StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

  std::string Text() const;

 private:
  int saved_ = -1;
  int file_ = -1;
};

}  // namespace ZepTest

#endif
