/*
 * Hands out references to one shared object under a single service name and answers the remaining
 * questions about the server with fixed values. The only changing state is killRequested_, guarded
 * by mutex_: killServer sets it and signals, and WaitForKill wakes up in its own thread. An
 * unknown name throws in the single lookups but gives a nil entry in newServices.
 */
#include "samplefactory.h"

#include <cwchar>

namespace ZepDemo {
namespace {

constexpr const wchar_t* kInfoStoreService = L"InfoStore";
constexpr CORBA::Short kUnknownService = 1;

// A null name counts as unknown, and the comparison is exact, so "infostore" does not match.
bool IsInfoStore(const CORBA::WChar* serviceName) {
  return serviceName && std::wcscmp(serviceName, kInfoStoreService) == 0;
}

ImplServ_YORVFactory::connection_failure UnknownService() {
  return ImplServ_YORVFactory::connection_failure(kUnknownService, ZEP::sev_error,
                                                  L"This server hosts only InfoStore");
}

}  // namespace

SampleFactory::SampleFactory(CORBA::Object_ptr infoStore)
    : infoStore_(CORBA::Object::_duplicate(infoStore)) {}

void SampleFactory::WaitForKill() {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate covers spurious wakeups and also a kill that came before the wait began, in
  // which case this returns at once.
  killed_.wait(lock, [this] { return killRequested_; });
}

CORBA::Object_ptr SampleFactory::newService(const CORBA::WChar* serviceName,
                                            const CORBA::WChar* /*userUri*/) {
  if (!IsInfoStore(serviceName)) throw UnknownService();
  // The caller releases the reference it receives; without the duplicate that would use up the one
  // infoStore_ holds.
  return CORBA::Object::_duplicate(infoStore_);
}

// The caller frees the returned string, so a literal must be copied first.
CORBA::WChar* SampleFactory::versionInfo() { return CORBA::wstring_dup(L"ZEP sample server 4.0"); }

CORBA::WChar* SampleFactory::getVersion() { return CORBA::wstring_dup(L"4.0.0"); }

CORBA::WChar* SampleFactory::startTime() { return CORBA::wstring_dup(L""); }

CORBA::Float SampleFactory::getZEPSchema() { return 4.0f; }

CORBA::Boolean SampleFactory::isServerReady() { return true; }

CORBA::Boolean SampleFactory::isServerShutdownPending() {
  std::lock_guard<std::mutex> lock(mutex_);
  return killRequested_;
}

CORBA::Object_ptr SampleFactory::newBrowser(const CORBA::WChar*, const CORBA::WChar*) {
  throw UnknownService();
}

void SampleFactory::killServer(CORBA::UShort /*how*/) {
  // A repeated kill finds the flag already set and changes nothing.
  std::lock_guard<std::mutex> lock(mutex_);
  killRequested_ = true;
  killed_.notify_all();
}

CORBA::Boolean SampleFactory::isShareable() { return true; }

CORBA::Boolean SampleFactory::isTerminateOnIdle() { return false; }

CORBA::Long SampleFactory::maxConnects() { return 10; }

CORBA::Long SampleFactory::currentConnects() { return 0; }

ZEP_SeqNames* SampleFactory::getServices() {
  // The _var frees the sequence if filling it throws; _retn then passes ownership to the caller.
  ZEP_SeqNames_var names = new ZEP_SeqNames;
  names->length(1);
  names[0] = kInfoStoreService;
  return names._retn();
}

CORBA::Float SampleFactory::getServiceSchema(const CORBA::WChar* serviceName) {
  if (!IsInfoStore(serviceName)) throw UnknownService();
  return 4.0f;
}

// One reference per name, nil for a service this server does not host.
ImplServ_YORVFactory::SeqObjects* SampleFactory::newServices(const ZEP_SeqNames& serviceNames,
                                                             const ZEP_SeqNames& /*userUris*/) {
  // Entries match the request by index: "InfoStore" followed by an unknown name gives a reference,
  // then nil.
  ImplServ_YORVFactory::SeqObjects_var objects = new ImplServ_YORVFactory::SeqObjects;
  objects->length(serviceNames.length());
  for (CORBA::ULong i = 0; i < serviceNames.length(); ++i)
    objects[i] = IsInfoStore(serviceNames[i]) ? CORBA::Object::_duplicate(infoStore_)
                                              : CORBA::Object::_nil();
  return objects._retn();
}

}  // namespace ZepDemo
