// The server side of the configurable factory's process tests: a
// one-parameter factory (RowsFactory) in a process of its own, with or
// without a hosting server whose stop wakes the main thread, which then
// stops the factory and the ORB outside any upcall.
//
//   yorvsimplefactory2_peer server|noserver [<CMS factory IOR> [<n>]]
//
// Given a CMS, it registers a listener with the CMS's InfoStore for its own
// name; each message pushed goes to triggerStateChangeNotifications and a
// non-empty response back by commit. Given n, once it has committed its
// n-th response it publishes itself disabled, which leaves with the next
// response.
//
// Standard output: "started <IOR>"; per message "message response, rows
// <n>", "message no response, rows <n>" or "message state error <e>" (n the
// rows the factory applied); "published disabled"; "server stop",
// "stopped". It stops when its standard input closes.

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include <dunlib/logger.h>
#include <testsupport/childprocess.h>
#include <testsupport/environment.h>

#include <implservnames.h>
#include <zepinames.h>

#include "support/rowsfactory.h"
#include "support/testorb.h"

namespace {

std::mutex g_mutex;
std::condition_variable g_wake;
bool g_stopRequested = false;

void Wake() {
  std::lock_guard<std::mutex> held(g_mutex);
  g_stopRequested = true;
  g_wake.notify_all();
}

class PeerServer : public Dunlib400::SIServer {
 public:
  void stop() override {
    std::cout << "server stop" << std::endl;
    Wake();
  }
};

class StateChangeListener : public ZEP_ZEPi_InfoCollectionListener_skel {
 public:
  StateChangeListener(ZepTest::RowsFactory& factory, ZEP_ZEPi_InfoStore_ptr store, int disableAfter)
      : factory_(factory), store_(ZEP_ZEPi_InfoStore::_duplicate(store)), disableAfter_(disableAfter) {}

  void push(CORBA::Long, const ZEP_ZEPi_InfoWireObjects& objects) override {
    using Zeplibhelper400::CWireObject;
    using Zeplibhelper400::YORVSimpleFactory2;
    for (CORBA::ULong i = 0; i < objects.length(); ++i) {
      auto message = YORVSimpleFactory2::WireObjectPtr(
          new CWireObject(objects[i].propBag, Zeplibhelper400::TypeHolder::URL_VERSION_2));
      YORVSimpleFactory2::WireObjectPtr response;
      try {
        response = factory_.triggerStateChangeNotifications(message.get());
      } catch (Zeplibhelper400::SIStateError error) {
        std::cout << "message state error " << static_cast<int>(error) << std::endl;
        continue;
      }
      const bool answered = response && response->GetCount() > 0;
      if (answered) Commit(objects[i], *response);
      std::cout << "message " << (answered ? "response" : "no response") << ", rows " << factory_.rows() << std::endl;
      if (answered && ++responses_ == disableAfter_) {
        factory_.publishServerEnabledStatus(false);
        std::cout << "published disabled" << std::endl;
      }
    }
  }
  void free() override {}

 private:
  void Commit(const ZEP_ZEPi_info_wire_ob& message, const Zeplibhelper400::CWireObject& response) {
    ZEP_ZEPi_InfoWireObjects answer;
    answer.length(1);
    answer[0] = message;
    response.Get(answer[0].propBag, Zeplibhelper400::CWireObject::ePropNone, false);
    ZEP_ZEPi_InfoWireObjects_var committed;
    store_->commit(0, answer, committed.out());
  }

  ZepTest::RowsFactory& factory_;
  ZEP_ZEPi_InfoStore_var store_;
  const int disableAfter_;
  std::atomic<int> responses_{0};
};

// The CMS's InfoStore, from its factory.
ZEP_ZEPi_InfoStore_ptr CmsStore(CORBA::ORB_ptr orb, const char* factoryIor) {
  CORBA::Object_var object = orb->string_to_object(factoryIor);
  ImplServ_YORVFactory_var factory = ImplServ_YORVFactory::_narrow(object);
  CORBA::Object_var store = factory->newService(L"InfoStore",
                                                L"");
  return ZEP_ZEPi_InfoStore::_narrow(store);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  ZepTest::SetEnvironmentVariable("ZEP_TRACE", "0");
  Dunlib400::SLogger::Initialize(Dunlib400::SIArray<Dunlib400::SAnsiString>());
  const bool withServer = std::string(argv[1]) == "server";
  CORBA::ORB_var orb = ZepTest::InitTestOrb();
  int boaArgc = 0;
  CORBA::BOA_var boa = orb->BOA_init(boaArgc, nullptr, "omniORB4_BOA");
  boa->impl_is_ready(nullptr, true);
  Dunlib400::CSmartRefCountPtr<Dunlib400::SIServer> server;
  if (withServer) server = Dunlib400::MakeRefCounted<PeerServer>();
  auto* factory = new ZepTest::RowsFactory(orb, u"zep.Rows", u"RowsKind", u"", u"zep", u"127.0.0.1", u"", u"", u"",
                                           u"", false, server, Dunlib400::CParamLineArgs(argc, argv));
  factory->_obj_is_ready(boa);
  CORBA::Object_var self = factory->_this();
  CORBA::String_var ior = orb->object_to_string(self);
  StateChangeListener* listener = nullptr;
  if (argc > 2) {
    ZEP_ZEPi_InfoStore_var store = CmsStore(orb, argv[2]);
    listener = new StateChangeListener(*factory, store, argc > 3 ? std::atoi(argv[3]) : 0);
    listener->_obj_is_ready(boa);
    ZEP_ZEPi_InfoCollectionListener_var listenerRef = listener->_this();
    store->register_query(0, L"zep.Rows", 0, listenerRef);
  }
  std::cout << "started " << ior.in() << std::endl;
  std::thread watcher([] {
    ZepTest::WaitForStdinClosed(std::chrono::seconds(60));
    Wake();
  });
  {
    std::unique_lock<std::mutex> held(g_mutex);
    g_wake.wait(held, [] { return g_stopRequested; });
  }
  factory->killServer(0);
  if (listener) listener->_dispose();
  boa->destroy();
  orb->destroy();
  std::cout << "stopped" << std::endl;
  watcher.join();
  return 0;
}
