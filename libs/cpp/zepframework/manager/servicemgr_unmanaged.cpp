// ServiceMgr::getUnmanagedService: a plain stub from a matching server's
// factory, tried at most three times. A TRANSIENT or COMM_FAILURE is
// retried after the spec's records are rebuilt; CORBA::TIMEOUT is not (a
// server that accepts and never answers would cost three time-outs, and a
// timed-out request may already have made a service). The rebuild holds the
// write lock; the factory's probe and request run without it.

#include "servicemgr.h"

#include <optional>

#include <dunlib/jtcthread.h>
#include <dunlib/logger.h>
#include <zepframework/cmsserverhandler.h>
#include <zepframework/serverkinds.h>
#include <zeplibhelper/zepframeworkexception.h>

#include "frameworkassert.h"
#include "frameworkmessages.h"
#include "../lock/mrwlockhelper.h"
#include "outofmemory.h"
#include "../handlers/remoteserverobjects.h"

namespace Zeplibhelper400 {

namespace {

constexpr const char* kSource = "ServiceMgr";
constexpr int kRetries = 2;

using Guard = MRWLockHelper<ServiceMgr>;

[[noreturn]] void ThrowServiceDown(const Dunlib400::SWCharString& reason, const Dunlib400::SWCharString& serviceName,
                                   const ServerSpec& spec) {
  throw ZEPFrameworkException(ZEPFrameworkException::CMS_DOWN, reason.c_str(), detail::kMsgUnreachable,
                              serviceName.c_str(), spec.getName().c_str(), spec.getCMS().c_str());
}

// How a failure that is retried is traced; null for one that is not.
const char16_t* RetriedFailure(const CORBA::SystemException& e) {
  if (CORBA::TRANSIENT::_downcast(&e)) return u"transient failure";
  if (CORBA::COMM_FAILURE::_downcast(&e)) return u"communication failure";
  return nullptr;
}

void TraceMissingStub(const Dunlib400::SWCharString& serviceName, const ServerSpec& spec) {
  STRACE_SOURCE(kSource, 1, u"getUnmanagedService(): no factory, so no stub of service=%1 on server=%2", serviceName,
                spec.getName());
}

// The spec's own server alone: no other server of the kind may answer for it.
ServerSpec::Ptr OwnServerOnly(const ServerSpec& spec) {
  return detail::CallOrThrowOutOfMemory([&] {
    ServerSpec::Ptr own(new ServerSpec(spec.getName(), spec.getKind(), spec.getCMS(), spec.getCluster(), false,
                                       spec.getGroup(), spec.getGroupMode()));
    own->setCriteria(spec.getCriteria());
    return own;
  });
}

}  // namespace

void ServiceMgr::validateOwnServer(const ServerSpec::Ptr& spec, const String& userURI) {
  if (hasValidServer(spec)) return;
  const ServerSpec::Ptr own = OwnServerOnly(*spec);
  try {
    validateServer(own, userURI);
  } catch (const ZEPFrameworkException& e) {
    STRACE_SOURCE(kSource, 1, u"getUnmanagedService(): no valid record of server=%1 after a rebuild, reason=%2",
                  spec->getName(), e.details());
  }
}

ImplServ_YORVFactory_ptr ServiceMgr::rebuildAndResolve(const ServerSpec::Ptr& spec, const String& userURI) {
  const ServerSpec::Ptr copy =
      detail::CallOrThrowOutOfMemory([&] { return ServerSpec::Ptr(new ServerSpec(*spec)); });
  try {
    Guard held(this, Guard::WRITE);
    if (spec->getKind() == ServerKinds::CMS) {
      if (spec->getCluster() == CMSServerHandler::BOOTSTRAP_CLUSTER)
        m_controller->buildBootstrapCMSInfo(copy->getCMS());
      else
        m_controller->buildCMSServerInfo(copy, userURI);
    } else {
      invalidateServer(spec, userURI);
      validateServer(copy, userURI);
      // The lookup below takes the spec's own server; another valid server
      // answering for the copy leaves that server's record as it was.
      validateOwnServer(spec, userURI);
    }
  } catch (...) {
    invalidateServer(spec, userURI);
    throw;
  }
  return getYORVFactory(userURI, spec);
}

CORBA::Object_ptr ServiceMgr::getUnmanagedService(const String& serviceName, const ServerSpec::Ptr& spec,
                                                  const String& userURI) {
  Dunlib400::JTCAdoptCurrentThread adopted;
  STRACE_SOURCE(kSource, 1, u"getUnmanagedService(): service=%1, server=%2", serviceName, spec->getName());
  spec->setServiceName(serviceName);
  const String serverURI = spec->getKind() == ServerKinds::CMS ? userURI : String();

  std::optional<String> firstFailure;
  for (int attempt = 0; attempt <= kRetries; ++attempt) {
    try {
      ImplServ_YORVFactory_var factory =
          attempt == 0 ? getYORVFactory(userURI, spec) : rebuildAndResolve(spec, userURI);
      if (CORBA::is_nil(factory)) {
        if (attempt > 0) ZEP_FRAMEWORK_ASSERT(kSource, u"!CORBA_is_nil(factory)", u"yorv factory shouldn't be null");
        TraceMissingStub(serviceName, *spec);
        return CORBA::Object::_nil();
      }
      return requestService(factory, serviceName, serverURI, spec);
    } catch (const ImplServ_YORVFactory::connection_failure& e) {
      const String reason = detail::ReasonOf(e);
      STRACE_SOURCE(kSource, 1, u"getUnmanagedService(): connection failure, service=%1, spec=%2, reason=%3",
                    serviceName, spec->toString(), reason);
      invalidateServer(spec, userURI);
      ThrowServiceDown(reason, serviceName, *spec);
    } catch (const CORBA::SystemException& e) {
      const char16_t* failure = RetriedFailure(e);
      if (!failure) throw;
      const String reason = detail::ReasonOf(e);
      STRACE_SOURCE(kSource, 1, u"getUnmanagedService(): %1, service=%2, spec=%3, reason=%4", failure, serviceName,
                    spec->toString(), reason);
      if (!firstFailure) firstFailure = reason;
    }
  }
  invalidateServer(spec, userURI);
  ThrowServiceDown(*firstFailure, serviceName, *spec);
}

}  // namespace Zeplibhelper400
