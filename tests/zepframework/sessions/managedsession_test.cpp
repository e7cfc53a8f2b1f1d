// ManagedSession: id markers and keys, one redirection per request, the
// recovery of a new service, kill and suspend after a connection error,
// expiry, and the redirect target of a refusal.

#include <gtest/gtest.h>

#include <dunlib/logcapture.h>
#include <zeplibhelper/zepframeworkexception.h>

#include "../frameworktest.h"
#include "managedtest.h"

namespace {

using namespace managedtest;
using Zeplibhelper400::IManagedService;
using Zeplibhelper400::ManagedService;
using Zeplibhelper400::ManagedSession;
using Zeplibhelper400::ServiceKey;
using Zeplibhelper400::ZEPFrameworkException;

// Carries a session id, which the trace checks below look for.
constexpr const char16_t* kUri = u"yorv:iiop://cms1;SI_SESSIONID=77";
constexpr const char16_t* kToken = u"cms1@secret";

// Runs requests through the pool of a scripted manager. A test sets hooks and queued answers
// first, makes its calls, then compares the recorded names with what it expects.
class ManagedSessionTest : public ::testing::Test {
 protected:
  ManagedSessionTest() : manager(Dunlib400::MakeRefCounted<ScriptedManager>(ZepTest::TestOrb())), factory(script) {}

  // Service name and token are fixed, so two calls differ just by id, spec and URI.
  ManagedService::Ptr Get(const char16_t* id, ServerSpec::Ptr spec, const char16_t* uri = kUri) {
    return manager->sessions().get(id, u"InfoStore", spec, uri, kToken, factory);
  }
  ManagedSession::Ptr SessionOf(const ManagedService::Ptr& service) { return service->getSession(); }

  Script script;
  Script statefulScript;  // helpers live as long as the manager's pool
  Dunlib400::CSmartRefCountPtr<ScriptedManager> manager;
  ScriptedFactory factory;
};

TEST_F(ManagedSessionTest, IdMarkersAndKeys) {
  // NO_ID stands for one shared service: the second request with an equal spec gets the same
  // object, and the helper is asked once.
  ManagedService::Ptr shared = Get(IManagedService::NO_ID, Spec(u"srv1", u"pjs", u"cms1", false));
  EXPECT_EQ(shared, Get(IManagedService::NO_ID, Spec(u"srv1", u"pjs", u"cms1", false)));
  EXPECT_EQ(1u, script.askedServers.size()) << "a service in the map is handed out without a remote call";

  // NEW_ID makes a new service for each request and numbers them, und0 and then und1, although the
  // specs are equal.
  ManagedService::Ptr first = Get(IManagedService::NEW_ID, Spec(u"srv1", u"pjs", u"cms1", false));
  ManagedService::Ptr second = Get(IManagedService::NEW_ID, Spec(u"srv1", u"pjs", u"cms1", false));
  EXPECT_EQ(u"und0", first->getID());
  EXPECT_EQ(u"und1", second->getID());
  EXPECT_NE(first, shared);

  // An id chosen by the caller is part of the service's key but not of the session's, so the named
  // service lives in the same session as the shared one.
  ManagedService::Ptr named = Get(u"mine", Spec(u"srv1", u"pjs", u"cms1", false));
  EXPECT_NE(named, shared);
  EXPECT_EQ(named, Get(u"mine", Spec(u"srv1", u"pjs", u"cms1", false)));
  EXPECT_EQ(SessionOf(named), SessionOf(shared)) << "one session per CMS, URI, kind and criteria";
  EXPECT_NE(SessionOf(named), SessionOf(Get(u"mine", Spec(u"srv1", u"pjs", u"cms1", false), u"other-uri")));
}

TEST_F(ManagedSessionTest, ARequestIsRedirectedAtMostOnce) {
  // Gives the request a new server name, so a second redirection would be recorded as a second
  // entry.
  manager->onRedirectServer = [](ServerSpec::Ptr& spec) { spec->setName(u"srv2"); };
  // An empty URI has the pool do the redirection, a URI with a session id the session. The flag
  // tells whether the request may end in an exception.
  struct Case {
    const char* name;
    const char16_t* uri;
    std::deque<Answer> answers;
    bool throws;
  };
  const Case cases[] = {
      {"redirected by the pool", u"", {}, false},
      {"redirected by the session", kUri, {}, false},
      {"failing request", kUri, {Answer::Nil, Answer::Nil, Answer::Nil}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Three nil answers let the request fail for good, which tests that its retries do not
    // redirect again.
    script.answers = c.answers;
    manager->take(manager->redirected);
    // A request without a server name may be redirected whether or not replacement is allowed.
    ServerSpec::Ptr spec = Spec(u"", u"pjs", u"cms1", true);
    try {
      ManagedService::Ptr service = manager->sessions().get(IManagedService::LB_ID, u"InfoStore", spec, c.uri,
                                                            kToken, factory);
      EXPECT_EQ(u"srv2", service->getSvr()->getName());
      // Takes the service out again. The failing case uses the same URI and could otherwise be
      // handed this service without using up its nil answers.
      manager->sessions().remove(IManagedService::LB_ID, u"InfoStore", spec, c.uri);
    } catch (const ZEPFrameworkException&) {
      EXPECT_TRUE(c.throws);
    }
    // One entry is expected for the failing case as well, despite its repeated requests.
    EXPECT_EQ(1u, manager->take(manager->redirected).size());
    // The flag belongs to the thread and has to be cleared on the throwing path too, or the next
    // request on this thread could not be redirected.
    EXPECT_FALSE(manager->sessions().isServerRedirected());
  }
}

TEST_F(ManagedSessionTest, ANewServiceMovesToTheServerThatTheManagerChooses) {
  // The scripted manager counts a server that is not valid as failed, so this one hook answers
  // both questions.
  manager->onHasValidServer = [](const ServerSpec::Ptr&) { return false; };
  manager->onValidateServer = [](const ServerSpec::Ptr&) { return SWCharString(u"srv2"); };
  // The nil goes to srv1, the queue is then empty, and srv2 gets an object. That gives the order
  // srv1, srv2 in askedServers.
  script.answers = {Answer::Nil};
  ServerSpec::Ptr request = Spec(u"srv1", u"pjs", u"cms1", false);
  ManagedService::Ptr service = Get(IManagedService::NO_ID, request);
  EXPECT_EQ(ManagedService::OK, service->getState());
  EXPECT_EQ(u"srv2", service->getSvr()->getName());
  EXPECT_EQ((std::vector<std::string>{"srv1", "srv2"}), script.askedServers);
  // The server that was left is reported to the manager once; the new one is not.
  EXPECT_EQ((std::vector<std::string>{"srv1"}), manager->take(manager->invalidated));
  ManagedSession::Ptr session = SessionOf(service);
  EXPECT_TRUE(session->isAlive());
  // The service must be found by the key of the request as well as by the key built from the
  // service itself.
  EXPECT_EQ(service, session->getService(ServiceKey(IManagedService::NO_ID, u"InfoStore", *request)));
  EXPECT_EQ(service, session->getService(ServiceKey(*service)));
}

// Its server first; the central server only when the CMS is failed too (a
// live CMS is not left because its servers fail). The move to another CMS
// then fails at its re-logon: the script's cluster has no logon.
TEST_F(ManagedSessionTest, ANewServiceThatCannotBeValidatedIsInNoKey) {
  // In both cases the helper is asked twice. What differs is whether the central server is
  // reported failed after srv1. The ids differ so that the cases do not share a key.
  const struct {
    bool centralFailed;
    const char16_t* id;
    std::vector<std::string> invalidated;
    size_t asked;
  } cases[] = {{true, u"first", {"srv1", "cms1"}, 2}, {false, u"second", {"srv1"}, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.centralFailed ? "failed CMS" : "live CMS");
    script.askedServers.clear();
    // Server srv1 counts as valid here; it is the kind aps that makes the central server the
    // failed one.
    manager->onHasValidServer = [&](const ServerSpec::Ptr& spec) {
      return !(c.centralFailed && spec->getKind() == u"aps");
    };
    // One answer more than the two requests expected, so a third request would fail as well and
    // show in the count.
    script.answers = {Answer::Nil, Answer::Nil, Answer::Nil};
    ServerSpec::Ptr request = Spec(u"srv1", u"pjs", u"cms1", false);
    Dunlib400::SLogCapture capture;
    try {
      Get(c.id, request);
      ADD_FAILURE() << "the failure should leave the call";
    } catch (const ZEPFrameworkException& e) {
      EXPECT_EQ(ZEPFrameworkException::BAD_SERVICE_OBJECT, e.errCode());
    }
    EXPECT_EQ(c.invalidated, manager->take(manager->invalidated));
    EXPECT_EQ(c.asked, script.askedServers.size());
    // Drops the unused nil, so that the next request gets an object.
    script.answers = {};
    // Also replaces the hook that refers to this loop's case, before the case goes out of scope.
    manager->onHasValidServer = [](const ServerSpec::Ptr&) { return true; };
    ManagedService::Ptr fresh = Get(c.id, request);
    // A failed service left under its key would be handed out without asking, and the count would
    // stay at 2 instead of 3.
    EXPECT_EQ(c.asked + 1, script.askedServers.size()) << "the failed service was not kept";
    for (const auto& trace : capture.Traces()) EXPECT_EQ(std::u16string::npos, trace.text.find(u"SI_SESSIONID"));
  }
}

TEST_F(ManagedSessionTest, ACentralServerServiceThatCannotBeValidatedEmptiesTheSession) {
  ManagedService::Ptr other = Get(IManagedService::NO_ID, Spec(u"srv1", u"pjs", u"cms1", false));
  ManagedSession::Ptr session = SessionOf(other);
  // Queued after the first service was made, so the nils meet the request for the central server.
  script.answers = {Answer::Nil, Answer::Nil};
  ServerSpec::Ptr central = Spec(u"cms1", u"aps", u"cms1", false);
  // Asked of the session itself, so that the failure hits the session that already holds the other
  // service.
  EXPECT_THROW(session->get(IManagedService::NO_ID, u"InfoStore", central, factory), ZEPFrameworkException);
  EXPECT_EQ((std::vector<std::string>{"cms1"}), manager->take(manager->invalidated));
  // The other service runs on srv1, which did not fail. It is invalidated because its whole CMS is
  // given up, and it leaves the map too.
  EXPECT_EQ(ManagedService::INVALID, other->getState()) << "it ran on the failed CMS";
  EXPECT_FALSE(session->getService(ServiceKey(*other)));
}

TEST_F(ManagedSessionTest, AConnectionErrorKillsTheStatefulAndSuspendsThePinned) {
  // Two scripts are needed because the stateful flag and the queue belong to a script: the nil
  // below must not reach the stateless helpers.
  statefulScript.stateful = true;
  ScriptedFactory statefulFactory(statefulScript);
  auto get = [&](IManagedService::IHelperFactory& f, const char16_t* id, const char16_t* server, bool replace) {
    ServerSpec::Ptr spec = Spec(server, u"pjs", u"cms1", replace);
    return manager->sessions().get(id, u"InfoStore", spec, kUri, kToken, f);
  };
  // Apart from the failing one, each service stands for one rule: stateful on srv1 is killed,
  // stateless without replacement is suspended, stateless with replacement is left to move by
  // itself, and one on srv2 is not touched.
  ManagedService::Ptr failing = get(statefulFactory, u"failing", u"srv1", false);
  ManagedService::Ptr stateful = get(statefulFactory, u"stateful", u"srv1", false);
  ManagedService::Ptr pinned = get(factory, u"pinned", u"srv1", false);
  ManagedService::Ptr movable = get(factory, u"movable", u"srv1", true);
  ManagedService::Ptr elsewhere = get(statefulFactory, u"elsewhere", u"srv2", false);
  ManagedSession::Ptr session = SessionOf(failing);

  // Waits for the next getService of a stateful helper.
  statefulScript.answers = {Answer::Nil};
  Dunlib400::SLogCapture capture;
  try {
    session->handleConnectionError(*failing);
    ADD_FAILURE() << "the connection error should leave the call";
  } catch (const ZEPFrameworkException& e) {
    EXPECT_EQ(ZEPFrameworkException::CORBA_SYSTEM_EXCEPTION, e.errCode());
    EXPECT_EQ(61301u, e.getResId());
    // The last parameter of the message names the server that was lost.
    EXPECT_EQ(u"srv1", e.getSubstParam().back());
  }
  EXPECT_EQ(ManagedService::DEAD, stateful->getState());
  // A killed service leaves the map, while the suspended one below stays under its key and can
  // still be found.
  EXPECT_FALSE(session->getService(ServiceKey(*stateful)));
  EXPECT_EQ(ManagedService::SUSPENDED, pinned->getState());
  EXPECT_EQ(pinned, session->getService(ServiceKey(*pinned)));
  EXPECT_EQ(ManagedService::OK, movable->getState());
  EXPECT_EQ(ManagedService::OK, elsewhere->getState());
  EXPECT_FALSE(session->getService(ServiceKey(*failing)));
  EXPECT_EQ((std::vector<std::string>{"srv1"}), manager->take(manager->invalidated));

  std::vector<std::string> texts;
  for (const auto& trace : capture.Traces()) texts.push_back(ZepTest::Narrow(trace.text));
  // Exactly two traces, the kill before the suspension: the movable service and the one on srv2
  // cause none.
  ASSERT_EQ(2u, texts.size());
  EXPECT_EQ(0u, texts[0].rfind("(handleConnectionError:1):killing ManagedService()1,", 0)) << texts[0];
  EXPECT_EQ(0u, texts[1].rfind("(handleConnectionError:2):suspending ManagedService()1,", 0)) << texts[1];
  for (const std::string& text : texts) EXPECT_EQ(std::string::npos, text.find("SI_SESSIONID")) << text;
}

TEST_F(ManagedSessionTest, RedirectionOfACentralServerServiceIsBestEffort) {
  // The redirection itself fails, as when no CMS can be reached.
  manager->onRedirectServer = [](ServerSpec::Ptr&) {
    throw ZEPFrameworkException(ZEPFrameworkException::NO_SERVER, u"All cms are down", 61307);
  };
  ServerSpec::Ptr spec = Spec(u"cms1", u"aps", u"cms1", true);
  // Made with the throwing hook already in place, so getting a central server service must survive
  // it as well.
  ManagedService::Ptr service = Get(IManagedService::NO_ID, spec);
  ServerSpec::Ptr central = Spec(u"cms1", u"aps", u"cms1", true);
  // The exception stays inside the call, and the spec keeps its name and CMS, so the caller can go
  // on with the server it has.
  EXPECT_NO_THROW(SessionOf(service)->redirectServer(central));
  EXPECT_EQ(u"cms1", central->getName());
  EXPECT_EQ(u"cms1", central->getCMS());
}

TEST_F(ManagedSessionTest, ExpiringTwiceIsExpiringOnce) {
  ServerSpec::Ptr spec = Spec(u"srv1", u"pjs", u"cms1", false);
  ManagedService::Ptr service = Get(IManagedService::NO_ID, spec);
  ManagedSession::Ptr session = SessionOf(service);
  // The second call must find nothing left to do and must not throw.
  session->expire();
  session->expire();
  EXPECT_TRUE(session->isExpired());
  EXPECT_FALSE(session->getService(ServiceKey(*service)));
  // Checks one call for the expiry error, whose first parameter is the CMS name.
  auto expectExpired = [](const std::function<void()>& call) {
    try {
      call();
      ADD_FAILURE() << "should fail: the session expired";
    } catch (const ZEPFrameworkException& e) {
      EXPECT_EQ(ZEPFrameworkException::SESSION_EXPIRED, e.errCode());
      EXPECT_EQ(61300u, e.getResId());
      EXPECT_EQ(u"cms1", e.getSubstParam().at(0));
    }
  };
  // Both ways into an expired session are refused: through a service handed out earlier, and
  // through a new request.
  expectExpired([&] { service->checkState(); });
  expectExpired([&] { session->get(IManagedService::NO_ID, u"InfoStore", spec, factory); });

  // Removes the expired session from the pool, so that the same URI and spec lead to a new one.
  manager->sessions().expireSession(kUri, spec);
  ManagedService::Ptr again = Get(IManagedService::NO_ID, spec);
  EXPECT_NE(SessionOf(again), session) << "after expireSession the pool makes a new session";
}

TEST_F(ManagedSessionTest, ServiceInfoListsTheCookiesOfTheAskedServers) {
  ManagedService::Ptr one = Get(u"a", Spec(u"srv1", u"pjs", u"cms1", false));
  ManagedService::Ptr two = Get(u"b", Spec(u"srv2", u"pjs", u"cms1", false));
  one->setCookie(u"c1");
  two->setCookie(u"c2");
  Zeplibhelper400::IServiceMgr::NameSet cookies;
  // Maps a server name to the set to fill. Nobody asks for srv2, so c2 must not appear. No service
  // runs on srv3, and its null set must do no harm.
  ManagedSession::ServiceInfo info{{u"srv1", &cookies}, {u"srv3", nullptr}};
  manager->sessions().getServiceInfo(info);
  EXPECT_EQ((Zeplibhelper400::IServiceMgr::NameSet{u"c1"}), cookies);
  // Services on different servers of one CMS still share the session.
  EXPECT_TRUE(SessionOf(one)->equals(SessionOf(two)));
}

TEST(ManagedSessionRedirectTarget, TheNameAfterTheLastTry) {
  // The last try decides. With two complete ones the second wins, port included; if the last one
  // is not closed the result is empty, and the earlier cms2 is not used instead.
  const struct {
    const wchar_t* details;
    const char16_t* target;
  } cases[] = {
      {L"", u""},
      {L"try <cms2>", u"cms2"},
      {L"try <cms2> or try <cms3:6401>", u"cms3:6401"},
      {L"try <cms2", u""},
      {L"try <cms2> then try <cms3", u""},
      {L"try cms2>", u""},
      {L"try <>", u""},
  };
  for (const auto& c : cases) {
    // The cases differ in the details text alone; the error code is that of a redirecting refusal.
    const ZEP_zep_abuse abuse(10521, ZEP::MessageSeq(), c.details, CORBA::Any());
    EXPECT_EQ(c.target, ManagedSession::parseRedirectTarget(abuse)) << ZepTest::Narrow(
        Dunlib400::SZEPString::FromWire(c.details));
  }
}

}  // namespace
