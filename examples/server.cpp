// The smallest server: a server factory bound in the name service that hosts
// one InfoStore. Each query answers one row naming this server
// (SI_SERVER_NAME). It prints "factory <IOR>" once it is up and stops when
// its standard input closes, or when a client calls killServer(0xFFFF) on
// its factory.
//
//   example_server <factory name> <kind> <name server host:port> <discovery port> [ORB options]

#include <condition_variable>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include <dunlib/logger.h>
#include <dunlib/paramlineargs.h>
#include <dunlib/registry.h>
#include <dunlib/siservercontroller.h>
#include <orb/obproperties.h>
#include <orb/orbinit.h>
#include <zepinames.h>
#include <zeplibhelper/corbainit.h>
#include <zeplibhelper/ociconfig.h>
#include <zeplibhelper/wireob.h>
#include <zeplibhelper/yorvsimplefactory.h>
#include <zeplibhelper/yorvsimplefactoryexception.h>

using Dunlib400::SWCharString;
using namespace Zeplibhelper400;

namespace {

[[noreturn]] void Refuse() { throw CORBA::NO_IMPLEMENT(); }

// Answers queryEx3 with one row; refuses what the example does not serve.
class OneRowStore : public virtual ZEP_ZEPi_InfoStoreEx4_skel {
 public:
  explicit OneRowStore(SWCharString server) : server_(std::move(server)) {}

  CORBA::Long queryEx3(CORBA::Long, CORBA::Long, const CORBA::WChar*, ZEP_ZEPi_InfoWireObjects3_out objects,
                       ZEP_ZEPi_InfoObjectWireIteratorEx3_out iterator) override {
    const Dunlib400::CSmartRefCountPtr<CWireObject> bag(new CWireObject(TypeHolder::UrlVersion(3)));
    bag->SetPropString(u"SI_SERVER_NAME", server_.c_str(), 0);
    ZEP_ZEPi_InfoWireObjects3_var rows = new ZEP_ZEPi_InfoWireObjects3;
    rows->length(1);
    rows[0].propBag = bag->MakeURLA().c_str();
    objects = rows._retn();
    iterator = ZEP_ZEPi_InfoObjectWireIteratorEx3::_nil();
    return 1;
  }
  void free() override {}
  void freeEx3(CORBA::Long) override {}
  CORBA::Long query(CORBA::Long, const CORBA::WChar*, ZEP_ZEPi_InfoWireObjects_out) override { Refuse(); }
  CORBA::Long register_query(CORBA::Long, const CORBA::WChar*, CORBA::Long,
                             ZEP_ZEPi_InfoCollectionListener_ptr) override { Refuse(); }
  void unregister_query(CORBA::Long) override { Refuse(); }
  CORBA::Long commit(CORBA::Long, const ZEP_ZEPi_InfoWireObjects&, ZEP_ZEPi_InfoWireObjects_out) override { Refuse(); }
  CORBA::Long prepare_commit(CORBA::Long, ZEP_ZEPi_InfoWireObjectIDs_out) override { Refuse(); }
  CORBA::Long queryEx(CORBA::Long, const CORBA::WChar*, ZEP_ZEPi_InfoWireObjects_out,
                      ZEP_ZEPi_InfoObjectWireIterator_out) override { Refuse(); }
  CORBA::Long prepare_commitEx2(CORBA::Long, ZEP_ZEPi_InfoWireObjectIDExs_out) override { Refuse(); }
  void getUIDs(CORBA::Long, ZEP_ZEPi_UIDs_out) override { Refuse(); }
  CORBA::Long commitEx3(CORBA::Long, CORBA::Long, const ZEP_ZEPi_InfoWireObjects3&,
                        ZEP_ZEPi_InfoWireObjects3_out) override { Refuse(); }
  CORBA::Long prepare_commitEx3(CORBA::Long, CORBA::Long, ZEP_ZEPi_InfoWireObjectIDExs_out) override { Refuse(); }
  void getUIDsEx3(CORBA::Long, CORBA::Long, ZEP_ZEPi_UIDs_out) override { Refuse(); }
  void batchQuery(CORBA::Long, const ZEP_ZEPi_QueryStringBatch3&, ZEP_ZEPi_InfoWireObjectsBatch3_out,
                  ZEP_ZEPi_InfoObjectWireIteratorBatch3_out) override { Refuse(); }
  CORBA::Long commitEx4(CORBA::Long, CORBA::Long, const ZEP_ZEPi_InfoWireObjects3&, ZEP_ZEPi_InfoWireObjects3_out,
                        ZEP_SeqAny_out, ZEP_SeqAny_out) override { Refuse(); }

 private:
  const SWCharString server_;
};

// The factory: hands out the InfoStore under the name "InfoStore".
class StoreFactory : public YORVSimpleFactory {
 public:
  StoreFactory(CORBA::ORB_ptr orb, const SWCharString& name, const SWCharString& kind, const SWCharString& nameServer,
               const SWCharString& port, CORBA::Object_ptr store)
      : YORVSimpleFactory(orb, name, kind, nameServer, u"examples", u"127.0.0.1", u"", port, u"", u"", true),
        store_(CORBA::Object::_duplicate(store)) {}

  CORBA::Object_ptr newService(const CORBA::WChar* service, const CORBA::WChar*) override {
    if (std::wstring(service) != kService) NotImplemented(CWC_YORVSF_newService);
    return CORBA::Object::_duplicate(store_);
  }
  ZEP_SeqNames* getServices() override {
    ZEP_SeqNames_var names = new ZEP_SeqNames;
    names->length(1);
    names[0] = kService;
    return names._retn();
  }
  ImplServ_YORVFactory::SeqObjects* newServices(const ZEP_SeqNames& services, const ZEP_SeqNames&) override {
    ImplServ_YORVFactory::SeqObjects_var objects = new ImplServ_YORVFactory::SeqObjects;
    objects->length(services.length());
    for (CORBA::ULong i = 0; i < services.length(); ++i)
      objects[i] = std::wstring(services[i]) == kService ? CORBA::Object::_duplicate(store_) : CORBA::Object::_nil();
    return objects._retn();
  }

 private:
  static constexpr const wchar_t* kService = L"InfoStore";
  CORBA::Object_var store_;
};

// The process's server: its stop (killServer(0xFFFF), or the end of the
// input) wakes the main thread, which stops the factory and the ORB.
class ExampleServer : public Dunlib400::SIServer {
 public:
  void stop() override {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    woken_.notify_all();
  }
  void WaitForStop() {
    std::unique_lock<std::mutex> lock(mutex_);
    woken_.wait(lock, [this] { return stopped_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
  bool stopped_ = false;
};

SWCharString Wide(const char* text) {
  SWCharString wide;
  wide.copyFrom(text);
  return wide;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << "usage: example_server <factory name> <kind> <name server host:port> <port> [ORB options]\n";
    return 2;
  }
  const SWCharString name = Wide(argv[1]), kind = Wide(argv[2]), nameServer = Wide(argv[3]), port = Wide(argv[4]);
  Dunlib400::SLogger::Initialize({});
  // The start-up stages around ORB_init and BOA_init, with the KVR settings.
  const Dunlib400::CParamLineArgs args(argc, argv);
  const Dunlib400::CompanyRegistry kvr(u"KVR");
  OBProperties::init();
  CORBA_Init::AddSocksProperty();
  OCI_Config::Initialize_BeforeORBInit(args, kvr, OCI_Config::ServerType_Server);
  CORBA::ORB_var orb = CORBA_ORB_init(argc, argv);
  OCI_Config::Initialize_BeforeBOAInit(args, kvr);
  CORBA::BOA_var boa = orb->BOA_init(argc, argv, "omniORB4_BOA");
  OCI_Config::Initialize_AfterORBBOAInit_Server(args, kvr, orb, boa);

  auto server = Dunlib400::MakeRefCounted<ExampleServer>();
  Dunlib400::SIServerController controller(server);
  auto* store = new OneRowStore(name);
  store->_obj_is_ready(boa);
  CORBA::Object_var storeRef = store->_this();
  auto* factory = new StoreFactory(orb, name, kind, nameServer, port, storeRef);
  factory->_obj_is_ready(boa);
  boa->impl_is_ready(nullptr, true);
  int status = 0;
  try {
    factory->startServer();  // binds the factory and opens its discovery listener
    CORBA::Object_var factoryRef = factory->_this();
    CORBA::String_var ior = orb->object_to_string(factoryRef);
    std::cout << "factory " << ior.in() << std::endl;
    std::thread([server] {  // the thread keeps the server alive
      for (std::string line; std::getline(std::cin, line);) {
      }
      server->stop();
    }).detach();
    server->WaitForStop();
  } catch (const YORVSimpleFactoryException& e) {
    std::string summary;
    e.summary().copyTo(summary);
    std::cerr << "example_server: " << summary << std::endl;
    status = 1;
  }
  factory->killServer(0);  // unbinds and disposes the factory
  store->_dispose();       // the ORB stops on this thread, never inside an upcall
  boa->destroy();
  orb->destroy();
  std::cout << "server: stopped" << std::endl;
  Dunlib400::SLogger::Terminate();
  return status;
}
