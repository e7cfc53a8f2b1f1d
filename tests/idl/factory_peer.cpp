// The far side of the server-factory, pinger and batch tests: BOA objects
// that print their IORs one a line (factory, failing factory, Ex factory,
// pinger, batch) and then a line for each request that has no reply to show
// it arrived (the oneway pings, killServer). Ends when its standard input
// closes or after a bounded time.
//
// factory        answers each operation with a value of its own (the text
//                operations their own name); newService and newServices
//                hand out the pinger for "Pinger" and nil otherwise.
// failing        raises connection_failure from every operation: errNum the
//                operation's position in the IDL, severity 7 (no enumerator),
//                reason the operation's name.
// ex             the factory, plus the two Ex operations.
// pinger         prints "Ping <id>" and "PingEx <count> <ids...>".
// batch          Process answers a CallFailure chunk per request (CallType
//                the request's tag, Index its position, Reason 100 + index),
//                then a chunk of tag 14, which no case of BatchOutChunk has,
//                then an AdmLoadCacheBool chunk.

#include <chrono>
#include <cwchar>
#include <iostream>
#include <mutex>
#include <string>

#include <implservnames.h>
#include <pingernames.h>
#include <zepsnames.h>

#include <testsupport/childprocess.h>

#include "support/baretag.h"
#include "support/testorb.h"

namespace {

constexpr std::chrono::seconds kLifetime{100};

std::mutex g_outputMutex;

void PrintLine(const std::string& line) {
  std::lock_guard<std::mutex> lock(g_outputMutex);
  std::cout << line << std::endl;
}

std::string Narrow(const CORBA::WChar* text) { return std::string(text, text + std::wcslen(text)); }

class Factory : public virtual ImplServ_YORVFactory_skel {
 public:
  Factory(bool failing, CORBA::Object_ptr pinger)
      : failing_(failing), pinger_(CORBA::Object::_duplicate(pinger)) {}

  CORBA::Object_ptr newService(const CORBA::WChar* name, const CORBA::WChar* uri) override {
    Check(1, L"newService");
    return ServiceFor(name);
  }
  CORBA::WChar* versionInfo() override { return Text(2, L"versionInfo"); }
  CORBA::WChar* getVersion() override { return Text(3, L"getVersion"); }
  CORBA::WChar* startTime() override { return Text(4, L"startTime"); }
  CORBA::Float getZEPSchema() override { return Check(5, L"getZEPSchema"), 4.5f; }
  CORBA::Boolean isServerReady() override { return Check(6, L"isServerReady"), true; }
  CORBA::Boolean isServerShutdownPending() override {
    return Check(7, L"isServerShutdownPending"), false;
  }
  CORBA::Object_ptr newBrowser(const CORBA::WChar* name, const CORBA::WChar* uri) override {
    Check(8, L"newBrowser");
    return _this();
  }
  void killServer(CORBA::UShort how) override {
    Check(9, L"killServer");
    PrintLine("killServer " + std::to_string(how));
  }
  CORBA::Boolean isShareable() override { return Check(10, L"isShareable"), true; }
  CORBA::Boolean isTerminateOnIdle() override { return Check(11, L"isTerminateOnIdle"), false; }
  CORBA::Long maxConnects() override { return Check(12, L"maxConnects"), 120; }
  CORBA::Long currentConnects() override { return Check(13, L"currentConnects"), 7; }
  ZEP_SeqNames* getServices() override {
    Check(14, L"getServices");
    ZEP_SeqNames_var names = new ZEP_SeqNames;
    names->length(2);
    names[0] = L"InfoStore";
    names[1] = L"Pinger";
    return names._retn();
  }
  CORBA::Float getServiceSchema(const CORBA::WChar* name) override {
    Check(15, L"getServiceSchema");
    return static_cast<CORBA::Float>(std::wcslen(name)) + 0.25f;
  }
  ImplServ_YORVFactory::SeqObjects* newServices(const ZEP_SeqNames& names,
                                                const ZEP_SeqNames& uris) override {
    Check(16, L"newServices");
    ImplServ_YORVFactory::SeqObjects_var objects = new ImplServ_YORVFactory::SeqObjects;
    objects->length(names.length());
    for (CORBA::ULong i = 0; i < names.length(); ++i) objects[i] = ServiceFor(names[i]);
    return objects._retn();
  }

 protected:
  CORBA::Object_ptr ServiceFor(const CORBA::WChar* name) {
    return std::wcscmp(name, L"Pinger") == 0 ? CORBA::Object::_duplicate(pinger_)
                                             : CORBA::Object::_nil();
  }

 private:
  void Check(CORBA::Short position, const CORBA::WChar* operation) {
    if (failing_)
      throw ImplServ_YORVFactory::connection_failure(position, static_cast<ZEP::severity>(7),
                                                     operation);
  }
  CORBA::WChar* Text(CORBA::Short position, const CORBA::WChar* operation) {
    Check(position, operation);
    return CORBA::wstring_dup(operation);
  }

  bool failing_;
  CORBA::Object_var pinger_;
};

class ExFactory : public virtual Factory, public virtual ImplServ_YORVFactoryEx_skel {
 public:
  explicit ExFactory(CORBA::Object_ptr pinger) : Factory(false, pinger) {}

  // The reply text names what arrived: "<service>|<uri>|<request text>".
  CORBA::Object_ptr newServiceEx(const CORBA::WChar* name, const CORBA::WChar* uri,
                                 const char* request, CORBA::String_out reply) override {
    reply = CORBA::string_dup((Narrow(name) + "|" + Narrow(uri) + "|" + request).c_str());
    return ServiceFor(name);
  }
  ImplServ_YORVFactory::SeqObjects* newServicesEx(const ZEP_SeqNames& names,
                                                  const ZEP_SeqNames& uris,
                                                  const ZEP_SeqNames& extras,
                                                  ZEP_SeqAnsiStrings_out replies) override {
    ImplServ_YORVFactory::SeqObjects_var objects = new ImplServ_YORVFactory::SeqObjects;
    ZEP_SeqAnsiStrings_var texts = new ZEP_SeqAnsiStrings;
    objects->length(names.length());
    texts->length(names.length());
    for (CORBA::ULong i = 0; i < names.length(); ++i) {
      objects[i] = ServiceFor(names[i]);
      texts[i] = (Narrow(names[i]) + "|" + Narrow(uris[i]) + "|" + Narrow(extras[i])).c_str();
    }
    replies = texts._retn();
    return objects._retn();
  }
};

class PingRecorder : public _sk_PingerEx {
 public:
  void Ping(CORBA::Long id) override { PrintLine("Ping " + std::to_string(id)); }
  void PingEx(const SeqSessionIds& ids) override {
    std::string line = "PingEx " + std::to_string(ids.length());
    for (CORBA::ULong i = 0; i < ids.length(); ++i) line += " " + Narrow(ids[i]);
    PrintLine(line);
  }
};

class BatchEcho : public ZEP_ZEPs_Batch_skel {
 public:
  void Process(const ZEP_ZEPs_Batch::BatchInStream& requests,
               ZEP_ZEPs_Batch::BatchOutStream_out replies) override {
    ZEP_ZEPs_Batch::BatchOutStream_var out = new ZEP_ZEPs_Batch::BatchOutStream;
    out->length(requests.length() + 2);
    for (CORBA::ULong i = 0; i < requests.length(); ++i) {
      ZEP_ZEPs_Batch::CallFailureOutStruct failure;
      failure.CallType = requests[i]._d();
      failure.Index = i;
      failure.Reason = 100 + i;
      out[i].CallFailure(failure);
    }
    out[requests.length()] = ZepTest::FromBareTag<ZEP_ZEPs_Batch::BatchOutChunk>(14);
    ZEP_ZEPs_Batch::AdmLoadCacheBoolOutStruct bools;
    bools.AggregateParentObject = true;
    bools.AggregateParentGroup = false;
    bools.Right = true;
    out[requests.length() + 1].AdmLoadCacheBool(bools);
    replies = out._retn();
  }
  void free() override {}
};

void PrintIor(CORBA::ORB_ptr orb, CORBA::Object_ptr object) {
  CORBA::String_var ior = orb->object_to_string(object);
  PrintLine(ior.in());
}

}  // namespace

int main() {
  CORBA::ORB_var orb = ZepTest::InitTestOrb();
  int argc = 0;
  CORBA::BOA_var boa = orb->BOA_init(argc, nullptr, "omniORB4_BOA");
  {
    auto* pinger = new PingRecorder;
    pinger->_obj_is_ready(boa);
    CORBA::Object_var pingerRef = pinger->_this();
    auto* factory = new Factory(false, pingerRef);
    auto* failing = new Factory(true, pingerRef);
    auto* ex = new ExFactory(pingerRef);
    auto* batch = new BatchEcho;
    for (omniOrbBoaServant* servant :
         std::initializer_list<omniOrbBoaServant*>{factory, failing, ex, batch})
      servant->_obj_is_ready(boa);
    boa->impl_is_ready(nullptr, true);

    CORBA::Object_var refs[] = {factory->ImplServ_YORVFactory_skel::_this(),
                                failing->ImplServ_YORVFactory_skel::_this(),
                                ex->ImplServ_YORVFactoryEx_skel::_this(), pingerRef,
                                batch->_this()};
    for (CORBA::Object_var& ref : refs) PrintIor(orb, ref);
    ZepTest::WaitForStdinClosed(kLifetime);
  }
  boa->destroy();
  orb->destroy();
  return 0;
}
