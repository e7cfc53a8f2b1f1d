// The stand-in CMS's logon, administrator and session check, over IIOP from
// this process to the stand-ins: grants and refusals, failover tokens honoured
// across the stand-ins of one cluster but not their sessions, scripted
// answers, and output free of ids, tokens and passwords.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <dunlib/siuri.h>
#include <dunlib/szepstring.h>
#include <implservnames.h>
#include <pingernames.h>
#include <zepanames.h>
#include <zeplibhelper/wireob.h>
#include <zepsnames.h>

#include "support/orbfixture.h"
#include "support/standincms.h"
#include "support/standinlogon.h"
#include "support/widetext.h"
#include "testsupport/childprocess.h"
#include "testsupport/fileowner.h"

using namespace Dunlib400;
using namespace Zeplibhelper400;
using ZepTest::Narrow;
using ZepTest::StandInCms;
using ZepTest::StandInLogon;
using ZepTest::Wide;

namespace {

const std::string kTable = R"({"cluster": "zepcluster"})";
constexpr CORBA::Long kFailoverFlags = 1200;

// The caller owns the returned reference and must put it in a _var. The plain object reference is
// released here, because _narrow hands out a reference of its own.
ImplServ_YORVFactory_ptr FactoryOf(const StandInCms& cms) {
  CORBA::Object_var object = ZepTest::TestOrb()->string_to_object(cms.factoryIor().c_str());
  return ImplServ_YORVFactory::_narrow(object);
}

// The empty URI names no session, which is what lets a client reach the logon service before it
// has one. The result is nil if the service is not of this interface, so SetUp checks it before
// any test uses it.
ZEP_ZEPs_LogonEx3_ptr LogonOf(const StandInCms& cms) {
  ImplServ_YORVFactory_var factory = FactoryOf(cms);
  CORBA::Object_var service = factory->newService(L"Logon", L"");
  return ZEP_ZEPs_LogonEx3::_narrow(service);
}

struct Granted {
  std::string sessionId;
  std::string token;
};

// The reply is the text of a property bag, and the two values are picked from it by property
// number. They are copied into std::string, so they outlive both the bag and the reply buffer the
// caller holds.
Granted Read(const char* reply) {
  const CSmartRefCountPtr<CWireObject> bag(new CWireObject(SAsciiString(reply)));
  SWCharString id, token;
  bag->GetPropString(272, id);     // SI_SESSIONID
  bag->GetPropString(352, token);  // SI_FAILOVER_TOKEN
  return {Narrow(id.view()), Narrow(token.view())};
}

// Returning a std::wstring gives the caller its own copy of the text, which stays usable after the
// SZEPString temporary is gone.
std::wstring WireText(const std::string& text) { return SZEPString(Wide(text)).wchar(); }
std::wstring WireText(const SWCharString& text) { return SZEPString(text).wchar(); }

// The user URI a client makes of a session of that CMS.
std::wstring UriOf(const StandInCms& cms, const std::string& sessionId) {
  return WireText(SIUri(Wide(cms.name()), u"SI_SESSIONID", Wide(sessionId)).makeURI());
}

class StandInLogonTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can use logonService_
  // without checking it again.
  void SetUp() override {
    ASSERT_EQ("", cms_.error());
    logonService_ = LogonOf(cms_);
    ASSERT_FALSE(CORBA::is_nil(logonService_));
  }

  Granted LogOn() {
    CORBA::String_var reply;
    ZEP_ZEPs_Buffer_var continuation;
    EXPECT_EQ(logonService_->UserLogonEx3(0, logon_.Credentials(), L"", reply.out(), continuation.out()),
              ZEP_ZEPs_S_GRANTED);
    return Read(reply.in());
  }

  static CORBA::ULong TokenLogOn(ZEP_ZEPs_LogonEx3_ptr service, const std::string& token, Granted& granted) {
    CORBA::String_var reply;
    const CORBA::ULong status =
        service->LogonWithTokenEx3(kFailoverFlags, SZEPString(Wide(token + "FAILVR")).wchar(), reply.out());
    granted = Read(reply.in());
    return status;
  }

  StandInLogon logon_;
  StandInCms cms_{kTable, logon_.Options()};
  ZEP_ZEPs_LogonEx3_var logonService_;
};

// The log numbers sessions in the order they are granted, so the second logon must give #2 and a
// different id, even though user and password are the same.
TEST_F(StandInLogonTest, GrantsTheUserASessionAndATokenAndItsFactoryServesThatSessionOnly) {
  const Granted granted = LogOn();
  EXPECT_EQ(cms_.NextLine(), "logon granted session #1");
  EXPECT_EQ(granted.sessionId.size(), 32u);
  EXPECT_FALSE(granted.token.empty());
  EXPECT_NE(LogOn().sessionId, granted.sessionId);
  EXPECT_EQ(cms_.NextLine(), "logon granted session #2");

  ImplServ_YORVFactory_var factory = FactoryOf(cms_);
  for (const std::wstring& uri : {UriOf(cms_, granted.sessionId), std::wstring(), std::wstring(L"yorv:iiop://;S2SDSCVRY=true")}) {
    CORBA::Object_var store = factory->newService(L"InfoStore", uri.c_str());
    EXPECT_FALSE(CORBA::is_nil(store));
  }
  // As long as a granted id, 32 characters, so its length cannot be what gets it refused.
  const std::wstring stranger = UriOf(cms_, std::string(32, 'a'));
  // Wrapping the call in an Object_var releases the reference if the call returns one instead of
  // throwing.
  EXPECT_THROW(CORBA::Object_var(factory->newService(L"InfoStore", stranger.c_str())),
               ImplServ_YORVFactory::connection_failure);
  EXPECT_EQ(cms_.NextLine(), "refused a request of an unknown session");
  // The two sequences run in parallel: uris[i] belongs to names[i]. The same session check has to
  // hold for the call that asks for several services at once, and the delete frees the sequence
  // should one be returned.
  ZEP_SeqNames names, uris;
  names.length(1);
  uris.length(1);
  names[0] = L"Pinger";
  uris[0] = stranger.c_str();
  EXPECT_THROW(delete factory->newServices(names, uris), ImplServ_YORVFactory::connection_failure);
  EXPECT_EQ(cms_.NextLine(), "refused a request of an unknown session");
}

// The cases must be indistinguishable to the client and in the log: each throws the same exception
// type and writes the same line, whether the user, the password or the form is wrong.
TEST_F(StandInLogonTest, RefusesOtherCredentialsWithAZepAbuse) {
  const std::string password = logon_.password();
  const struct {
    const char* what;
    ZEP_ZEPs_Buffer credentials;
  } cases[] = {
      {"wrong password", StandInLogon::Credentials(StandInLogon::kUser, password + "x")},
      {"password prefix", StandInLogon::Credentials(StandInLogon::kUser, password.substr(0, 8))},
      {"other user", StandInLogon::Credentials("admin", password)},
      {"empty password", StandInLogon::Credentials(StandInLogon::kUser, "")},
      {"no separator", ZEP_ZEPs_Buffer()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CORBA::String_var reply;
    ZEP_ZEPs_Buffer_var continuation;
    EXPECT_THROW(logonService_->UserLogonEx3(0, c.credentials, L"", reply.out(), continuation.out()), ZEP_zep_abuse);
    EXPECT_EQ(cms_.NextLine(), "logon refused");
  }
}

TEST_F(StandInLogonTest, AStandInOfTheClusterHonoursTheTokenButNotTheSessionAnotherKeyRefusesIt) {
  const Granted first = LogOn();
  ASSERT_EQ(cms_.NextLine(), "logon granted session #1");

  StandInCms second(kTable, logon_.Options());
  ASSERT_EQ("", second.error());
  ZEP_ZEPs_LogonEx3_var secondLogon = LogonOf(second);
  Granted moved;
  ASSERT_EQ(TokenLogOn(secondLogon, first.token, moved), ZEP_ZEPs_S_GRANTED);
  EXPECT_EQ(second.NextLine(), "token logon granted session #1");
  EXPECT_NE(moved.sessionId, first.sessionId);
  EXPECT_NE(moved.token, first.token);

  ImplServ_YORVFactory_var secondFactory = FactoryOf(second);
  EXPECT_THROW(CORBA::Object_var(secondFactory->newService(L"InfoStore", UriOf(second, first.sessionId).c_str())),
               ImplServ_YORVFactory::connection_failure);
  EXPECT_EQ(second.NextLine(), "refused a request of an unknown session");
  CORBA::Object_var store = secondFactory->newService(L"InfoStore", UriOf(second, moved.sessionId).c_str());
  EXPECT_FALSE(CORBA::is_nil(store));

  // The new token brings the session back to the first; its own tokens it honours too.
  Granted back;
  EXPECT_EQ(TokenLogOn(logonService_, moved.token, back), ZEP_ZEPs_S_GRANTED);
  EXPECT_EQ(cms_.NextLine(), "token logon granted session #2");

  // A StandInLogon of its own brings a different token key, while the cluster name stays the same.
  // The refusal below thus depends on the key and not on the cluster.
  StandInLogon otherCluster;
  StandInCms stranger(kTable, otherCluster.Options());
  ASSERT_EQ("", stranger.error());
  ZEP_ZEPs_LogonEx3_var strangerLogon = LogonOf(stranger);
  std::string tampered = first.token;
  // Picks a character that is sure to differ: a token starting with 0 gets a 1, and one starting
  // with 7 gets a 0. The length stays the same.
  tampered[0] = tampered[0] == '0' ? '1' : '0';
  const struct {
    const char* what;
    // A borrowed pointer. The _var objects that own the services are declared earlier in this test
    // and outlive the array.
    ZEP_ZEPs_LogonEx3_ptr service;
    StandInCms* cms;
    std::wstring token;
  } refused[] = {
      {"another key", strangerLogon, &stranger, WireText(first.token + "FAILVR")},
      {"tampered", secondLogon, &second, WireText(tampered + "FAILVR")},
      {"without FAILVR", secondLogon, &second, WireText(first.token)},
      {"empty", secondLogon, &second, L"FAILVR"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    CORBA::String_var reply;
    EXPECT_THROW(c.service->LogonWithTokenEx3(kFailoverFlags, c.token.c_str(), reply.out()), ZEP_zep_abuse);
    EXPECT_EQ(c.cms->NextLine(), "token logon refused");
  }
}

TEST_F(StandInLogonTest, TheTableScriptsAStatusOrARedirectForEveryLogon) {
  const Granted granted = LogOn();
  ASSERT_EQ(cms_.NextLine(), "logon granted session #1");

  // The credentials sent are the right ones, so the status 3 can only come from the table. A
  // scripted status is returned without an exception and with an empty reply, unlike a refusal.
  cms_.WriteTable(R"({"cluster": "zepcluster", "logon": {"status": 3}})");
  CORBA::String_var reply;
  ZEP_ZEPs_Buffer_var continuation;
  EXPECT_EQ(logonService_->UserLogonEx3(0, logon_.Credentials(), L"", reply.out(), continuation.out()), 3u);
  EXPECT_STREQ(reply.in(), "");
  EXPECT_EQ(cms_.NextLine(), "logon scripted status 3");

  // A scripted error arrives as a zep_abuse that carries the number and the text from the table.
  // The angle brackets in the details must come through unchanged.
  cms_.WriteTable(R"({"cluster": "zepcluster", "logon": {"error": 10521, "details": "going down, try <cms2:6400>"}})");
  try {
    Granted ignored;
    TokenLogOn(logonService_, granted.token, ignored);
    ADD_FAILURE() << "no zep_abuse";
  } catch (const ZEP_zep_abuse& e) {
    EXPECT_EQ(e.errCode, 10521);
    EXPECT_EQ(Narrow(SZEPString::FromWire(e.details.in()).view()), "going down, try <cms2:6400>");
  }
  EXPECT_EQ(cms_.NextLine(), "logon scripted error 10521");

  cms_.WriteTable(kTable);
  Granted again;
  EXPECT_EQ(TokenLogOn(logonService_, granted.token, again), ZEP_ZEPs_S_GRANTED);
  EXPECT_EQ(cms_.NextLine(), "token logon granted session #2");
}

TEST_F(StandInLogonTest, TheAdministratorListsTheServicesAndPingsNameSessionsByNumber) {
  ImplServ_YORVFactory_var factory = FactoryOf(cms_);
  CORBA::Object_var object = factory->newService(L"ZEPAdministrator", L"");
  ZEP_ZEPa_ZEPAdministrator_var administrator = ZEP_ZEPa_ZEPAdministrator::_narrow(object);
  ASSERT_FALSE(CORBA::is_nil(administrator));
  ZEP_SeqNames_var services = administrator->getServices();
  std::vector<std::string> names;
  for (CORBA::ULong i = 0; i < services->length(); ++i) names.push_back(Narrow(SZEPString::FromWire(services[i]).view()));
  // Compared as a whole vector, so a missing, additional or reordered service fails.
  EXPECT_EQ(names, (std::vector<std::string>{"InfoStore", "Logon", "Pinger", "ZEPAdministrator"}));

  const Granted granted = LogOn();
  ASSERT_EQ(cms_.NextLine(), "logon granted session #1");
  CORBA::Object_var pingerObject = factory->newService(L"Pinger", L"");
  PingerEx_var pinger = PingerEx::_narrow(pingerObject);
  SeqSessionIds ids;
  ids.length(2);
  ids[0] = SZEPString(Wide(granted.sessionId)).wchar();
  ids[1] = L"other";
  pinger->PingEx(ids);
  EXPECT_EQ(cms_.NextLine(), "ping session #1,other");
}

// Provokes each kind of event that has a secret in its input or reply: a logon, a token logon, a
// refused session and a ping.
TEST_F(StandInLogonTest, ItsOutputHoldsNoSessionIdTokenOrPassword) {
  const Granted granted = LogOn();
  StandInCms second(kTable, logon_.Options());
  ASSERT_EQ("", second.error());
  ZEP_ZEPs_LogonEx3_var secondLogon = LogonOf(second);
  Granted moved;
  ASSERT_EQ(TokenLogOn(secondLogon, granted.token, moved), ZEP_ZEPs_S_GRANTED);
  ImplServ_YORVFactory_var secondFactory = FactoryOf(second);
  EXPECT_THROW(CORBA::Object_var(secondFactory->newService(L"Logon", UriOf(second, granted.sessionId).c_str())),
               ImplServ_YORVFactory::connection_failure);
  CORBA::Object_var pingerObject = secondFactory->newService(L"Pinger", UriOf(second, moved.sessionId).c_str());
  SeqSessionIds ids;
  ids.length(1);
  ids[0] = SZEPString(Wide(moved.sessionId)).wchar();
  PingerEx_var(PingerEx::_narrow(pingerObject))->PingEx(ids);

  // Each one's last event is the last line asked for.
  std::vector<std::string> lines = cms_.LinesThrough("logon granted session #1");
  const std::vector<std::string> secondLines = second.LinesThrough("ping session #1");
  lines.insert(lines.end(), secondLines.begin(), secondLines.end());
  // Checking the exact lines first proves that the search below runs over the real output and not
  // over an empty list.
  EXPECT_EQ(lines, (std::vector<std::string>{"logon granted session #1", "token logon granted session #1",
                                             "refused a request of an unknown session", "ping session #1"}));
  for (const std::string& secret : {granted.sessionId, granted.token, moved.sessionId, moved.token, logon_.password()})
    for (const std::string& line : lines) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

}  // namespace

// The stand-in does not start on a secret file that another may read, that
// is a link or that belongs to another user; it names the file and why.
TEST(StandInSecrets, FilesOthersMayReadOrReplaceAreRefusedAtTheStart) {
  namespace fs = std::filesystem;
  // Supplies a credentials file and a token key file that are good in themselves, so each case
  // spoils just one property of a copy or a link.
  const StandInLogon logon;
  const fs::path folder = logon.credentialsFile().parent_path();
  const fs::path table = folder / "table.json";
  std::ofstream(table) << R"({"cluster": "secretcluster", "servers": []})";
  const fs::path readable = folder / "readable";
  fs::copy_file(logon.credentialsFile(), readable);
  // Replaces the whole mode rather than adding to it, which gives 0644 whatever mode the copy
  // started with.
  fs::permissions(readable, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read);
  const fs::path linked = folder / "linked";
  fs::create_symlink(logon.tokenKeyFile(), linked);
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string refusal;
  };
  std::vector<Case> cases = {
      {"credentials 0644", {"--credentials", readable.string()},
       readable.string() + ": may be read by its group or by others"},
      {"linked token key", {"--credentials", logon.credentialsFile().string(), "--token-key", linked.string()},
       linked.string() + ": is a symbolic link"},
  };
  // Giving a file to another user needs root, so this case is added only when the test runs as
  // root.
  if (ZepTest::RunsAsRoot()) {
    const fs::path foreign = folder / "foreign";
    fs::copy_file(logon.tokenKeyFile(), foreign);
    ZepTest::ChangeOwner(foreign.string(), ZepTest::kOtherUser, ZepTest::kOtherUser);
    cases.push_back({"another user's token key", {"--token-key", foreign.string()},
                     foreign.string() + ": belongs to another user"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{"--table", table.string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // Run directly as a child process, because a start that fails is the expected result here. The
    // refusal must be the first line of the combined output, followed by exit code 1.
    // ZEP_TEST_BIN_DIR has to be set, as the binary is looked up there.
    ZepTest::ChildProcess cms(std::string(std::getenv("ZEP_TEST_BIN_DIR")) + "/standin_cms", args,
                              ZepTest::ChildProcess::Output::StdoutAndStderr);
    EXPECT_EQ(cms.ReadLine(StandInCms::kTimeout), "standin_cms: " + c.refusal);
    EXPECT_EQ(cms.Finish(StandInCms::kTimeout), 1);
  }
}
