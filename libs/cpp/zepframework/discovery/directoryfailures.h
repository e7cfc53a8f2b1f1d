#ifndef ZEPFRAMEWORK_DIRECTORYFAILURES_H
#define ZEPFRAMEWORK_DIRECTORYFAILURES_H

// The failures of the central-server directories' queries as the framework's
// exceptions, each traced first under the directory's source name.

#include <functional>
#include <utility>

#include <dunlib/swcharstring.h>
#include <zepnames.h>
#include <zeplibhelper/zepframeworkexception.h>

namespace Zeplibhelper400::detail {

// Runs its function when it goes, whichever way: the directories free the
// InfoStore so on every way out of find.
class AtScopeEnd {
 public:
  explicit AtScopeEnd(std::function<void()> f) : f_(std::move(f)) {}
  ~AtScopeEnd() { f_(); }
  AtScopeEnd(const AtScopeEnd&) = delete;
  AtScopeEnd& operator=(const AtScopeEnd&) = delete;

 private:
  std::function<void()> f_;
};

// A zep_abuse of the InfoStore: code 0 with its details, resource 61304;
// `what` names the server or kind that %1 shows.
[[noreturn]] void ThrowServerError(const char* source, const char16_t* trace, const ZEP_zep_abuse& e,
                                   const Dunlib400::SWCharString& what);
// A system exception: code 10 with its reason text, resource 61301.
[[noreturn]] void ThrowSystemException(const char* source, const char16_t* trace, const CORBA::SystemException& e,
                                       const Dunlib400::SWCharString& what);

}  // namespace Zeplibhelper400::detail

#endif
