#ifndef TESTS_ZEPPROXIES_SCRIPTEDSTUBS_H
#define TESTS_ZEPPROXIES_SCRIPTEDSTUBS_H

// Scripted stubs for the proxy tests. A ScriptedStub<Base> is a stub of the
// interface Base that the ORB takes for a live reference; its operations
// answer from a StubScript shared with the test, which records each call as
// "<server>:<operation>". ScriptedStubHelper hands out one new stub per
// getService (one "server" each) or fails as the script says.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <omniORB4/CORBA.h>

#include <dunlib/szepstring.h>
#include <zepframework/abstractstubhelper.h>
#include <zepnames.h>

namespace proxytest {

enum class Outcome { Ok, Transient, NoPermission, RecoverableAbuse, FatalAbuse };

struct StubScript {
  std::mutex mutex;
  std::deque<Outcome> outcomes;        // then Ok for ever
  std::deque<bool> services;           // getService answers: true a new server; then true for ever
  std::set<int> movedDuring;           // calls (from 0) during which another thread moves the service on
  std::function<void()> move;
  std::vector<std::string> calls;
  int servicesAsked = 0;

  static ZEP_zep_abuse Abuse(int code) {
    ZEP_zep_abuse abuse;
    abuse.errCode = code;
    abuse.details = L"scripted abuse";
    return abuse;
  }

  Outcome next(int server, const char* operation) {
    Outcome outcome = Outcome::Ok;
    bool moved;
    {
      std::lock_guard<std::mutex> guard(mutex);
      moved = movedDuring.count(static_cast<int>(calls.size())) != 0;
      calls.push_back(std::to_string(server) + ":" + operation);
      if (!outcomes.empty()) {
        outcome = outcomes.front();
        outcomes.pop_front();
      }
    }
    if (moved) std::thread(move).join();
    return outcome;
  }
  void answer(int server, const char* operation) {
    const Outcome outcome = next(server, operation);
    switch (outcome) {
      case Outcome::Ok:
        return;
      case Outcome::Transient:
        throw CORBA::TRANSIENT(0, CORBA::COMPLETED_NO);
      case Outcome::NoPermission:
        throw CORBA::NO_PERMISSION(0, CORBA::COMPLETED_NO);
      case Outcome::RecoverableAbuse:
      case Outcome::FatalAbuse:
        throw Abuse(outcome == Outcome::RecoverableAbuse ? 1 : 2);
    }
  }
  std::string take() {
    std::lock_guard<std::mutex> guard(mutex);
    std::string joined;
    for (const std::string& call : calls) joined += (joined.empty() ? "" : " ") + call;
    return joined;
  }
};

// Registers itself as a live object reference with one reference, which the
// test releases once every service over it has gone; the ORB then deletes it.
template <class Base>
class ScriptedStubBase : public Base {
 public:
  ScriptedStubBase(StubScript& script, int server) : m_script(script), m_server(server) {
    this->_PR_setobj(this);
    CORBA::Object::_duplicate(this);
  }

 protected:
  ~ScriptedStubBase() override { this->_PR_setobj(nullptr); }

  void answer(const char* operation) { m_script.answer(m_server, operation); }

 private:
  StubScript& m_script;
  int m_server;
};

class ScriptedStore : public ScriptedStubBase<ZEP_ZEPi_InfoStoreEx4> {
 public:
  using ScriptedStubBase::ScriptedStubBase;
  // Answers its argument back, and fills both outs from the server's number.
  CORBA::Long queryEx3(CORBA::Long flags, CORBA::Long, const CORBA::WChar*, ZEP::ZEPi::InfoWireObjects3_out objects,
                       ZEP::ZEPi::InfoObjectWireIteratorEx3_out iterator) override {
    objects = new ZEP::ZEPi::InfoWireObjects3;  // stands in for what a real reply allocates
    iterator = ZEP::ZEPi::InfoObjectWireIteratorEx3::_nil();
    answer("queryEx3");
    objects->length(static_cast<CORBA::ULong>(flags));
    return flags;
  }
  void freeEx3(CORBA::Long) override { answer("freeEx3"); }
  void free() override { answer("free"); }
};

class ScriptedBatch : public ScriptedStubBase<ZEP_ZEPs_Batch> {
 public:
  using ScriptedStubBase::ScriptedStubBase;
  void free() override { answer("free"); }
};

// Judges TRANSIENT and a zep_abuse with code 1 recoverable, NO_PERMISSION
// and other abuses not.
class ScriptedStubHelper : public Zeplibhelper400::AbstractStubHelperEx {
 public:
  using MakeStub = std::function<CORBA::Object_ptr(int server)>;
  ScriptedStubHelper(StubScript& script, MakeStub make, bool stateful)
      : m_script(script), m_make(std::move(make)), m_stateful(stateful) {}

  CORBA::Object_ptr narrow(CORBA::Object_ptr service) override { return CORBA::Object::_duplicate(service); }
  void releaseStub(CORBA::Object_ptr&) override {}
  CORBA::Object_ptr getService(const String&, Zeplibhelper400::ServerSpec::Ptr&, const String&,
                               const String&) override {
    int server;
    {
      std::lock_guard<std::mutex> guard(m_script.mutex);
      server = m_script.servicesAsked++;
      const bool good = m_script.services.empty() || m_script.services.front();
      if (!m_script.services.empty()) m_script.services.pop_front();
      if (!good) throw CORBA::TRANSIENT(0, CORBA::COMPLETED_NO);
    }
    return CORBA::Object::_duplicate(m_make(server));
  }
  bool isRecoverable(const CORBA::SystemException& e) override {
    return CORBA::NO_PERMISSION::_downcast(&e) == nullptr;
  }
  bool isRecoverable(const ZEP_zep_abuse& e) override { return e.errCode == 1; }
  bool isStateful() override { return m_stateful; }

 private:
  StubScript& m_script;
  MakeStub m_make;
  bool m_stateful;
};

}  // namespace proxytest

#endif
