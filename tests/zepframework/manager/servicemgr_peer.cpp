// A second process for the service manager's tests: three server factories
// on the root POA, their IORs printed in this order, one a line:
//
// plain       a YORVFactory; lists "InfoStore" and "ZEPAdministrator", and
//             hands out an administrator whose getServices lists "InfoStoreAdmin".
// ex          a YORVFactoryEx; lists both too, but its administrator is nil.
//             newServiceEx answers a reply bag with SI_SERVICE_ID
//             "issued-by-peer" to an empty request text, and one with
//             SI_NAME only to any other.
// forbidding  a YORVFactory that lists "InfoStore" only and raises
//             NO_PERMISSION from newService.
//
// Every call prints "<factory> <operation> [<service> uri=<uri>[ request=<text>]]"
// first. "InfoStore" is the factory's own reference.

#include <cwchar>
#include <iostream>
#include <mutex>
#include <string>

#include <dunlib/szepstring.h>
#include <implservnames.h>
#include <zepanames.h>
#include <zeplibhelper/wireob.h>

#include "support/poapeer.h"

namespace {

// Client calls reach servants built from one factory template, which write a line for the test to
// read and then resolve the service name in a shared lookup: the factory itself, a stored
// administrator reference, or connection_failure for other names. The Ex variant adds a request
// and reply bag to the same lookup. main activates the administrator first, because the first
// factory is constructed with its reference. Calls may arrive on several ORB threads, so output
// passes through one mutex.
enum class Admin { Real, Nil, None };

constexpr int32_t SI_NAME = 3;
constexpr int32_t SI_SERVICE_ID = 2903;

std::mutex g_outputMutex;

std::string Narrow(const CORBA::WChar* text) {
  std::string narrow;
  Dunlib400::SZEPString::FromWire(text).copyTo(narrow);
  return narrow;
}

void PrintLine(const std::string& line) {
  std::lock_guard<std::mutex> lock(g_outputMutex);
  // endl also flushes: a reader on a pipe would otherwise wait for text still sitting in the
  // buffer.
  std::cout << line << std::endl;
}

// The caller owns the result. Until _retn() gives it up, the _var frees the sequence if filling it
// throws.
ZEP_SeqNames* Names(std::initializer_list<const wchar_t*> names) {
  ZEP_SeqNames_var list = new ZEP_SeqNames;
  // The length must be set before indexing, as operator[] does not grow a CORBA sequence.
  list->length(static_cast<CORBA::ULong>(names.size()));
  CORBA::ULong i = 0;
  for (const wchar_t* name : names) list[i++] = name;
  return list._retn();
}

class Administrator : public POA_ZEP::ZEPa::ZEPAdministrator {
 public:
  ZEP_SeqNames* getServices() override {
    PrintLine("admin getServices");
    return Names({L"InfoStoreAdmin"});
  }
  // The skeleton frees a returned string, so the literal has to be duplicated.
  CORBA::WChar* versionInfo() override { return CORBA::wstring_dup(L"peer administrator"); }
  CORBA::WChar* getVersion() override { return CORBA::wstring_dup(L"4.0.0"); }
  ZEP_ZEPa_SeqZEPServiceAdmin* getServicesAdmin() override { throw CORBA::NO_IMPLEMENT(); }
  ZEP_ZEPa_ZEPServiceAdmin_ptr getServiceAdmin(const CORBA::WChar*) override { throw CORBA::NO_IMPLEMENT(); }
  void free() override {}
};

// The operations both factory interfaces share.
template <class Skeleton>
class Factory : public Skeleton {
 public:
  // Keeps `name` as a bare pointer, so it must outlive the servant; main passes literals. The
  // reference is only borrowed from the caller, hence the duplicate; duplicating nil gives nil.
  Factory(const char* name, Admin admin, CORBA::Object_ptr administrator, bool forbidding)
      : name_(name), admin_(admin), administrator_(CORBA::Object::_duplicate(administrator)), forbidding_(forbidding) {}

  CORBA::Object_ptr newService(const CORBA::WChar* service, const CORBA::WChar* uri) override {
    // Printed ahead of the refusal, so a forbidden call still leaves its line, such as "forbidding
    // newService InfoStore uri=".
    PrintLine(Line("newService", service, uri));
    if (forbidding_) throw CORBA::NO_PERMISSION(0, CORBA::COMPLETED_NO);
    return Service(service);
  }
  ZEP_SeqNames* getServices() override {
    PrintLine(std::string(name_) + " getServices");
    // Real and Nil give the same list; they differ only in the reference passed to the
    // constructor. With Nil a client sees an administrator offered, asks for it and receives nil.
    return admin_ == Admin::None ? Names({L"InfoStore"}) : Names({L"InfoStore", L"ZEPAdministrator"});
  }
  // The test calls this to mark the end of a batch and reads up to "<factory> versionInfo", so the
  // text must match on both sides. The getters below print nothing and add no lines to a batch.
  CORBA::WChar* versionInfo() override {
    PrintLine(std::string(name_) + " versionInfo");
    return CORBA::wstring_dup(L"service manager peer");
  }
  CORBA::WChar* getVersion() override { return CORBA::wstring_dup(L"4.0.0"); }
  CORBA::WChar* startTime() override { return CORBA::wstring_dup(L""); }
  CORBA::Float getZEPSchema() override { return 4.0f; }
  CORBA::Boolean isServerReady() override { return true; }
  CORBA::Boolean isServerShutdownPending() override { return false; }
  CORBA::Object_ptr newBrowser(const CORBA::WChar*, const CORBA::WChar*) override { throw CORBA::NO_IMPLEMENT(); }
  void killServer(CORBA::UShort) override {}
  CORBA::Boolean isShareable() override { return true; }
  CORBA::Boolean isTerminateOnIdle() override { return false; }
  CORBA::Long maxConnects() override { return 10; }
  CORBA::Long currentConnects() override { return 0; }
  CORBA::Float getServiceSchema(const CORBA::WChar*) override { return 4.0f; }
  ImplServ_YORVFactory::SeqObjects* newServices(const ZEP_SeqNames&, const ZEP_SeqNames&) override {
    throw CORBA::NO_IMPLEMENT();
  }

 protected:
  std::string Line(const char* operation, const CORBA::WChar* service, const CORBA::WChar* uri) const {
    return std::string(name_) + " " + operation + " " + Narrow(service) + " uri=" + Narrow(uri);
  }
  // Returns a reference the caller must release. Names match case-sensitively, so "infostore" ends
  // in the exception.
  CORBA::Object_ptr Service(const CORBA::WChar* service) {
    if (std::wcscmp(service, L"ZEPAdministrator") == 0) return CORBA::Object::_duplicate(administrator_);
    // _this() comes from a base that depends on the template parameter, so it is found only
    // through this->.
    if (std::wcscmp(service, L"InfoStore") == 0) return this->_this();
    throw ImplServ_YORVFactory::connection_failure(1, ZEP::sev_error, L"This peer hosts no such service");
  }

 private:
  const char* name_;
  Admin admin_;
  CORBA::Object_var administrator_;
  bool forbidding_;
};

class ExFactory : public Factory<POA_ImplServ::YORVFactoryEx> {
 public:
  using Factory::Factory;

  // A request carrying "svc.7" gets a reply without an id, and the test expects the client to keep
  // "svc.7"; an empty request makes it take "issued-by-peer".
  CORBA::Object_ptr newServiceEx(const CORBA::WChar* service, const CORBA::WChar* uri, const char* request,
                                 CORBA::String_out reply) override {
    PrintLine(Line("newServiceEx", service, uri) + " request=" + request);
    Dunlib400::CSmartRefCountPtr<Zeplibhelper400::CWireObject> bag(new Zeplibhelper400::CWireObject());
    if (*request)
      bag->SetPropString(SI_NAME, Dunlib400::SWCharString(u"no id"), 0);
    else
      bag->SetPropString(SI_SERVICE_ID, Dunlib400::SWCharString(u"issued-by-peer"), 0);
    // The ORB frees the out string, so it gets its own copy of the bag's text.
    reply = CORBA::string_dup(bag->MakeURLA(0, 0).c_str());
    return Service(service);
  }
  ImplServ_YORVFactory::SeqObjects* newServicesEx(const ZEP_SeqNames&, const ZEP_SeqNames&, const ZEP_SeqNames&,
                                                  ZEP_SeqAnsiStrings_out) override {
    throw CORBA::NO_IMPLEMENT();
  }
};

}  // namespace

int main() {
  // newServiceEx builds property bags while the peer serves, so the map is set up before serving
  // and torn down after it.
  Zeplibhelper400::CWireObject::InitializeStaticPropertyMap();
  const int result = ZepTest::ServePoaObjects([](CORBA::ORB_ptr, PortableServer::POA_ptr poa) {
    CORBA::Object_var administrator = ZepTest::Activate(poa, new Administrator);
    CORBA::Object_var none = CORBA::Object::_nil();
    // The order is a contract: the test picks IORs by position, 0 plain, 1 ex, 2 forbidding.
    std::vector<CORBA::Object_var> objects;
    objects.emplace_back(
        ZepTest::Activate(poa, new Factory<POA_ImplServ::YORVFactory>("plain", Admin::Real, administrator, false)));
    objects.emplace_back(ZepTest::Activate(poa, new ExFactory("ex", Admin::Nil, none, false)));
    objects.emplace_back(
        ZepTest::Activate(poa, new Factory<POA_ImplServ::YORVFactory>("forbidding", Admin::None, none, true)));
    return objects;
  });
  Zeplibhelper400::CWireObject::TerminateStaticPropertyMap();
  return result;
}
