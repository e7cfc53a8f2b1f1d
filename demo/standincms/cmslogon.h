#ifndef STANDINCMS_CMSLOGON_H
#define STANDINCMS_CMSLOGON_H

// The stand-in CMS's "Logon" (LogonEx3).
//
// UserLogonEx3 takes credentials of the form "<user>\0<password>" (UTF-8)
// and grants the one user of the credentials file: it opens a session and
// answers, as a version-3 bag text, SI_SESSIONID (the session's id) and
// SI_FAILOVER_TOKEN (a token every stand-in of the cluster honours).
// LogonWithTokenEx3 takes such a token followed by "FAILVR" (what the
// library's failover logon sends) and answers the same way with a new
// session and a new token. A refused logon raises a zep_abuse (messages
// 90103 and 90104). While the table scripts the logon (cmstable.h), both
// answer the script instead. The other operations raise zep_abuse.
//
// Each logon writes one line: "logon granted session #<n>", "logon refused",
// "token logon granted session #<n>", "token logon refused", or
// "logon scripted <status|error> <n>". No id, token or password is written.

#include <optional>
#include <string>

#include <omniORB4/CORBA.h>
#include <zepsnames.h>

#include "cmssecrets.h"
#include "credentials.h"
#include "cmssessions.h"
#include "cmstable.h"
#include "cmstokens.h"

namespace StandInCms {

class CmsLogon : public ZEP_ZEPs_LogonEx3_skel {
 public:
  CmsLogon(TableFile& table, CmsSessions& sessions, const FailoverTokens& tokens,
           std::optional<ZepDemo::Credentials> credentials);

  ZEP_ZEPs_STATUS UserLogonEx3(CORBA::Long flags, const ZEP_ZEPs_Buffer& credentials, const CORBA::WChar* request,
                               CORBA::String_out result, ZEP_ZEPs_Buffer_out continuation) override;
  ZEP_ZEPs_STATUS LogonWithTokenEx3(CORBA::Long flags, const CORBA::WChar* token, CORBA::String_out result) override;

  void GetParams(const CORBA::WChar*, ZEP_SeqProperty_out) override;
  ZEP_ZEPs_STATUS UserLogon(const ZEP_ZEPs_Buffer&, const CORBA::WChar*, ZEP_SeqProperty_out,
                            ZEP_ZEPs_Buffer_out) override;
  ZEP_ZEPs_STATUS ContinueLogon(const ZEP_ZEPs_Buffer&, const CORBA::WChar*, ZEP_SeqProperty_out,
                                ZEP_ZEPs_Buffer_out) override;
  ZEP_ZEPs_STATUS LogonWithToken(const ZEP_ZEPs_Buffer&, ZEP_SeqProperty_out) override;
  void free() override;
  ZEP_ZEPs_STATUS LogonWithTokenEx(const CORBA::WChar*, ZEP_SeqProperty_out) override;
  void GetParamsEx3(CORBA::Long, const CORBA::WChar*, CORBA::String_out) override;
  ZEP_ZEPs_STATUS ContinueLogonEx3(CORBA::Long, const ZEP_ZEPs_Buffer&, const CORBA::WChar*, CORBA::String_out,
                                   ZEP_ZEPs_Buffer_out) override;
  void freeEx3(CORBA::Long) override;

 private:
  // Throws or answers the table's script; nothing when the logon is not scripted.
  std::optional<ZEP_ZEPs_STATUS> Scripted(CORBA::String_out result);
  // Opens a session of the user and writes the reply.
  ZEP_ZEPs_STATUS Grant(const std::string& user, const char* line, CORBA::String_out result);

  TableFile& table_;
  CmsSessions& sessions_;
  const FailoverTokens& tokens_;
  const std::optional<ZepDemo::Credentials> credentials_;
};

}  // namespace StandInCms

#endif
