#ifndef ZEPFRAMEWORK_FAILOVERLOGONSERVICE_H
#define ZEPFRAMEWORK_FAILOVERLOGONSERVICE_H

// FailoverLogonService: one logon to a named CMS with a session's failover
// token "<cms>@<token>", through the "Logon" service that the process's
// service manager hands out (LogonEx3::LogonWithTokenEx3, flags 1200, the
// text after the first "@" followed by "FAILVR").
//
// logonWithToken answers true with the new URI (SIUri of the CMS,
// "SI_SESSIONID" and the reply's session id) and the new token ("<cms>@" and
// the reply's SI_FAILOVER_TOKEN). It answers false, with an assertion report
// and no call, for a token without "@". A failure leaves both outputs as they
// were:
//   - the CMS's zep_abuse 10521 (it names another CMS, or none) passes on unchanged;
//   - any other zep_abuse, or a status other than granted: code 1 (61300);
//   - a system exception: code 10 (61301); a service that is not a LogonEx3: code 12.
// Neither URI nor token is traced. No state, no lock; runs on the caller's
// thread (the session's re-logon holds the session's write lock around it).

#include <dunlib/refcount.h>
#include <dunlib/swcharstring.h>

namespace Zeplibhelper400 {

class FailoverLogonService : public Dunlib400::CRefCount {
 public:
  using Ptr = Dunlib400::CSmartRefCountPtr<FailoverLogonService>;
  using String = Dunlib400::SWCharString;

  static constexpr int32_t LOGON_FLAGS = 1200;
  static constexpr int32_t ERROR_REDIRECT = 10521;

  bool logonWithToken(const String& cms, const String& token, String& newURI, String& newToken);
};

}  // namespace Zeplibhelper400

#endif
