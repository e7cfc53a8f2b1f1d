/*
 * Changes the process environment through setenv and unsetenv; an existing value is overwritten.
 */
#include "testsupport/environment.h"

#include <stdlib.h>

namespace ZepTest {

void SetEnvironmentVariable(const std::string& name, const std::string& value) {
  setenv(name.c_str(), value.c_str(), 1);
}

void UnsetEnvironmentVariable(const std::string& name) { unsetenv(name.c_str()); }

}  // namespace ZepTest
