/*
 * Turns a failure of a remote call into a ZEPFrameworkException, tracing it first at level 0 with
 * the caller's text. Neither function returns, so a catch block can end with the call.
 */
#include "directoryfailures.h"

#include <dunlib/logger.h>
#include <dunlib/szepstring.h>
#include <zeplibhelper/genericclientexception.h>

namespace Zeplibhelper400::detail {

namespace {

constexpr uint32_t kResCommunication = 61301;
constexpr uint32_t kResServerError = 61304;

}  // namespace

void ThrowServerError(const char* source, const char16_t* trace, const ZEP_zep_abuse& e,
                      const Dunlib400::SWCharString& what) {
  const Dunlib400::SWCharString details = Dunlib400::SZEPString::FromWire(e.details.in());
  // The caller's text must number its placeholders in this order: %1 the error code, %2 the
  // details, %3 what.
  STRACE_SOURCE(source, 0, trace, static_cast<int32_t>(e.errCode), details, what);
  throw ZEPFrameworkException(ZEPFrameworkException::SERVER_ERROR, details.c_str(), kResServerError, what.c_str());
}

void ThrowSystemException(const char* source, const char16_t* trace, const CORBA::SystemException& e,
                          const Dunlib400::SWCharString& what) {
  const Dunlib400::SWCharString reason = GenericClientException(e).get_Reason();
  // Here %1 is the reason and %2 is what.
  STRACE_SOURCE(source, 0, trace, reason, what);
  throw ZEPFrameworkException(ZEPFrameworkException::CORBA_SYSTEM_EXCEPTION, reason.c_str(), kResCommunication,
                              what.c_str());
}

}  // namespace Zeplibhelper400::detail
