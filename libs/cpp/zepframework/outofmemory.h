#ifndef ZEPFRAMEWORK_OUTOFMEMORY_H
#define ZEPFRAMEWORK_OUTOFMEMORY_H

// Allocation failures of the framework become ZEPFrameworkException code 13,
// "Out of memory", resource 42502.
//
//   auto op = CallOrThrowOutOfMemory([&] { return AbstractOperator::Ptr(new FunctionCall(name)); });

#include <new>
#include <utility>

#include <zeplibhelper/zepframeworkexception.h>

namespace Zeplibhelper400::detail {

[[noreturn]] inline void ThrowOutOfMemory() {
  throw ZEPFrameworkException(ZEPFrameworkException::OUT_OF_MEMORY, u"Out of memory", 42502);
}

// f's result; a std::bad_alloc inside f becomes the framework's exception.
template <class F>
decltype(auto) CallOrThrowOutOfMemory(F&& f) {
  try {
    return std::forward<F>(f)();
  } catch (const std::bad_alloc&) {
    ThrowOutOfMemory();
  }
}

}  // namespace Zeplibhelper400::detail

#endif
