/*
 * Trades a failover token for a fresh session on the given CMS. The token is checked locally
 * first, then the logon service is fetched through the service manager and called once, and the
 * packed reply is turned into a URI and a token for the next failover. The outputs are written
 * last, after the whole reply has been read. Refusals and communication errors leave as
 * exceptions, so false means just that the token had no "@".
 */
#include "failoverlogonservice.h"

#include <dunlib/logger.h>
#include <dunlib/siuri.h>
#include <dunlib/szepstring.h>
#include <zepframework/servicemgrfactory.h>
#include <zepsnames.h>
#include <zeplibhelper/genericclientexception.h>
#include <zeplibhelper/propwireobject.h>
#include <zeplibhelper/servicenames.h>
#include <zeplibhelper/zepframeworkexception.h>

#include "frameworkassert.h"
#include "frameworkmessages.h"
#include "outofmemory.h"
#include "tracedtexts.h"

namespace Zeplibhelper400 {

using Dunlib400::SWCharString;

namespace {

constexpr const char* kSource = "FailoverLogonService";
constexpr int32_t kPropSessionId = 272;      // SI_SESSIONID
constexpr int32_t kPropFailoverToken = 352;  // SI_FAILOVER_TOKEN

// Shared by the refused status and the refused call, so both look the same to the caller: an
// expired session that names the server. Being noreturn, it can end a path of logonWithToken that
// has no return value.
[[noreturn]] void ThrowRelogonFailed(const SWCharString& server) {
  throw ZEPFrameworkException(ZEPFrameworkException::SESSION_EXPIRED, u"Failed to relogon to CMS using failover token",
                              detail::kMsgSessionLost, server.c_str());
}

}  // namespace

bool FailoverLogonService::logonWithToken(const String& cms, const String& token, String& newURI,
                                          String& newToken) {
  STRACE_SOURCE(kSource, 0, u"enter: logonWithToken()");
  const String::size_type at = token.find(u'@');
  if (at == String::npos) {
    ZEP_FRAMEWORK_ASSERT(kSource, u"false", u"Invalid token");
    return false;
  }
  // The first "@" splits the token, so "cms1@abc@1" gives "abc@1". An "@" at the very end gives an
  // empty text, which is still sent.
  const String proper = token.substr(at + 1);
  STRACE_SOURCE(kSource, 0, u"logonWithToken(): Getting unmanaged logon service");
  const ServerSpec::Ptr spec =
      detail::CallOrThrowOutOfMemory([&] { return ServerSpec::Ptr(new ServerSpec(cms, u"aps", cms)); });
  // Taken before the try block because the handlers need the name for their messages.
  const String server = spec->getName();
  try {
    CORBA::Object_var service;
    // Without a manager the service stays nil; _narrow of nil is nil too, so that case ends in the
    // BAD_SERVICE_OBJECT exception below.
    if (Dunlib400::CSmartRefCountPtr<IServiceMgr> manager = ServiceMgrFactory::getServiceMgr())
      service = manager->getUnmanagedService(NativeChar_Services::ZEPs_ILogon, spec, String());
    ZEP_ZEPs_LogonEx3_var logon = ZEP_ZEPs_LogonEx3::_narrow(service.in());
    if (CORBA::is_nil(logon))
      throw ZEPFrameworkException(ZEPFrameworkException::BAD_SERVICE_OBJECT,
                                  u"Failed to narrow down the service, make sure the stubhelper is the right one",
                                  detail::kMsgBadService, NativeChar_Services::ZEPs_ILogon, server.c_str());
    CORBA::String_var reply;
    // For the token "cms1@abc" the text sent is "abcFAILVR"; the CMS part is not sent with it.
    const CORBA::Long status =
        logon->LogonWithTokenEx3(LOGON_FLAGS, Dunlib400::SZEPString(proper + u"FAILVR").wchar(), reply.out());
    if (status != ZEP_ZEPs_S_GRANTED) {
      STRACE_SOURCE(kSource, 0, u"LogonWithToken(): logon not granted, cms = %1, status = %2", cms, status);
      ThrowRelogonFailed(server);
    }
    const CPropWireObject::Ptr bag = detail::CallOrThrowOutOfMemory([] { return CPropWireObject::Ptr(new CPropWireObject()); });
    bag->Set(Dunlib400::SAsciiString(reply.in()));
    // Read into locals so that an exception while unpacking the reply leaves the caller's URI and
    // token unchanged.
    String sessionId;
    String failoverToken;
    bag->GetPropString(kPropSessionId, sessionId);
    bag->GetPropString(kPropFailoverToken, failoverToken);
    // The prefix restores the form this method expects: with cms "cms1" and a reply token "xyz"
    // the result is "cms1@xyz", which the next call splits back into "xyz".
    newToken = cms + u"@" + failoverToken.view();
    newURI = Dunlib400::SIUri(cms, u"SI_SESSIONID", sessionId).makeURI();
    STRACE_SOURCE(kSource, 0, u"new uri = %1", detail::kHiddenUri);
    STRACE_SOURCE(kSource, 0, u"exit: logonWithToken()");
    return true;
  } catch (const ZEP_zep_abuse& abuse) {
    STRACE_SOURCE(kSource, 0, u"LogonWithToken(): Failed to relogon, cms = %1, details = %2, error code = %3", cms,
                  Dunlib400::SZEPString::FromWire(abuse.details.in()), static_cast<int32_t>(abuse.errCode));
    // A bare throw keeps the original exception with its details, from which the caller can still
    // read the redirect target.
    if (abuse.errCode == ERROR_REDIRECT) throw;
    ThrowRelogonFailed(server);
  } catch (const CORBA::SystemException& e) {
    const SWCharString reason = GenericClientException(e).get_Reason();
    throw ZEPFrameworkException(ZEPFrameworkException::CORBA_SYSTEM_EXCEPTION, reason.c_str(),
                                detail::kMsgCommunication, server.c_str());
  }
}

}  // namespace Zeplibhelper400
