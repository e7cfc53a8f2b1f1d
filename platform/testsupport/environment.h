#ifndef TESTSUPPORT_ENVIRONMENT_H
#define TESTSUPPORT_ENVIRONMENT_H

// Sets or removes a variable of the test process's environment, its bytes as
// given (a test may set text that is not valid UTF-8). Reading needs no
// helper: std::getenv.

#include <string>

namespace ZepTest {

void SetEnvironmentVariable(const std::string& name, const std::string& value);
void UnsetEnvironmentVariable(const std::string& name);

}  // namespace ZepTest

#endif
