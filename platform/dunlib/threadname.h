#ifndef DUNLIB_THREADNAME_H
#define DUNLIB_THREADNAME_H

// Private: names the calling thread for debuggers and process listings
// (cut to what the system keeps).

#include <string>

namespace Dunlib400::detail {

void NameCurrentThread(const std::string& name) noexcept;

}  // namespace Dunlib400::detail

#endif
