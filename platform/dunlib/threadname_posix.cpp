#include "threadname.h"

#include <pthread.h>

namespace Dunlib400::detail {

void NameCurrentThread(const std::string& name) noexcept {
  constexpr size_t kKept = 15;  // Linux keeps 15 bytes and the terminator
  pthread_setname_np(pthread_self(), name.substr(0, kKept).c_str());
}

}  // namespace Dunlib400::detail
