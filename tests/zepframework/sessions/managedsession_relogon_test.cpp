// ManagedSession::reconnectCMS against scripted LogonEx3 objects in a second
// process (logon_peer): the ladder of attempts, followed and refused
// redirections, untouched sessions after a failure, the exact logon
// arguments, no URI or token in any trace; and the session's operations at
// once from several threads.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <dunlib/logcapture.h>
#include <dunlib/stime.h>
#include <zeplibhelper/zepframeworkexception.h>

#include "../frameworktest.h"
#include "managedtest.h"

namespace {

using namespace managedtest;
using Zeplibhelper400::IManagedService;
using Zeplibhelper400::ManagedService;
using Zeplibhelper400::ManagedSession;
using Zeplibhelper400::ZEPFrameworkException;

// The peer's objects, in the order it prints them, and the CMS names that
// the tests' manager hands each one out for.
constexpr const char* kRoles[][2] = {
    {"granted", "good.cms"},  {"notgranted", "ungranted.cms"}, {"down", "down.cms"},    {"moved", "moved.cms"},
    {"refuse", "refusing.cms"}, {"bare", "bare.cms"},          {"hijacked", "hijacked.cms"},
};
// The state a session starts from. After a failed re-logon the session must still show exactly
// this URI and token.
constexpr const char16_t* kOldUri = u"yorv:iiop://old.cms;SI_SESSIONID=old-sid";
// The logon sends the part after the @, with FAILVR appended: old.cms@T0 reaches the peer as
// T0FAILVR. A token without an @ gives nothing to send, so no attempt is made.
constexpr const char16_t* kOldToken = u"old.cms@T0";

// The peer process is shared by the whole suite, while the manager and its pool are new for each
// test. Peer output left unread by one test would therefore be read by the next.
class RelogonTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_peer = new ZepTest::Peer(ZepTest::StartPeer("zepframework_logon_peer", std::size(kRoles)));
  }
  // The process is null when the start failed, and the tests then report the error from SetUp.
  static void TearDownTestSuite() {
    if (s_peer->process) s_peer->process->Finish(ZepTest::kPeerTimeout);
    delete s_peer;
  }

  RelogonTest() : manager(Dunlib400::MakeRefCounted<ScriptedManager>(ZepTest::TestOrb())) {}
  // Runs before the members are destroyed, so the session expires while the manager it was built
  // with still exists.
  ~RelogonTest() override {
    if (session) session->expire();
  }

  void SetUp() override {
    // A fatal failure here skips the test body, and it comes before the references are indexed by
    // role.
    ASSERT_EQ("", s_peer->error);
    for (size_t i = 0; i < std::size(kRoles); ++i)
      manager->logons[kRoles[i][1]] = ZepTest::TestOrb()->string_to_object(s_peer->iors[i].c_str());
    // This name has a logon object that would grant. If a redirection to it were followed, the
    // attempt would succeed and show up in the recorded list instead of failing like a dead host.
    manager->logons["evil.host"] = CORBA::Object::_duplicate(manager->logons["good.cms"].in());
    installed = std::make_unique<ZepTest::ScopedServiceMgr>(manager);
  }
  void TearDown() override { installed.reset(); }

  // Builds the session directly, without asking the pool for it. The fixture keeps just the latest
  // one, so that is the one its destructor expires.
  ManagedSession::Ptr NewSession(const char16_t* token) {
    session.reset(new ManagedSession(manager.get(), &manager->sessions(), u"old.cms", kOldUri, token));
    return session;
  }
  // The logon calls the peer printed: "<role> <flags> <token>".
  std::vector<std::string> PeerCalls(size_t count) {
    std::vector<std::string> calls;
    for (size_t i = 0; i < count; ++i) {
      // Waits up to the timeout for a line. A missing call ends the loop early, which callers
      // notice by comparing sizes.
      std::optional<std::string> line = s_peer->process->ReadLine(ZepTest::kPeerTimeout);
      if (!line) break;
      // Cuts the five-character prefix, leaving for example "granted 1200 T0FAILVR".
      calls.push_back(line->substr(5));
    }
    return calls;
  }

  static inline ZepTest::Peer* s_peer = nullptr;
  Script script;  // helpers live as long as the manager's pool
  Dunlib400::CSmartRefCountPtr<ScriptedManager> manager;
  std::unique_ptr<ZepTest::ScopedServiceMgr> installed;
  ManagedSession::Ptr session;
};

TEST_F(RelogonTest, TheLadderOfAttempts) {
  // One call of reconnectCMS, with the cluster it sees and its outcome. On success newCMS and
  // newToken are checked and resId is ignored; on failure it is the other way round.
  struct Case {
    const char* name;
    const char16_t* cms;
    const char16_t* token;
    std::vector<SWCharString> members;
    std::vector<SWCharString> clusterCMSes;
    std::vector<std::string> attempts;  // CMS names asked for "Logon"
    int code;                           // -1: success
    uint32_t resId;
    const char* newCMS;
    const char* newToken;  // the URI is the SIUri of newCMS and "sid-<n>"
  };
  // Error 10521 is the one that moves the ladder on; another refusal ends it, even with an untried
  // member left. With an empty cluster down.cms is asked six times and the result is 42010, not
  // 61300. A named target is followed when the cluster knows it, ignoring case, otherwise the
  // members are tried.
  const Case cases[] = {
      {"granted", u"good.cms", kOldToken, {}, {}, {"good.cms"}, -1, 0, "good.cms", "good.cms@tok-"},
      {"no failover token in the reply", u"bare.cms", kOldToken, {}, {}, {"bare.cms"}, -1, 0, "bare.cms", "bare.cms@"},
      {"status other than granted", u"ungranted.cms", kOldToken, {}, {}, {"ungranted.cms"}, 1, 61300, "", ""},
      {"other error code", u"refusing.cms", kOldToken, {}, {}, {"refusing.cms"}, 1, 61300, "", ""},
      {"token without @", u"good.cms", u"no-at-sign", {}, {}, {}, 1, 61300, "", ""},
      {"10521 without target, no members", u"down.cms", kOldToken, {}, {},
       std::vector<std::string>(6, "down.cms"), 1, 42010, "", ""},
      {"10521 without target, a member logs on", u"down.cms", kOldToken, {u"good.cms", u"ungranted.cms"}, {},
       {"down.cms", "good.cms"}, -1, 0, "good.cms", "good.cms@tok-"},
      {"10521 without target, a failing member ends it", u"down.cms", kOldToken, {u"refusing.cms", u"good.cms"}, {},
       {"down.cms", "refusing.cms"}, 1, 61300, "", ""},
      {"10521 naming a member of the cluster", u"moved.cms", kOldToken, {}, {u"GOOD.cms"},
       {"moved.cms", "good.cms"}, -1, 0, "good.cms", "good.cms@tok-"},
      {"10521 naming a stranger", u"hijacked.cms", kOldToken, {u"good.cms"}, {u"good.cms"},
       {"hijacked.cms", "good.cms"}, -1, 0, "good.cms", "good.cms@tok-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager->clusterMembers = c.members;
    manager->clusterCMSes = c.clusterCMSes;
    manager->take(manager->logonAttempts);
    ManagedSession::Ptr s = NewSession(c.token);
    ServerSpec::Ptr spec = Spec(u"old.cms", u"aps", u"old.cms", true);
    Dunlib400::SLogCapture capture;
    // A case expected to fail that succeeds is caught by the -1 check, and one expected to succeed
    // that throws by the errCode check.
    try {
      EXPECT_TRUE(s->reconnectCMS(spec, c.cms, ManagedSession::RELOGON_RETRIES, true));
      EXPECT_EQ(-1, c.code);
      EXPECT_EQ(c.newCMS, ZepTest::Narrow(s->getCMS()));
      EXPECT_EQ(c.newCMS, ZepTest::Narrow(spec->getName()));
      EXPECT_EQ(c.newCMS, ZepTest::Narrow(spec->getCMS()));
      // rfind with position 0 is a prefix test, because the end of the token differs from logon to
      // logon. For bare.cms the prefix stops at the @, as the reply brought no token.
      EXPECT_EQ(0u, ZepTest::Narrow(s->getToken()).rfind(c.newToken, 0)) << ZepTest::Narrow(s->getToken());
      EXPECT_EQ(0u, ZepTest::Narrow(s->getURI()).rfind("yorv:iiop://" + std::string(c.newCMS) + ";SI_SESSIONID=sid-", 0))
          << ZepTest::Narrow(s->getURI());
    } catch (const ZEPFrameworkException& e) {
      EXPECT_EQ(c.code, e.errCode());
      EXPECT_EQ(c.resId, e.getResId());
      // A failure leaves both the session and the caller's spec as they were, whatever number of
      // attempts came before it.
      EXPECT_EQ(u"old.cms", s->getCMS());
      EXPECT_EQ(kOldUri, s->getURI());
      EXPECT_EQ(c.token, s->getToken());
      EXPECT_EQ(u"old.cms", spec->getName());
    }
    const std::vector<std::string> attempts = manager->take(manager->logonAttempts);
    EXPECT_EQ(c.attempts, attempts);
    // Reads one line per recorded attempt, which also empties the peer's output before the next
    // case.
    const std::vector<std::string> calls = PeerCalls(attempts.size());
    ASSERT_EQ(attempts.size(), calls.size());
    for (size_t i = 0; i < calls.size(); ++i) {
      // Maps the CMS name back to its role, so good.cms becomes granted. A name outside kRoles
      // leaves the role empty and fails the comparison below.
      std::string role;
      for (const auto& r : kRoles)
        if (attempts[i] == r[1]) role = r[0];
      EXPECT_EQ(role + " 1200 T0FAILVR", calls[i]);
    }
    for (const auto& trace : capture.Traces()) {
      const std::string text = ZepTest::Narrow(trace.text);
      // T0 also covers the T0FAILVR form that is sent to the peer.
      for (const char* secret : {"SI_SESSIONID", "T0", "tok-", "sid-", "old-sid"})
        EXPECT_EQ(std::string::npos, text.find(secret)) << text;
    }
  }
}

TEST_F(RelogonTest, ValidatingACentralServerLogsOnOnlyWithAToken) {
  // The manager answers with another CMS than the one in the spec, so validation has to move the
  // session.
  manager->onValidateServer = [](const ServerSpec::Ptr&) { return SWCharString(u"good.cms"); };
  ServerSpec::Ptr spec = Spec(u"old.cms", u"aps", u"old.cms", true);
  // With an empty token there is nothing to log on with: the session takes over the new CMS name
  // and makes no attempt.
  ManagedSession::Ptr plain(new ManagedSession(manager.get(), &manager->sessions(), u"old.cms", kOldUri, u""));
  EXPECT_EQ(u"good.cms", plain->validateServer(spec, kOldUri));
  EXPECT_EQ(u"good.cms", plain->getCMS());
  EXPECT_TRUE(manager->take(manager->logonAttempts).empty());
  // The fixture does not hold this session, so the test expires it itself.
  plain->expire();

  EXPECT_EQ(u"good.cms", NewSession(kOldToken)->validateServer(spec, kOldUri));
  EXPECT_EQ((std::vector<std::string>{"good.cms"}), manager->take(manager->logonAttempts));
  // Takes the logon's line from the peer, so that it is not left for a later test.
  EXPECT_EQ(1u, PeerCalls(1).size());
  EXPECT_NE(kOldToken, session->getToken());
}

// get, reValidate, reconnectCMS and pulse on one session from four threads.
TEST_F(RelogonTest, OneSessionUsedFromManyThreads) {
  ScriptedFactory factory(script);
  ServerSpec::Ptr spec = Spec(u"srv1", u"pjs", u"good.cms", true);
  // Comes from the pool, unlike the sessions of NewSession, so that the service's pulse and the
  // session's get work on shared maps.
  ManagedService::Ptr service =
      manager->sessions().get(IManagedService::NO_ID, u"InfoStore", spec, kOldUri, kOldToken, factory);
  session = service->getSession();
  constexpr int kRounds = 20;
  std::atomic<int> logons{0};
  std::vector<std::thread> threads;
  threads.emplace_back([&] {
    for (int i = 0; i < kRounds; ++i) {
      // The spec is new in each round, so the threads share the session but no request.
      ServerSpec::Ptr request = Spec(u"srv1", u"pjs", u"good.cms", true);
      EXPECT_TRUE(session->get(IManagedService::NO_ID, u"InfoStore", request, factory));
    }
  });
  threads.emplace_back([&] {
    for (int i = 0; i < kRounds; ++i) service->reValidate();
  });
  threads.emplace_back([&] {
    for (int i = 0; i < kRounds; ++i) {
      ServerSpec::Ptr central = Spec(u"good.cms", u"aps", u"good.cms", true);
      // The granting peer accepts each logon, so all 20 rounds must count even while other threads
      // use the session.
      if (session->reconnectCMS(central, u"good.cms", 0, false)) ++logons;
    }
  });
  threads.emplace_back([&] {
    for (int i = 0; i < kRounds; ++i) {
      // Just this thread moves the test clock. Steps of two ping intervals make a ping due again
      // from round to round.
      Dunlib400::STime::SetTickCountForTesting(i * Zeplibhelper400::ManagedSessions::PING_INTERVAL * 2);
      service->pulse();
    }
  });
  for (std::thread& t : threads) t.join();
  Dunlib400::STime::ResetTickCountForTesting();
  EXPECT_EQ(kRounds, logons.load());
  EXPECT_EQ(kRounds, static_cast<int>(PeerCalls(kRounds).size()));
  // Each re-logon raises the ticket by one, so a lost update between threads would leave it below
  // 20.
  EXPECT_EQ(static_cast<uint32_t>(kRounds), service->getFailoverTicket());
  EXPECT_FALSE(manager->take(manager->pings).empty());
}

}  // namespace
