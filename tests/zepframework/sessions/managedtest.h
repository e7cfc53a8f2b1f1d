/*
 * Lets the tests decide how each remote step of the managed services ends, and lets them see
 * afterwards what was asked. A test fills a Script and sets hooks on a ScriptedManager, then
 * requests services from the manager's pool with a ScriptedFactory. The helpers made by the
 * factory take their answers from the front of the script's queue and note the server asked. The
 * manager notes most forwarded calls under a lock before it runs the matching hook. Scripts are
 * held by reference and have to outlive the helpers, and so the manager's pool.
 */
#ifndef TESTS_ZEPFRAMEWORK_MANAGEDTEST_H
#define TESTS_ZEPFRAMEWORK_MANAGEDTEST_H

// Fixtures of the managed-service, session and pool tests:
//   ScriptedHelper   a stub helper whose getService answers come from a
//                    script shared with the test (an object, nil, an object
//                    that does not narrow, or a system exception);
//   ScriptedFactory  makes helpers over one script;
//   ScriptedManager  the tests' manager whose controller forwards run the
//                    test's hooks and record what they were asked.
// Objects are references to nothing (no call ever reaches them).

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <dunlib/refcount.h>
#include <dunlib/szepstring.h>
#include <support/orbfixture.h>
#include <support/testservicemgr.h>
#include <support/widetext.h>
#include <zepframework/managedservice.h>

#include "../../../libs/cpp/zepframework/sessions/managedsessions.h"

namespace managedtest {

using Dunlib400::SWCharString;
using Zeplibhelper400::ServerSpec;

// Object and NotNarrowed both return a reference from getService; with NotNarrowed it is the
// following narrow that yields nil. SystemException throws TRANSIENT.
enum class Answer { Object, Nil, NotNarrowed, SystemException };

// Returns a new reference that is not nil, and the caller has to release it.
inline CORBA::Object_ptr Unreachable() {
  return ZepTest::TestOrb()->string_to_object("corbaloc::127.0.0.1:9/unreachable");
}

// The lock covers the queue and the records, since helpers on several threads may share one
// script.
struct Script {
  std::mutex mutex;
  std::deque<Answer> answers;  // then Object for ever
  bool stateful = false;
  std::vector<std::string> askedServers;  // the spec's server name of each getService
  int released = 0;                       // releaseStub calls with a stub

  // The name is noted before the answer is chosen, so failing requests count too. With a queue of
  // one Nil, the first call gets Nil and later ones Object.
  Answer next(const ServerSpec& spec) {
    std::lock_guard<std::mutex> guard(mutex);
    askedServers.push_back(ZepTest::Narrow(spec.getName()));
    if (answers.empty()) return Answer::Object;
    const Answer answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

class ScriptedHelper : public Zeplibhelper400::IManagedService::IStubHelper {
 public:
  explicit ScriptedHelper(Script& script) : m_script(script) {}

  // Returns a reference of its own, as a CORBA narrow does, so the caller still has to release the
  // one it passed in.
  CORBA::Object_ptr narrow(CORBA::Object_ptr service) override {
    return m_notNarrowed ? CORBA::Object::_nil() : CORBA::Object::_duplicate(service);
  }
  void releaseStub(CORBA::Object_ptr& stub) override {
    if (CORBA::is_nil(stub)) return;
    std::lock_guard<std::mutex> guard(m_script.mutex);
    ++m_script.released;
  }
  CORBA::Object_ptr getService(const String&, ServerSpec::Ptr& spec, const String&, const String&) override {
    const Answer answer = m_script.next(*spec);
    // Set anew by each getService, so a refusal to narrow ends with the next answer.
    m_notNarrowed = answer == Answer::NotNarrowed;
    if (answer == Answer::Nil) return CORBA::Object::_nil();
    if (answer == Answer::SystemException) throw CORBA::TRANSIENT(0, CORBA::COMPLETED_NO);
    return Unreachable();
  }
  bool isRecoverable(const CORBA::SystemException&) override { return true; }
  // Read without the lock, so the flag is to be set before threads use the helpers.
  bool isStateful() override { return m_script.stateful; }

 private:
  Script& m_script;
  bool m_notNarrowed = false;
};

class ScriptedFactory : public Zeplibhelper400::IManagedService::IHelperFactory {
 public:
  explicit ScriptedFactory(Script& script) : m_script(script) {}
  // The new helper belongs to the caller. It refers to the script and not to the factory, so a
  // test's factory may be a local object.
  Zeplibhelper400::IManagedService::IStubHelper* createHelper() override { return new ScriptedHelper(m_script); }

 private:
  Script& m_script;
};

// The hooks are plain members without a lock, so a test sets them while no other thread is calling
// the manager.
class ScriptedManager : public ZepTest::TestServiceMgr {
 public:
  using TestServiceMgr::TestServiceMgr;

  // Hooks; the defaults answer as the tests' manager does.
  std::function<String(const SpecPtr&)> onValidateServer = [](const SpecPtr& spec) { return spec->getName(); };
  std::function<bool(const SpecPtr&)> onHasValidServer = [](const SpecPtr&) { return true; };
  std::function<void(SpecPtr&)> onRedirectServer = [](SpecPtr&) {};
  std::function<void(const String&, const SeqSessionIds&)> onPing = [](const String&, const SeqSessionIds&) {};
  std::function<void()> onPingServers = [] {};
  std::vector<String> clusterMembers;
  std::vector<String> clusterCMSes;
  // Logon objects by the CMS name of the spec.
  std::map<std::string, CORBA::Object_var> logons;

  void invalidateServer(const SpecPtr& spec, const String&) override { record(invalidated, spec->getName()); }
  // Recorded before the hook runs, so a call whose hook throws is still counted.
  String validateServer(const SpecPtr& spec, const String&) override {
    record(validated, spec->getName());
    return onValidateServer(spec);
  }
  bool hasValidServer(const SpecPtr& spec) override { return onHasValidServer(spec); }
  // A server the script does not count valid has failed.
  bool hasFailedServer(const SpecPtr& spec) override { return !onHasValidServer(spec); }
  // Notes the name from before the redirection: a request for an empty name that moves to srv2 is
  // recorded as empty.
  void redirectServer(SpecPtr& spec, const String&) override {
    record(redirected, spec->getName());
    onRedirectServer(spec);
  }
  // False means there are no members to try.
  bool getClusterMembers(const SpecPtr&, Dunlib400::SIArray<String>& names) override {
    names.assign(clusterMembers.begin(), clusterMembers.end());
    return !names.empty();
  }
  // Ignores case, so a cluster listing GOOD.cms accepts good.cms.
  bool isClusterCMS(const SpecPtr&, const String& name) override {
    for (const String& cms : clusterCMSes)
      if (cms.compareNoCase(name) == 0) return true;
    return false;
  }
  void manageCache() override { ++cachePasses; }
  void ping(const String& cms, const SeqSessionIds& ids) override {
    {
      // The lock ends with this block, before the hook runs: a hook may block for a long time, and
      // other threads must still be able to record.
      std::lock_guard<std::mutex> guard(m_recordLock);
      // One line per call, the CMS and then its ids: "cms1: 41", or "cms2:" when there are none.
      std::string line = ZepTest::Narrow(cms) + ":";
      for (CORBA::ULong i = 0; i < ids.length(); ++i) {
        std::string id;
        Dunlib400::SZEPString::FromWire(ids[i].in()).copyTo(id);
        line += " " + id;
      }
      pings.push_back(line);
    }
    onPing(cms, ids);
  }
  void pingServers() override {
    ++serverPingPasses;
    onPingServers();
  }
  CORBA::Object_ptr getUnmanagedService(const String& serviceName, const SpecPtr& spec, const String& uri) override {
    const std::string cms = ZepTest::Narrow(spec->getName());
    // Noted before the lookup, so an attempt at a CMS without a logon object is listed as well.
    record(logonAttempts, spec->getName());
    auto found = logons.find(cms);
    // The map keeps its own reference and the caller gets a duplicate to release.
    if (found != logons.end()) return CORBA::Object::_duplicate(found->second.in());
    return TestServiceMgr::getUnmanagedService(serviceName, spec, uri);
  }

  // Empties the list while returning it, so the next check sees just what was recorded since.
  std::vector<std::string> take(std::vector<std::string>& list) {
    std::lock_guard<std::mutex> guard(m_recordLock);
    std::vector<std::string> taken;
    taken.swap(list);
    return taken;
  }

  // Written under m_recordLock; tests read them through take, which holds the same lock.
  std::vector<std::string> invalidated, validated, redirected, logonAttempts, pings;
  std::atomic<int> cachePasses{0};
  std::atomic<int> serverPingPasses{0};

 private:
  void record(std::vector<std::string>& list, const String& name) {
    std::lock_guard<std::mutex> guard(m_recordLock);
    list.push_back(ZepTest::Narrow(name));
  }

  std::mutex m_recordLock;
};

// Makes a new spec for each call, so changes by a redirection stay with one request. Kind aps
// marks a central server, as in Spec(u"cms1", u"aps", u"cms1", true).
inline ServerSpec::Ptr Spec(const char16_t* name, const char16_t* kind, const char16_t* cms, bool replaceAllowed) {
  return ServerSpec::Ptr(new ServerSpec(name, kind, cms, replaceAllowed));
}

}  // namespace managedtest

#endif
