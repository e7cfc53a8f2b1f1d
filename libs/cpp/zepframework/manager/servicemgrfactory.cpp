/*
 * Keeps one manager for the whole process, alive while a use count is above zero. The first
 * successful init builds and starts it under the factory lock; while the count is positive,
 * further ones only raise it, without the lock. The release that takes the count from 1 to 0
 * removes the manager from the static pointer and drops its reference. getServiceMgr hands out
 * references of the callers' own, and a null pointer while no manager is stored.
 */
#include <zepframework/servicemgrfactory.h>

#include <new>
#include <utility>

#include <zepframework/rawcmsdirectory.h>
#include <zepframework/rawsocketdirectory.h>

#include "frameworkassert.h"
#include "servicemgr.h"

namespace Zeplibhelper400 {

IServiceMgr* ServiceMgrFactory::s_svcMgr = nullptr;
std::atomic<int32_t> ServiceMgrFactory::s_initCount{0};
Dunlib400::CS_Wrapper ServiceMgrFactory::s_factoryLock;
ServiceMgr* (*ServiceMgrFactory::s_makeManager)() = [] { return new ServiceMgr; };

namespace {

void ReportOutOfMemory() { ZEP_FRAMEWORK_ASSERT("ServiceMgrFactory", u"false", u"Out of memory"); }

}  // namespace

bool ServiceMgrFactory::countUpWhileInUse() {
  int32_t count = s_initCount.load();
  // Only a positive count is raised, so this path cannot bring back a manager whose last user has
  // left. A failed exchange reloads count, and the loop tests it again.
  while (count > 0) {
    if (s_initCount.compare_exchange_weak(count, count + 1)) return true;
  }
  return false;
}

IServiceMgr* ServiceMgrFactory::startManager() {
  Dunlib400::CSmartRefCountPtr<ServiceMgr> manager;
  try {
    manager.reset(s_makeManager());
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
    return nullptr;
  }
  if (!manager->init()) return nullptr;
  Dunlib400::CSmartRefCountPtr<IDirectory> bootstrap;
  Dunlib400::CSmartRefCountPtr<IDirectory> central;
  try {
    bootstrap.reset(new RawSocketDirectory);
    central.reset(new RawCMSDirectory);
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
    return nullptr;
  }
  manager->setBootstrapDirectory(bootstrap);
  manager->setDirectory(central);
  // Until here each early return lets the smart pointer release the half-started manager; detach
  // passes the reference on to the static pointer.
  return manager.detach();
}

void ServiceMgrFactory::init() { countOneUser(); }

bool ServiceMgrFactory::countOneUser() {
  if (countUpWhileInUse()) return true;
  Dunlib400::CS_Lock factory(s_factoryLock);
  // Asked again, since another thread may have started the manager while this one waited for the
  // lock; a second start would overwrite the first.
  if (countUpWhileInUse()) return true;
  IServiceMgr* manager = startManager();
  if (!manager) return false;
  s_svcMgr = manager;
  // Stored after the pointer: a positive count lets other threads skip the lock, so the manager
  // must be in place by then.
  s_initCount.store(1);
  return true;
}

void ServiceMgrFactory::release() {
  // The last reference goes after the factory lock: the manager's end may
  // wait for threads that ask the factory for it.
  Dunlib400::CSmartRefCountPtr<IServiceMgr> dropped;
  Dunlib400::CS_Lock factory(s_factoryLock);
  if (!s_svcMgr) {
    ZEP_FRAMEWORK_ASSERT("ServiceMgrFactory", u"(s_svcMgr != NULL)", u"s_svcMgr shouldn't be null when release");
  }
  int32_t count = s_initCount.load();
  while (count > 0 && !s_initCount.compare_exchange_weak(count, count - 1)) {
  }
  // count is the value before the decrement: 1 means the last user left, while 0 means nothing was
  // counted down and the pointer stays.
  if (count == 1) dropped.reset(std::exchange(s_svcMgr, nullptr));
}

void ServiceMgrFactory::reset() {
  Dunlib400::CS_Lock factory(s_factoryLock);
  s_svcMgr = nullptr;
}

Dunlib400::CSmartRefCountPtr<IServiceMgr> ServiceMgrFactory::getServiceMgr() {
  Dunlib400::CS_Lock factory(s_factoryLock);
  if (!s_svcMgr) {
    ZEP_FRAMEWORK_ASSERT("ServiceMgrFactory", u"s_svcMgr!= NULL",
                         u"ServiceMgrFactory::Init must be called before use getServiceMgr()");
    return {};
  }
  return Dunlib400::CSmartRefCountPtr<IServiceMgr>(s_svcMgr, Dunlib400::AddRef);
}

}  // namespace Zeplibhelper400
