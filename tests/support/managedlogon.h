#ifndef ZEPTEST_MANAGEDLOGON_H
#define ZEPTEST_MANAGEDLOGON_H

// A user's logon to a stand-in CMS (standincms.h) through a service
// manager's unmanaged "Logon" (UserLogonEx3 with the StandInLogon's
// credentials): the session's URI and token as a managed service takes
// them, and the session id and token proper that no trace may show.
//
//   const ZepTest::ManagedLogon session = ZepTest::LogOnThroughManager(*manager, cms.name(), cluster.logon());
//   manager->getManagedService(id, name, spec, session.uri, session.token, helpers);

#include <optional>
#include <string>

#include <dunlib/refcount.h>
#include <dunlib/siuri.h>
#include <dunlib/szepstring.h>
#include <zepframework/iservicemgr.h>
#include <zeplibhelper/servicenames.h>
#include <zeplibhelper/wireob.h>
#include <zepsnames.h>

#include "standinlogon.h"
#include "widetext.h"

namespace ZepTest {

struct ManagedLogon {
  Dunlib400::SWCharString uri;
  Dunlib400::SWCharString token;  // "<cms>@<token>"
  std::string sessionId;
  std::string failoverToken;
};

// Nothing when the logon is not granted.
inline std::optional<ManagedLogon> LogOnThroughManager(Zeplibhelper400::IServiceMgr& manager, const std::string& cms,
                                         const StandInLogon& logon) {
  using Dunlib400::SWCharString;
  const SWCharString name = Wide(cms);
  CORBA::Object_var service = manager.getUnmanagedService(
      Zeplibhelper400::NativeChar_Services::ZEPs_ILogon,
      Zeplibhelper400::ServerSpec::Ptr(new Zeplibhelper400::ServerSpec(name, u"aps", name)), SWCharString());
  ZEP_ZEPs_LogonEx3_var logonService = ZEP_ZEPs_LogonEx3::_narrow(service);
  if (CORBA::is_nil(logonService)) return std::nullopt;
  CORBA::String_var reply;
  ZEP_ZEPs_Buffer_var continuation;
  if (logonService->UserLogonEx3(0, logon.Credentials(), L"", reply.out(), continuation.out()) != ZEP_ZEPs_S_GRANTED)
    return std::nullopt;
  const Dunlib400::CSmartRefCountPtr<Zeplibhelper400::CWireObject> bag(
      new Zeplibhelper400::CWireObject(Dunlib400::SAsciiString(reply.in())));
  SWCharString id, token;
  bag->GetPropString(272, id);     // SI_SESSIONID
  bag->GetPropString(352, token);  // SI_FAILOVER_TOKEN
  return ManagedLogon{Dunlib400::SIUri(name, u"SI_SESSIONID", id).makeURI(), name + u"@" + token.view(),
                      Narrow(id.view()), Narrow(token.view())};
}

}  // namespace ZepTest

#endif
