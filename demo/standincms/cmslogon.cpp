/*
 * Turns a logon request into a session or an exception. Both offered logons take the same path:
 * the table's script is asked first and, when there is one, decides the outcome alone; otherwise
 * the credentials or the token are checked, and Grant opens the session and builds the reply. The
 * table, sessions and tokens are held by reference and must outlive this object. The refused
 * operations end in RefuseOperation, which throws, so they have no return statement.
 */
#include "cmslogon.h"

#include <dunlib/szepstring.h>
#include <zeplibhelper/wireob.h>

#include "cmsrefusal.h"
#include "lineoutput.h"

namespace StandInCms {
namespace {

constexpr int32_t kPropSessionId = 272;      // SI_SESSIONID
constexpr int32_t kPropFailoverToken = 352;  // SI_FAILOVER_TOKEN
constexpr std::string_view kTokenSuffix = "FAILVR";

Dunlib400::SWCharString Wide(const std::string& ascii) {
  Dunlib400::SWCharString wide;
  wide.copyFrom(ascii);
  return wide;
}

// "<user>\0<password>"; nothing for any other form.
std::optional<ZepDemo::Credentials> Parse(const ZEP_ZEPs_Buffer& buffer) {
  // The length is passed because the text holds a NUL; built from the pointer alone, the string
  // would end after the user name.
  const std::string text(reinterpret_cast<const char*>(buffer.get_buffer()), buffer.length());
  const std::size_t separator = text.find('\0');
  if (separator == std::string::npos) return std::nullopt;
  // The first NUL separates, so the password may hold further ones and either half may be empty:
  // "ann\0x" gives user "ann" and password "x".
  return ZepDemo::Credentials{text.substr(0, separator), text.substr(separator + 1)};
}

}  // namespace

CmsLogon::CmsLogon(TableFile& table, CmsSessions& sessions, const FailoverTokens& tokens,
                   std::optional<ZepDemo::Credentials> credentials)
    : table_(table), sessions_(sessions), tokens_(tokens), credentials_(std::move(credentials)) {}

std::optional<ZEP_ZEPs_STATUS> CmsLogon::Scripted(CORBA::String_out result) {
  std::string error;
  const std::optional<LogonScript> script = table_.Current(error).logon;
  if (!script) return std::nullopt;
  // A non-zero error wins over the status, which is answered only when the error is 0.
  if (script->error) {
    ZepDemo::WriteLine("logon scripted error " + std::to_string(script->error));
    const Dunlib400::SZEPString details{Dunlib400::SWCharString(std::u16string_view(script->details))};
    throw ZEP_zep_abuse(script->error, ZEP_MessageSeq(), details.wchar(), CORBA::Any());
  }
  ZepDemo::WriteLine("logon scripted status " + std::to_string(script->status));
  // A CORBA out string may not be null and is freed by its receiver, so even an empty reply is
  // allocated with string_dup.
  result = CORBA::string_dup("");
  return script->status;
}

// Shared end of both logons, called only once the user is proven. line is the start of the output
// line; the session's label is added to it instead of the id.
ZEP_ZEPs_STATUS CmsLogon::Grant(const std::string& user, const char* line, CORBA::String_out result) {
  const std::string id = sessions_.Open();
  const Dunlib400::CSmartRefCountPtr<Zeplibhelper400::CWireObject> reply(new Zeplibhelper400::CWireObject);
  reply->SetPropString(kPropSessionId, Wide(id), 0);
  reply->SetPropString(kPropFailoverToken, Wide(tokens_.Issue(user)), 0);
  result = CORBA::string_dup(reply->MakeURLA().c_str());
  // The label is found by the id just opened, widened character by character, which suits an ASCII
  // id.
  ZepDemo::WriteLine(line + *sessions_.Label(std::u16string(id.begin(), id.end())));
  return ZEP_ZEPs_S_GRANTED;
}

ZEP_ZEPs_STATUS CmsLogon::UserLogonEx3(CORBA::Long /*flags*/, const ZEP_ZEPs_Buffer& credentials,
                                       const CORBA::WChar* /*request*/, CORBA::String_out result,
                                       ZEP_ZEPs_Buffer_out continuation) {
  // Set before the script is asked, because a scripted answer returns on the next line and the out
  // parameter needs a buffer by then, even an empty one.
  continuation = new ZEP_ZEPs_Buffer;
  if (const std::optional<ZEP_ZEPs_STATUS> scripted = Scripted(result)) return *scripted;
  const std::optional<ZepDemo::Credentials> given = Parse(credentials);
  // Both optionals are tested before they are read. With no configured credentials, each
  // unscripted logon is refused.
  if (!credentials_ || !given || !SecretsEqual(given->user, credentials_->user) ||
      !SecretsEqual(given->password, credentials_->password)) {
    ZepDemo::WriteLine("logon refused");
    // Throws, so Grant below is reached only with matching credentials.
    RefuseLogon();
  }
  return Grant(given->user, "logon granted ", result);
}

ZEP_ZEPs_STATUS CmsLogon::LogonWithTokenEx3(CORBA::Long /*flags*/, const CORBA::WChar* token,
                                            CORBA::String_out result) {
  if (const std::optional<ZEP_ZEPs_STATUS> scripted = Scripted(result)) return *scripted;
  std::string text;
  Dunlib400::SZEPString::FromWire(token).copyTo(text);
  std::optional<std::string> user;
  // The size test keeps the subtraction from wrapping and refuses a text that is the suffix alone.
  // "abcFAILVR" has 9 characters, the suffix 6: the comparison starts at 3 and Check gets "abc".
  if (text.size() > kTokenSuffix.size() && text.compare(text.size() - kTokenSuffix.size(), kTokenSuffix.size(),
                                                        kTokenSuffix) == 0)
    user = tokens_.Check(std::string_view(text).substr(0, text.size() - kTokenSuffix.size()));
  if (!user) {
    ZepDemo::WriteLine("token logon refused");
    RefuseToken();
  }
  // The user comes out of the token, as the caller names none.
  return Grant(*user, "token logon granted ", result);
}

void CmsLogon::GetParams(const CORBA::WChar*, ZEP_SeqProperty_out) { RefuseOperation(u"GetParams"); }
ZEP_ZEPs_STATUS CmsLogon::UserLogon(const ZEP_ZEPs_Buffer&, const CORBA::WChar*, ZEP_SeqProperty_out,
                                    ZEP_ZEPs_Buffer_out) {
  RefuseOperation(u"UserLogon");
}
ZEP_ZEPs_STATUS CmsLogon::ContinueLogon(const ZEP_ZEPs_Buffer&, const CORBA::WChar*, ZEP_SeqProperty_out,
                                        ZEP_ZEPs_Buffer_out) {
  RefuseOperation(u"ContinueLogon");
}
ZEP_ZEPs_STATUS CmsLogon::LogonWithToken(const ZEP_ZEPs_Buffer&, ZEP_SeqProperty_out) {
  RefuseOperation(u"LogonWithToken");
}
void CmsLogon::free() {}
ZEP_ZEPs_STATUS CmsLogon::LogonWithTokenEx(const CORBA::WChar*, ZEP_SeqProperty_out) {
  RefuseOperation(u"LogonWithTokenEx");
}
void CmsLogon::GetParamsEx3(CORBA::Long, const CORBA::WChar*, CORBA::String_out) { RefuseOperation(u"GetParamsEx3"); }
ZEP_ZEPs_STATUS CmsLogon::ContinueLogonEx3(CORBA::Long, const ZEP_ZEPs_Buffer&, const CORBA::WChar*,
                                           CORBA::String_out, ZEP_ZEPs_Buffer_out) {
  RefuseOperation(u"ContinueLogonEx3");
}
void CmsLogon::freeEx3(CORBA::Long) {}

}  // namespace StandInCms
