/*
 * Rethrows InfoStore errors and CORBA system exceptions as ZEPFrameworkException, so that callers
 * of the directories handle one exception type. Each function first reads the text out of the
 * caught exception, then traces it, then throws.
 */
#include "directoryfailures.h"

#include <dunlib/logger.h>
#include <dunlib/szepstring.h>
#include <zeplibhelper/genericclientexception.h>

#include "frameworkmessages.h"

namespace Zeplibhelper400::detail {

void ThrowServerError(const char* source, const char16_t* trace, const ZEP_zep_abuse& e,
                      const Dunlib400::SWCharString& what) {
  const Dunlib400::SWCharString details = Dunlib400::SZEPString::FromWire(e.details.in());
  STRACE_SOURCE(source, 0, trace, static_cast<int32_t>(e.errCode), details, what);
  // The numeric errCode reaches the trace only; the exception carries the details text and what.
  throw ZEPFrameworkException(ZEPFrameworkException::SERVER_ERROR, details.c_str(), kMsgServerError, what.c_str());
}

void ThrowSystemException(const char* source, const char16_t* trace, const CORBA::SystemException& e,
                          const Dunlib400::SWCharString& what) {
  // Read once, as the same reason goes to both the trace and the exception.
  const Dunlib400::SWCharString reason = GenericClientException(e).get_Reason();
  STRACE_SOURCE(source, 0, trace, reason, what);
  throw ZEPFrameworkException(ZEPFrameworkException::CORBA_SYSTEM_EXCEPTION, reason.c_str(), kMsgCommunication,
                              what.c_str());
}

}  // namespace Zeplibhelper400::detail
