/*
 * Logs a user on in one pass: the service manager supplies the logon service, the credentials go
 * to it as one octet buffer, and the reply text is parsed into a property bag. Two properties of
 * that bag, joined with the CMS name, become the session's two strings. A service of the wrong
 * type or a refused logon ends the pass early with an empty result.
 */
#include "demologon.h"

#include <iostream>

#include <dunlib/siuri.h>
#include <dunlib/szepstring.h>
#include <zepframework/serverkinds.h>
#include <zeplibhelper/servicenames.h>
#include <zeplibhelper/wireob.h>
#include <zepsnames.h>

namespace ZepDemo {
namespace {

using Dunlib400::SWCharString;

constexpr int32_t kPropSessionId = 272;      // SI_SESSIONID
constexpr int32_t kPropFailoverToken = 352;  // SI_FAILOVER_TOKEN

// The separator is appended as a char, so size() counts it: user "ann" with password "pw" gives 3
// + 1 + 2 = 6 octets.
ZEP_ZEPs_Buffer Buffer(const Credentials& credentials) {
  const std::string text = credentials.user + '\0' + credentials.password;
  ZEP_ZEPs_Buffer buffer(static_cast<CORBA::ULong>(text.size()));
  // The constructor argument sets only the sequence's maximum; its length starts at 0 and must be
  // raised before elements are written.
  buffer.length(static_cast<CORBA::ULong>(text.size()));
  for (CORBA::ULong i = 0; i < buffer.length(); ++i) buffer[i] = static_cast<CORBA::Octet>(text[i]);
  return buffer;
}

}  // namespace

std::optional<DemoSession> LogOn(Zeplibhelper400::IServiceMgr& manager, const SWCharString& cms,
                                 const Credentials& credentials) {
  const Zeplibhelper400::ServerSpec::Ptr spec(new Zeplibhelper400::ServerSpec(cms, u"aps", cms));
  CORBA::Object_var service =
      manager.getUnmanagedService(Zeplibhelper400::NativeChar_Services::ZEPs_ILogon, spec, SWCharString());
  ZEP_ZEPs_LogonEx3_var logon = ZEP_ZEPs_LogonEx3::_narrow(service);
  // _narrow gives nil, not an exception, for an object of another type, so this must be tested
  // before the call.
  if (CORBA::is_nil(logon)) {
    std::cerr << "demo_client: the CMS's Logon is not a LogonEx3\n";
    return std::nullopt;
  }
  // These _var holders own what the call hands back and free it on every way out, the refusal
  // included.
  CORBA::String_var reply;
  ZEP_ZEPs_Buffer_var continuation;
  const ZEP_ZEPs_STATUS status = logon->UserLogonEx3(0, Buffer(credentials), L"", reply.out(), continuation.out());
  if (status != ZEP_ZEPs_S_GRANTED) {
    std::cerr << "demo_client: the logon was not granted (status " << status << ")\n";
    return std::nullopt;
  }
  const Dunlib400::CSmartRefCountPtr<Zeplibhelper400::CWireObject> bag(
      new Zeplibhelper400::CWireObject(Dunlib400::SAsciiString(reply.in())));
  SWCharString sessionId;
  SWCharString failoverToken;
  bag->GetPropString(kPropSessionId, sessionId);
  bag->GetPropString(kPropFailoverToken, failoverToken);
  return DemoSession{Dunlib400::SIUri(cms, u"SI_SESSIONID", sessionId).makeURI(), cms + u"@" + failoverToken.view()};
}

}  // namespace ZepDemo
