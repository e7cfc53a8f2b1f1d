// ManagedService: validate, every reValidate transition, ids, the stub
// helpers' judgements, and a service kept past its manager.

#include <gtest/gtest.h>

#include <dunlib/logcapture.h>
#include <zepframework/abstractstubhelper.h>
#include <zepframework/servicemgrfactory.h>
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

// Drives ManagedService against a scripted manager and scripted stub answers, with no server
// process behind it. The fixture builds a manager and a session, and NewService enters each
// service in the session's map. A test sets the answers in script, calls validate, reValidate or
// setID, and reads the result from the service's state, failover ticket and stub, the session's
// map and the list of servers asked. The helper test uses the library's own helper bases instead,
// and the lifetime test does without the fixture because its manager must go before the service
// does.
constexpr const char16_t* kUri = u"yorv:iiop://cms1;SI_SESSIONID=77";
// The part after "@" is what the toString test looks for to show that no token is printed.
constexpr const char16_t* kToken = u"cms1@secret";

class ManagedServiceTest : public ::testing::Test {
 protected:
  ManagedServiceTest()
      : manager(Dunlib400::MakeRefCounted<ScriptedManager>(ZepTest::TestOrb())),
        session(new ManagedSession(manager.get(), &manager->sessions(), u"cms1", kUri, kToken)) {}
  // Runs before the members are destroyed, so the session is expired while its manager and script
  // still exist.
  ~ManagedServiceTest() override { session->expire(); }

  // A service on srv1 of session, in its map under its own key.
  ManagedService::Ptr NewService(bool replaceAllowed = true) {
    ManagedService::Ptr service(new ManagedService(manager.get(), session.get(), IManagedService::NO_ID, u"InfoStore",
                                                   Spec(u"srv1", u"pjs", u"cms1", replaceAllowed),
                                                   new ScriptedHelper(script)));
    session->putService(service);
    return service;
  }
  // Builds the key from the service as it now is and compares identity: after a move or a new id
  // the map must have followed, and another service under the same key does not count.
  bool InMap(const ManagedService::Ptr& service) {
    return session->getService(ServiceKey(*service)) == service;
  }

  // Declared first, hence destroyed last: the helpers go on using this same object, which is why a
  // test can change the answers after NewService. The session in turn is destroyed before the
  // manager it was given a plain pointer to.
  Script script;
  Dunlib400::CSmartRefCountPtr<ScriptedManager> manager;
  ManagedSession::Ptr session;
};

TEST_F(ManagedServiceTest, ValidateOutcomes) {
  struct Case {
    const char* name;
    Answer answer;
    int code;  // -1: none
    uint32_t resId;
    int32_t state;
    size_t assertions;
  };
  // Nil and not narrowed give the same error code and resource id; the one assertion recorded is
  // what tells them apart.
  const Case cases[] = {
      {"object", Answer::Object, -1, 0, ManagedService::OK, 0},
      {"nil", Answer::Nil, 12, 61302, ManagedService::INVALID, 0},
      {"not narrowed", Answer::NotNarrowed, 12, 61302, ManagedService::INVALID, 1},
      {"system exception", Answer::SystemException, 10, 61301, ManagedService::INVALID, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script.answers = {c.answer};
    ManagedService::Ptr service = NewService();
    // Opened after NewService, so the count covers what validate asserts and nothing from building
    // the service.
    Dunlib400::SLogCapture capture;
    try {
      service->validate();
      // Reached when nothing was thrown, so it fails each case that expects an error code.
      EXPECT_EQ(-1, c.code);
      EXPECT_FALSE(CORBA::is_nil(service->getStub()));
    } catch (const ZEPFrameworkException& e) {
      EXPECT_EQ(c.code, e.errCode());
      EXPECT_EQ(c.resId, e.getResId());
      // The last substitution parameter of the message must name the server that failed.
      EXPECT_EQ(u"srv1", e.getSubstParam().back());
    }
    EXPECT_EQ(c.state, service->getState());
    EXPECT_EQ(c.assertions, capture.Assertions().size());
  }
}

TEST_F(ManagedServiceTest, ReValidateTransitions) {
  // The state to bring the service into before reValidate. New means that validate was never
  // called.
  enum Start { New, Valid, Failed, Suspended, Dead };
  struct Case {
    const char* name;
    Start start;
    bool stateful;
    std::deque<Answer> answers;  // after the first validate
    int code;                    // -1: none
    int32_t state;
    uint32_t ticket;
    bool inMap;
  };
  // Empty answers let each attempt succeed. A stateless service that keeps getting nil ends
  // suspended with code 12, while a stateful one ends dead with code 10 after a single nil. A
  // stateful service already in use dies although a server would answer, since its state cannot
  // move with it. The ticket rises on success even for a service that was new, and a dead one
  // returns without an exception.
  const Case cases[] = {
      {"valid moves", Valid, false, {}, -1, ManagedService::OK, 1, true},
      {"failed moves", Failed, false, {}, -1, ManagedService::OK, 1, true},
      {"suspended revives", Suspended, false, {}, -1, ManagedService::OK, 1, true},
      {"new validates", New, false, {}, -1, ManagedService::OK, 1, true},
      {"stateful in use dies", Valid, true, {}, 10, ManagedService::DEAD, 0, false},
      {"stateless that fails is suspended", New, false, {Answer::Nil, Answer::Nil, Answer::Nil}, 12,
       ManagedService::SUSPENDED, 0, false},
      {"stateful that fails dies", New, true, {Answer::Nil}, 10, ManagedService::DEAD, 0, false},
      {"dead stays dead", Dead, false, {}, -1, ManagedService::DEAD, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The script is set before NewService, and the answers are emptied so that the first validate
    // succeeds; the case's own answers go in just before reValidate.
    script.stateful = c.stateful;
    script.answers = {};
    ManagedService::Ptr service = NewService();
    if (c.start != New) service->validate();
    if (c.start == Failed) service->markFailedState();
    if (c.start == Suspended) service->suspend(ZEPFrameworkException(ZEPFrameworkException::NO_SERVER, u"", 0));
    if (c.start == Dead) {
      service->kill(ZEPFrameworkException(ZEPFrameworkException::NO_SERVER, u"", 0));
      // Taken out of the map by hand, because this case expects the service gone from it while
      // reValidate leaves a dead service alone.
      session->remove(*service);
    }
    script.answers = c.answers;
    // Remembers how many servers were asked so far, to show that reValidate on a dead service asks
    // no further one.
    const size_t asked = script.askedServers.size();
    try {
      service->reValidate();
      EXPECT_EQ(-1, c.code);
    } catch (const ZEPFrameworkException& e) {
      EXPECT_EQ(c.code, e.errCode());
    }
    EXPECT_EQ(c.state, service->getState());
    EXPECT_EQ(c.ticket, service->getFailoverTicket());
    EXPECT_EQ(c.inMap, InMap(service));
    if (c.start == Dead) {
      EXPECT_EQ(asked, script.askedServers.size());
    }
    // The stub must be there exactly when the state is OK; a failed, suspended or dead service
    // holds none.
    EXPECT_EQ(c.state == ManagedService::OK, !CORBA::is_nil(service->getStub()));
  }
}

TEST_F(ManagedServiceTest, FailoverAvoidsTheCurrentServerAndCountsTickets) {
  constexpr int32_t kServerPref = 3237;
  std::vector<int16_t> prefsSeen;
  // Called by the two reValidate calls and not by the first validate: it notes the preference set
  // on the spec and sends the service to srv2, then to srv3.
  manager->onValidateServer = [&](const ServerSpec::Ptr& spec) {
    int16_t pref = -1;
    spec->getAdditionalConfig()->GetPropShort(kServerPref, pref);
    prefsSeen.push_back(pref);
    return SWCharString(prefsSeen.size() == 1 ? u"srv2" : u"srv3");
  };
  ManagedService::Ptr service = NewService();
  service->validate();
  service->reValidate();
  service->reValidate();
  EXPECT_EQ(2u, service->getFailoverTicket());
  // Both times the server being left was marked as unpreferred before the manager was asked for
  // another.
  EXPECT_EQ((std::vector<int16_t>{ServerSpec::SERVER_UNPREFERRED, ServerSpec::SERVER_UNPREFERRED}), prefsSeen);
  EXPECT_EQ(u"srv3", service->getSvr()->getName());
  // The mark serves the search alone; left on the new spec, it would count against the server just
  // chosen.
  EXPECT_FALSE(service->getSvr()->getAdditionalConfig()->isExistingPropName(kServerPref));
  EXPECT_EQ((std::vector<std::string>{"srv1", "srv2", "srv3"}), script.askedServers);

  // With replacement not allowed, reValidate does not ask the manager for a server, so prefsSeen
  // stays at two entries.
  ManagedService::Ptr pinned = NewService(false);
  pinned->validate();
  pinned->reValidate();
  EXPECT_EQ(2u, prefsSeen.size()) << "a spec that allows no replacement keeps its server";
}

TEST_F(ManagedServiceTest, SetIDMovesTheServiceOnlyWhenTheIdChanges) {
  ManagedService::Ptr service = NewService();
  session->lock();  // a write request inside this read hold would throw
  EXPECT_NO_THROW(service->setID(IManagedService::NO_ID));
  session->releaseLock();

  // The id is part of the key, so a new id moves the service within the map. That needs the write
  // lock, hence the read hold is released first.
  service->setID(u"cookie-1");
  EXPECT_EQ(u"cookie-1", service->getID());
  EXPECT_TRUE(InMap(service));
  // The entry under the old key must be gone, or the service could be found under both ids.
  EXPECT_FALSE(session->getService(ServiceKey(IManagedService::NO_ID, u"InfoStore", *service->getSvr())));
}

TEST_F(ManagedServiceTest, ToStringNamesStateServerAndCMSButNoUri) {
  ManagedService::Ptr service = NewService();
  const std::string text = ZepTest::Narrow(service->toString());
  // rfind at position 0 fixes the start of the text; the rest is free as long as it shows neither
  // the session id's name nor the token.
  EXPECT_EQ(0u, text.rfind("ManagedService()2,InfoStore, srv1, cms1, ", 0)) << text;
  EXPECT_EQ(std::string::npos, text.find("SI_SESSIONID")) << text;
  EXPECT_EQ(std::string::npos, text.find("secret")) << text;
}

// Passes the object on as a new reference without checking its type, so any object will do as a
// service.
class PlainHelper : public Zeplibhelper400::AbstractStubHelper {
 public:
  CORBA::Object_ptr narrow(CORBA::Object_ptr service) override { return CORBA::Object::_duplicate(service); }
  void releaseStub(CORBA::Object_ptr&) override {}
};
// Differs from PlainHelper in its base class alone, so a different judgement of a failure comes
// from the base.
class JudgingHelper : public Zeplibhelper400::AbstractStubHelperEx {
 public:
  CORBA::Object_ptr narrow(CORBA::Object_ptr service) override { return CORBA::Object::_duplicate(service); }
  void releaseStub(CORBA::Object_ptr&) override {}
};

TEST_F(ManagedServiceTest, DefaultHelpersAskTheManagerAndJudgeFailures) {
  CORBA::Object_var store = Unreachable();
  manager->setService(u"InfoStore", store.in());
  // Installs the scripted manager for the length of the test, so that the helpers' requests for a
  // service reach it and can be counted.
  ZepTest::ScopedServiceMgr installed(manager);

  const ZEP_zep_abuse abuse(7, ZEP::MessageSeq(), L"no such table", CORBA::Any());
  for (bool judging : {false, true}) {
    SCOPED_TRACE(judging ? "AbstractStubHelperEx" : "AbstractStubHelper");
    // The two helper types are unrelated pointers to the conditional operator; the cast gives it a
    // common type.
    IManagedService::IStubHelper* helper = judging ? static_cast<IManagedService::IStubHelper*>(new JudgingHelper)
                                                   : new PlainHelper;
    ManagedService::Ptr service(new ManagedService(manager.get(), session.get(), IManagedService::NO_ID,
                                                   u"InfoStore", Spec(u"srv1", u"pjs", u"cms1", true), helper));
    service->validate();
    EXPECT_EQ(ManagedService::OK, service->getState());
    // A lost connection counts as recoverable with both bases. An abuse raised by the server does
    // not: the Ex base answers false, while the plain one throws the abuse on with its code and
    // details intact.
    EXPECT_TRUE(service->isRecoverable(CORBA::COMM_FAILURE()));
    EXPECT_FALSE(helper->isStateful());
    if (judging) {
      EXPECT_FALSE(service->isRecoverable(abuse));
    } else {
      try {
        service->isRecoverable(abuse);
        ADD_FAILURE() << "the abuse should pass on";
      } catch (const ZEP_zep_abuse& thrown) {
        EXPECT_EQ(7, thrown.errCode);
        EXPECT_STREQ(L"no such table", thrown.details.in());
      }
    }
  }
  // One request for each of the two services validated.
  EXPECT_EQ(2, manager->unmanagedServiceCalls());
}

TEST(ManagedServiceLifetime, AServiceKeptPastItsManagerFailsWithCodeOne) {
  // Script, factory and service stand outside the block so that they outlive the manager made
  // inside it.
  Script script;
  ScriptedFactory factory(script);
  ManagedService::Ptr service;
  {
    auto manager = Dunlib400::MakeRefCounted<ScriptedManager>(ZepTest::TestOrb());
    ServerSpec::Ptr spec = Spec(u"srv1", u"pjs", u"cms1", false);
    service = manager->sessions().get(IManagedService::NO_ID, u"InfoStore", spec, kUri, kToken, factory);
    ASSERT_TRUE(service);
  }  // the manager and its pool go; the pool expires the session
  // Must get by without the manager: an exception here would fail the test before checkState is
  // reached.
  service->pulse();
  try {
    service->checkState();
    ADD_FAILURE() << "checkState should fail";
  } catch (const ZEPFrameworkException& e) {
    EXPECT_EQ(ZEPFrameworkException::SESSION_EXPIRED, e.errCode());
    EXPECT_EQ(61300u, e.getResId());
  }
}

}  // namespace
