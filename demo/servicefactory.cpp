/*
 * Keeps a map from service names to object references and answers the remote factory calls from
 * it. A single mutex guards the map and the two flags, since calls can arrive on ORB threads while
 * the main thread waits or changes the hosting. The private helpers take that mutex themselves, so
 * a caller must not hold it when calling them. Shutdown has two halves: a kill request sets a flag
 * and wakes the waiter, and Stop does the actual teardown through the base class.
 */
#include "servicefactory.h"

namespace ZepDemo {
namespace {

constexpr CORBA::Short kUnknownService = 1;
constexpr CORBA::Short kRefused = 2;

}  // namespace

ServiceFactory::ServiceFactory(CORBA::ORB_ptr orb, std::wstring versionInfo, const Registration& registration)
    : YORVSimpleFactory2(orb, registration.name, registration.kind, registration.nameServer, registration.context,
                         registration.ipv4Interface, registration.ipv6Interface, registration.port, u"", u"", registration.registerFactory),
      versionInfo_(std::move(versionInfo)) {}

ServiceFactory::ServiceFactory(CORBA::ORB_ptr orb, std::wstring versionInfo)
    : ServiceFactory(orb, std::move(versionInfo), Registration()) {}

void ServiceFactory::SetService(const std::wstring& name, CORBA::Object_ptr service) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The map's _var releases the reference it held under this name and owns the duplicate, so the
  // caller keeps its own reference.
  services_[name] = CORBA::Object::_duplicate(service);
}

void ServiceFactory::SetRefusing(bool refusing) {
  std::lock_guard<std::mutex> lock(mutex_);
  refusing_ = refusing;
}

void ServiceFactory::CheckServing() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (refusing_) throw ImplServ_YORVFactory::connection_failure(kRefused, ZEP::sev_error, L"This server refuses service");
}

void ServiceFactory::RequestKill() {
  std::lock_guard<std::mutex> lock(mutex_);
  killRequested_ = true;
  killed_.notify_all();
}

// Calls the base class by name, because this class's killServer would treat code 0 as a mere
// request and stop nothing.
void ServiceFactory::Stop() { YORVSimpleFactory::killServer(0); }

void ServiceFactory::WaitForKill() {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate covers a request made before the wait began, and spurious wakeups. The flag is
  // not reset, so later waits return at once.
  killed_.wait(lock, [this] { return killRequested_; });
}

bool ServiceFactory::KillRequested() {
  std::lock_guard<std::mutex> lock(mutex_);
  return killRequested_;
}

CORBA::Object_ptr ServiceFactory::Service(const CORBA::WChar* serviceName) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A std::wstring key cannot be built from a null pointer, so null is looked up as an empty name.
  const auto found = services_.find(serviceName ? serviceName : L"");
  return found == services_.end() ? CORBA::Object::_nil() : CORBA::Object::_duplicate(found->second);
}

ImplServ_YORVFactory::connection_failure ServiceFactory::UnknownService() {
  std::wstring names;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The names come in map order: hosting B and A gives "This server hosts only A, B".
    for (const auto& [name, service] : services_) names += (names.empty() ? L"" : L", ") + name;
  }
  const std::wstring reason = L"This server hosts only " + names;
  return ImplServ_YORVFactory::connection_failure(kUnknownService, ZEP::sev_error, reason.c_str());
}

CORBA::Object_ptr ServiceFactory::newService(const CORBA::WChar* serviceName, const CORBA::WChar* /*userUri*/) {
  CheckServing();
  CORBA::Object_var service = Service(serviceName);
  // Service has released the mutex by now, which UnknownService needs to take again. A service
  // hosted as nil ends here as well.
  if (CORBA::is_nil(service)) throw UnknownService();
  return service._retn();
}

CORBA::WChar* ServiceFactory::versionInfo() { return CORBA::wstring_dup(versionInfo_.c_str()); }

CORBA::WChar* ServiceFactory::getVersion() { return CORBA::wstring_dup(L"4.0.0"); }

CORBA::Float ServiceFactory::getZEPSchema() { return 4.0f; }

CORBA::Boolean ServiceFactory::isServerShutdownPending() { return KillRequested(); }

CORBA::Object_ptr ServiceFactory::newBrowser(const CORBA::WChar*, const CORBA::WChar*) { throw UnknownService(); }

void ServiceFactory::killServer(CORBA::UShort how) {
  if (how == KILL_BY_SERVER)
    YORVSimpleFactory::killServer(how);
  else
    RequestKill();
}

CORBA::Boolean ServiceFactory::isShareable() { return true; }

CORBA::Boolean ServiceFactory::isTerminateOnIdle() { return false; }

CORBA::Long ServiceFactory::maxConnects() { return 10; }

CORBA::Long ServiceFactory::currentConnects() { return 0; }

ZEP_SeqNames* ServiceFactory::getServices() {
  // Must run before the lock below, because it locks the same non-recursive mutex.
  CheckServing();
  std::lock_guard<std::mutex> lock(mutex_);
  ZEP_SeqNames_var names = new ZEP_SeqNames;
  names->length(static_cast<CORBA::ULong>(services_.size()));
  CORBA::ULong index = 0;
  for (const auto& [name, service] : services_) names[index++] = name.c_str();
  return names._retn();
}

CORBA::Float ServiceFactory::getServiceSchema(const CORBA::WChar* serviceName) {
  CORBA::Object_var service = Service(serviceName);
  if (CORBA::is_nil(service)) throw UnknownService();
  return 4.0f;
}

// One reference per name, nil for a service this server does not host.
ImplServ_YORVFactory::SeqObjects* ServiceFactory::newServices(const ZEP_SeqNames& serviceNames,
                                                              const ZEP_SeqNames& /*userUris*/) {
  CheckServing();
  ImplServ_YORVFactory::SeqObjects_var objects = new ImplServ_YORVFactory::SeqObjects;
  objects->length(serviceNames.length());
  // Each element takes over the reference that Service returns, so nothing is released here.
  for (CORBA::ULong i = 0; i < serviceNames.length(); ++i) objects[i] = Service(serviceNames[i]);
  return objects._retn();
}

}  // namespace ZepDemo
