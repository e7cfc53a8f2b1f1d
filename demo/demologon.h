#ifndef ZEPDEMO_DEMOLOGON_H
#define ZEPDEMO_DEMOLOGON_H

// The demo user's logon to a CMS through the service manager: an unmanaged
// "Logon" of the CMS (kind "aps"), narrowed to LogonEx3, and UserLogonEx3
// with the credentials "<user>\0<password>". The reply's SI_SESSIONID makes
// the user URI (SIUri of the CMS), its SI_FAILOVER_TOKEN the logon token
// "<cms>@<token>". Neither is ever printed.
//
//   std::optional<ZepDemo::DemoSession> session = ZepDemo::LogOn(*manager, cms, credentials);

#include <optional>

#include <dunlib/swcharstring.h>
#include <zepframework/iservicemgr.h>

#include "credentials.h"

namespace ZepDemo {

struct DemoSession {
  Dunlib400::SWCharString uri;
  Dunlib400::SWCharString token;
};

// Nothing when the logon is not granted; the reason goes to standard error.
// Failures of the service manager (ZEPFrameworkException) and of the CMS
// (zep_abuse, system exceptions) pass on.
std::optional<DemoSession> LogOn(Zeplibhelper400::IServiceMgr& manager, const Dunlib400::SWCharString& cms,
                                 const Credentials& credentials);

}  // namespace ZepDemo

#endif
