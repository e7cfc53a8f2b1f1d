/*
 * Retries a name service bind in the background and, apart from that, stops the hosting server on
 * a thread of its own. run() repeats tryOnce() until it reports an end or the wait is interrupted
 * by a stop. The thread owns a name service handle and a factory reference, and run() gives both
 * back before it returns. A final refusal travels through mustShutDown to run(), which asks for
 * the shutdown once the handle is gone.
 */
#include "yorvsimplefactorynsthread.h"

#include <dunlib/logger.h>
#include <dunlib/siservercontroller.h>
#include <dunlib/sockshelpers.h>
#include <zeplibhelper/yorvsimplefactory.h>

#include "../assertreport.h"
#include "nslasterror.h"

namespace Zeplibhelper400::detail {

using Dunlib400::SWCharString;

Dunlib400::JTCHandleT<Dunlib400::TerminatingThread> YORVSimpleFactoryNSThread::Create(
    const NSClientLibrary& ns, NS_Handle handle, CORBA::Object_ptr factory, const SWCharString& name,
    const SWCharString& kind, const SWCharString& context, const SWCharString& socksRoute,
    const SWCharString& nameServer, std::atomic<bool>& bound) {
  return Dunlib400::JTCHandleT<Dunlib400::TerminatingThread>(
      new YORVSimpleFactoryNSThread(ns, handle, factory, name, kind, context, socksRoute, nameServer, bound));
}

// Takes a duplicate of the handle and of the factory reference, so the caller keeps and releases
// its own. The library and the bound flag are held by reference and must outlive the thread.
YORVSimpleFactoryNSThread::YORVSimpleFactoryNSThread(const NSClientLibrary& ns, NS_Handle handle,
                                                     CORBA::Object_ptr factory, const SWCharString& name,
                                                     const SWCharString& kind, const SWCharString& context,
                                                     const SWCharString& socksRoute, const SWCharString& nameServer,
                                                     std::atomic<bool>& bound)
    : TerminatingThread("YORVNSRebind"),
      m_ns(ns),
      m_hNameServer(ns.DuplicateNameService(handle)),
      m_name(name),
      m_kind(kind),
      m_context(context),
      m_nameServer(nameServer),
      m_socksRoute(socksRoute),
      m_factory(CORBA::Object::_duplicate(factory)),
      m_bound(bound) {}

YORVSimpleFactoryNSThread::~YORVSimpleFactoryNSThread() {
  // run() sets m_factory to null after releasing it, so the reference is not released twice.
  if (m_factory) CORBA::release(m_factory);  // a thread that never ran
}

// True means that no retry is wanted, not that the bind worked: a final refusal returns true as
// well, and mustShutDown tells the two apart.
bool YORVSimpleFactoryNSThread::tryOnce(bool& mustShutDown) {
  const SWCharString uri = Dunlib400::SocksHelpers::MakeURI(m_socksRoute, m_nameServer);
  if (!m_ns.Reconnect(m_hNameServer, uri.c_str())) {
    STRACE(0, u"YORVSimpleFactoryNSThread::run: NS_Reconnect failed %1(%2)", m_nameServer,
           ReadLastError(m_ns, m_hNameServer).text);
    return false;
  }
  const YORVSimpleFactory::BindFactoryResults result =
      YORVSimpleFactory::BindFactory(m_hNameServer, true, m_name, m_kind, m_context, m_factory);
  switch (result) {
    case YORVSimpleFactory::Bound:
      m_bound = true;
      STRACE(0, u"success");
      return true;
    case YORVSimpleFactory::CannotCommunicate:
      STRACE(0, u"cannot bind factory %1", static_cast<int32_t>(result));
      return false;
    case YORVSimpleFactory::AlreadyBound:
    case YORVSimpleFactory::InvalidName:
      STRACE(0, u"failure");
      STRACE(0, result == YORVSimpleFactory::AlreadyBound ? u"already bound %1" : u"invalid name %1", m_name);
      // The handle is ended and cleared here, so run() finds it null and skips its own release.
      if (!m_ns.TermNameService(&m_hNameServer)) ZEP_REPORT_ASSERTION("m_fn_NS_TermNameService ( &m_hNameServer )");
      m_hNameServer = nullptr;
      mustShutDown = true;
      return true;
  }
  return false;
}

void YORVSimpleFactoryNSThread::run() {
  STRACE(0, u"launching nameserver thread");
  if (!m_hNameServer) ZEP_REPORT_ASSERTION("m_hNameServer");
  bool mustShutDown = false;
  // A null handle has been reported above and skips the loop, so nothing is bound, but the factory
  // reference is still released below.
  while (m_hNameServer && !isStopped()) {
    bool finished = false;
    try {
      finished = tryOnce(mustShutDown);
    } catch (...) {
      // finished stays false after an exception, so the attempt counts as failed and is repeated
      // after RETRY_MS.
      ZEP_REPORT_ASSERTION("0");
    }
    if (finished || sleep_with_stop_alarm(RETRY_MS)) break;
  }
  if (m_hNameServer) m_ns.ReleaseNameService(&m_hNameServer);
  if (mustShutDown) {
    if (Dunlib400::SIServerController* controller = Dunlib400::SIServerController::instance())
      controller->shutdown();
  }
  CORBA::release(m_factory);
  m_factory = nullptr;
  STRACE(0, u"nameserver thread exit");
}

void SIServerStopThread::run() {
  Dunlib400::SIServerController* controller = Dunlib400::SIServerController::instance();
  if (!controller) {
    ZEP_REPORT_ASSERTION("pCtrl");
    return;
  }
  // The counted pointer keeps the server alive while stop() runs.
  Dunlib400::CSmartRefCountPtr<Dunlib400::SIServer> server = controller->getServer();
  if (!server) {
    ZEP_REPORT_ASSERTION("pServer");
    return;
  }
  STRACE(0, u"SIServerStopThread::run: executing pServer->stop()");
  server->stop();
}

}  // namespace Zeplibhelper400::detail
