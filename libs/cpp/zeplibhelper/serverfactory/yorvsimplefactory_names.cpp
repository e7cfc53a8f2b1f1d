// The server factory in the name service: bind and unbind, registration at
// start-up, and the CMS and cluster names.

#include <zeplibhelper/yorvsimplefactory.h>

#include <dunlib/logger.h>
#include <dunlib/sockshelpers.h>

#include "../assertreport.h"
#include "factorymessages.h"
#include "nslasterror.h"
#include "nslibraryonce.h"
#include "yorvsimplefactorynsthread.h"
#include "../narrowtext.h"

namespace Zeplibhelper400 {

using Dunlib400::SWCharString;

namespace {

// The pair of keys that addresses one binding: the context with an empty kind, and the factory by
// name and kind. BindFactory and UnbindFactory both build their keys here, so an unbind addresses
// the same entry that the bind made.
struct FactoryKeys {
  FactoryKeys(const SWCharString& name, const SWCharString& kind, const SWCharString& context) {
    nskey(contextKey, context.c_str(), u"");
    nskey(factoryKey, name.c_str(), kind.c_str());
  }
  ID_Kind_Struct contextKey;
  ID_Kind_Struct factoryKey;
};

}  // namespace

// Makes one registration attempt and turns the library's error code into a result for
// registerAtStartup, which decides whether to go on, retry or throw. A library that is not loaded
// gives CannotCommunicate, the same answer as a server that cannot be reached.
YORVSimpleFactory::BindFactoryResults YORVSimpleFactory::BindFactory(NS_Handle handle, bool /*flag*/,
                                                                     const SWCharString& name,
                                                                     const SWCharString& kind,
                                                                     const SWCharString& context,
                                                                     CORBA::Object_ptr object) {
  NSClientLibrary* ns = detail::FactoryNSLibrary().Loaded();
  if (!ns) return CannotCommunicate;
  const FactoryKeys keys(name, kind, context);
  // _duplicate adds a reference for the call, so the caller's own reference stays the caller's to
  // release.
  if (ns->Register(handle, keys.contextKey, keys.factoryKey, CORBA::Object::_duplicate(object))) {
    detail::LogRegistration(detail::EVENT_INFORMATION, detail::FactoryMessage(detail::RES_BOUND, name));
    STRACE(0, u"YORVSimpleFactory::BindFactory: YORVFactory %1 of kind %2 bound\n", name, kind);
    return Bound;
  }
  STRACE(0, u"YORVSimpleFactory::BindFactory: Fail to register with nameserver");
  const detail::NSLastError error = detail::ReadLastError(*ns, handle);
  // The default covers every code not named below. That matters to registerAtStartup, where
  // CannotCommunicate leads to a retry thread while the two named errors end the start.
  BindFactoryResults result = CannotCommunicate;
  if (error.code == NS_ERR_ALREADY_BOUND) {
    STRACE(0, u"YORVSimpleFactory::BindFactory: Already bound");
    result = AlreadyBound;
  } else if (error.code == NS_ERR_INVALID_NAME) {
    STRACE(0, u"YORVSimpleFactory::BindFactory: Invalid name, server infoobject doesn't exist or the server is "
              u"not associated with a Server Intelligence Agent.");
    result = InvalidName;
  } else {
    STRACE(0, u"YORVSimpleFactory::BindFactory: Fail to communicate with nameserver");
  }
  STRACE(0, u"YORVSimpleFactory::BindFactory: Known error registering with name server:  <%1> %2", error.text,
         static_cast<int32_t>(result));
  return result;
}

// Returns true only when the library confirms the removal. An entry that was not there still gives
// false; the three codes tested below merely change the trace to a warning.
bool YORVSimpleFactory::UnbindFactory(NS_Handle handle, const SWCharString& name, const SWCharString& kind,
                                      const SWCharString& context) {
  NSClientLibrary* ns = detail::FactoryNSLibrary().Loaded();
  if (!ns) return false;
  const FactoryKeys keys(name, kind, context);
  if (ns->Unregister(handle, keys.contextKey, keys.factoryKey)) return true;
  const detail::NSLastError error = detail::ReadLastError(*ns, handle);
  STRACE(0, u"YORVFactory %1 of kind %2\n", name, kind);
  if (error.code == NS_ERR_NOT_FOUND || error.code == NS_ERR_INVALID_NAME || error.code == NS_ERR_CANNOT_PROCEED)
    STRACE(0, u"SIWarning: %1\n", error.text);
  else
    STRACE(0, u"YORVInfoserverFactory_impl::UnbindFactory: %1\n", error.text);
  return false;
}

// Runs inside startServer once the library is loaded, which is why Loaded() is dereferenced
// without a test. It ends in one of three ways: bound, with m_bound set; unreachable, which
// returns normally so that the server starts while any retry runs in the background; or refused,
// which throws.
void YORVSimpleFactory::registerAtStartup() {
  NSClientLibrary& ns = *detail::FactoryNSLibrary().Loaded();
  SWCharString userMessage;
  BindFactoryResults result = CannotCommunicate;
  // A handle left from an earlier connection is used again, and the connect step is skipped.
  bool initialised = m_hNameServer != nullptr;
  if (!initialised) {
    const SWCharString uri = Dunlib400::SocksHelpers::MakeURI(m_socksRoute, m_nameServer);
    // Success takes both a true return and a handle. A failed call may still leave a handle, and
    // that one is kept: it is needed to read the error here and to retry later from the rebind
    // thread.
    initialised = ns.InitNameService(CORBA::ORB::_duplicate(m_orb.in()), &m_hNameServer, uri.c_str(), true) &&
                  m_hNameServer;
    if (!initialised && m_hNameServer) {
      const detail::NSLastError error = detail::ReadLastError(ns, m_hNameServer, 2048);
      // Only these two errors are kept for the log, where they follow the general message that the
      // name server is unreachable. Other errors go to the trace alone.
      if (error.code == NS_ERR_BAD_ADDRESS || error.code == NS_ERR_NOT_A_NAMING_SERVICE) userMessage = error.text;
      STRACE(0, u"YORVSimpleFactory::startServer: Fail to connect to the name server(%1)", error.text);
    } else if (!initialised) {
      ZEP_REPORT_ASSERTION("FALSE");
      STRACE(0, u"YORVSimpleFactory::startServer: Fail to create the nameserver client manager.\n");
    }
  }
  // When the connection failed, no bind is tried and result keeps its initial CannotCommunicate,
  // so the switch takes the retry branch.
  if (initialised) {
    CORBA::Object_var self = _this();
    result = BindFactory(m_hNameServer, true, m_name, m_kind, m_context, self.in());
  }
  // Each case returns or throws, so the code after the switch runs only for a result that no case
  // names.
  switch (result) {
    case Bound:
      m_bound = true;
      STRACE(0, u"successful after bind factory");
      return;
    case CannotCommunicate:
      if (!m_hNameServer) {
        // The library gave no handle (it refuses a malformed address): nothing to retry with.
        detail::LogRegistration(detail::EVENT_ERROR,
                                detail::FactoryMessage(detail::RES_ADDRESS_REFUSED, m_nameServer));
        STRACE(0, u"YORVSimpleFactory::startServer: cannot connect to name server %1", m_nameServer);
        return;
      }
      detail::LogRegistration(detail::EVENT_ERROR, detail::FactoryMessage(detail::RES_UNREACHABLE, m_nameServer));
      if (!userMessage.isEmpty()) detail::LogRegistration(detail::EVENT_ERROR, userMessage);
      STRACE(0, u"YORVSimpleFactory::startServer: cannot connect to name server %1", m_nameServer);
      {
        // The thread takes over with the same handle, keys and addresses, and with m_bound, which
        // unregister later consults. killServer stops and joins it before the handle is closed.
        CORBA::Object_var self = _this();
        m_rebindThread = detail::YORVSimpleFactoryNSThread::Create(ns, m_hNameServer, self.in(), m_name, m_kind,
                                                                   m_context, m_socksRoute, m_nameServer, m_bound);
        m_rebindThread->start();
      }
      return;
    case AlreadyBound:
      detail::LogRegistration(detail::EVENT_ERROR, detail::FactoryMessage(
                                                       detail::RES_NOT_REGISTERED,
                                                       detail::FactoryMessage(detail::RES_ALREADY_BOUND).view()));
      // Another server holds the name, so there is no retry. The exception leaves startServer
      // before openListeners, and no port is opened.
      m_bindFailed = true;
      throw YORVSimpleFactoryException(YORVSimpleFactoryException::ERR_FailBound, m_name, SWCharString());
    case InvalidName:
      detail::LogRegistration(detail::EVENT_ERROR, detail::FactoryMessage(
                                                       detail::RES_NOT_REGISTERED,
                                                       detail::FactoryMessage(detail::RES_INVALID_NAME).view()));
      STRACE(0, u"YORVSimpleFactory::startServer: cannot bind factory %1 [%2]", m_name, m_kind);
      // As with a name already taken, repeating the attempt is not tried: the start ends here.
      m_bindFailed = true;
      throw YORVSimpleFactoryException(YORVSimpleFactoryException::ERR_FailBound, m_name, SWCharString());
  }
  detail::LogRegistration(detail::EVENT_ERROR, detail::FactoryMessage(detail::RES_NAMING_SERVICE, m_nameServer));
  STRACE(0, u"SIWarning could not bind factory %1 %2\n", m_name, m_kind);
  m_bindFailed = true;
  throw YORVSimpleFactoryException(YORVSimpleFactoryException::ERR_NamingService, m_nameServer, SWCharString());
}

// Undoes registerAtStartup. The unbind needs a live handle, so it comes before TermNameService.
// The rebind thread must already be joined, as killServer arranges through stopWorkerThreads,
// because it works with the same handle. A second call finds the handle null and returns at once.
void YORVSimpleFactory::unregister() {
  if (!m_hNameServer) return;
  // A factory that never bound leaves the name to the server that holds it.
  if (m_bound.exchange(false)) UnbindFactory(m_hNameServer, m_name, m_kind, m_context);
  NSClientLibrary* ns = detail::FactoryNSLibrary().Loaded();
  if (ns && !ns->TermNameService(&m_hNameServer)) ZEP_REPORT_ASSERTION("m_fn_NS_TermNameService ( &m_hNameServer )");
  // Cleared even when TermNameService reports a failure, so the handle is not used or closed
  // again.
  m_hNameServer = nullptr;
}

// Shared body of getCMSName and getClusterName, which differ only in the entry point and the
// texts. name is written only on success; on failure the caller's value stays as it was.
bool YORVSimpleFactory::askNameService(bool cms, SWCharString& name) const {
  const char16_t* operation = cms ? u"YORVSimpleFactory::getCMSName" : u"YORVSimpleFactory::getClusterName";
  const char* entry = cms ? "NS_GetCMSName" : "NS_GetClusterName";
  NSClientLibrary* ns = detail::FactoryNSLibrary().Loaded();
  // One function type serves both entry points, so NS_GetCMSName and NS_GetClusterName must keep
  // the same signature.
  NS_GetCMSName_t ask = nullptr;
  try {
    // The entry point is looked up by name at run time. An exception from the lookup leaves ask
    // null, so it is reported in the same way as a library that is not loaded.
    if (ns) ask = ns->library().GetFunction<NS_GetCMSName_t>(entry);
  } catch (const Dunlib400::CSharedLibraryException&) {
  }
  if (!ask) {
    ZEP_REPORT_ASSERTION("ask", detail::NarrowText(operation) + ": Fail to get " + entry + " function pointer " +
                                    detail::NarrowText(detail::NSLibraryOnce::FileName()));
    return false;
  }
  // The size passed is a count of char16_t, not of bytes. Zero filling makes the buffer read as an
  // empty string if the call writes nothing.
  char16_t buffer[1024] = {};
  if (ask(m_hNameServer, buffer, 1024)) {
    name = SWCharString(buffer);
    // An empty CMS name is reported but still counts as success, so callers that need a name have
    // to test for it. An empty cluster name passes without a report.
    if (cms && name.isEmpty()) ZEP_REPORT_ASSERTION("cmsName", "YORVSimpleFactory::getCMSName(): cmsName is empty.");
    return true;
  }
  // ns cannot be null here, because ask was obtained through it.
  const detail::NSLastError error = detail::ReadLastError(*ns, m_hNameServer);
  ZEP_REPORT_ASSERTION("FALSE", detail::NarrowText(SWCharString(operation) + u"() failed " + m_nameServer + u"(" + error.text +
                                       u")"));
  return false;
}

bool YORVSimpleFactory::getCMSName(SWCharString& name) const { return askNameService(true, name); }

bool YORVSimpleFactory::getClusterName(SWCharString& name) const { return askNameService(false, name); }

}  // namespace Zeplibhelper400
