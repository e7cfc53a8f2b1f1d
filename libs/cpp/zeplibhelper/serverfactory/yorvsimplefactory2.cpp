/*
 * Adds the server model and a stop through SIServer to the base factory. Its state lives in one
 * PrivateData object made during construction; the model operations pass that object to the
 * servermodel functions, together with a Host built on this factory where one is needed.
 * killServer stops the server held there, and a token notification leads to the configuration
 * check while the configuration is not valid.
 */
#include <zeplibhelper/yorvsimplefactory2.h>

#include <cstdlib>
#include <new>

#include <dunlib/logger.h>

#include "assertreport.h"
#include "yorvsimplefactory2host.h"

namespace Zeplibhelper400 {

using Dunlib400::SWCharString;
namespace sm = detail::servermodel;

namespace {

// Only an allocation failure is reported here; it is thrown on, so construction fails and no
// factory exists without its private data.
std::unique_ptr<sm::PrivateData> MakePrivateData(Dunlib400::CSmartRefCountPtr<Dunlib400::SIServer> server,
                                                 const Dunlib400::CParamLineArgs& arguments) {
  try {
    return std::make_unique<sm::PrivateData>(std::move(server), arguments);
  } catch (const std::bad_alloc&) {
    ZEP_REPORT_ASSERTION("0", "YORVSimpleFactory2::YORVSimpleFactory2 - memory allocation failure");
    throw;
  }
}

// Ends the process from any thread, also an ORB upcall: no static
// destructors, no atexit handlers (std::exit there aborts inside the ORB).
[[noreturn]] void ExitAtOnce() { std::_Exit(-1); }

}  // namespace

YORVSimpleFactory2::YORVSimpleFactory2(CORBA::ORB_ptr orb, const SWCharString& s1, const SWCharString& s2,
                                       const SWCharString& s3, const SWCharString& s4, const SWCharString& s5,
                                       const SWCharString& s6, const SWCharString& s7, const SWCharString& s8,
                                       const SWCharString& s9, bool registerFactory,
                                       Dunlib400::CSmartRefCountPtr<Dunlib400::SIServer> server,
                                       const Dunlib400::CParamLineArgs& arguments)
    : YORVSimpleFactory(orb, s1, s2, s3, s4, s5, s6, s7, s8, s9, registerFactory),
      m_pd(MakePrivateData(std::move(server), arguments)) {}

// Passes a null server and default arguments. While getServer() returns null,
// killServer(KILL_BY_SERVER) ends the process.
YORVSimpleFactory2::YORVSimpleFactory2(CORBA::ORB_ptr orb, const SWCharString& s1, const SWCharString& s2,
                                       const SWCharString& s3, const SWCharString& s4, const SWCharString& s5,
                                       const SWCharString& s6, const SWCharString& s7, const SWCharString& s8,
                                       const SWCharString& s9, bool registerFactory)
    : YORVSimpleFactory2(orb, s1, s2, s3, s4, s5, s6, s7, s8, s9, registerFactory, {}, {}) {}

// Defined here because destroying m_pd needs the full type of sm::PrivateData.
YORVSimpleFactory2::~YORVSimpleFactory2() = default;

YORVSimpleFactory2::WireObjectPtr YORVSimpleFactory2::triggerStateChangeNotifications(const CWireObject* message) {
  Host host(*this);
  return sm::TriggerStateChange(*m_pd, host, message);
}

void YORVSimpleFactory2::killServer(CORBA::UShort how) {
  // The cast traces 65535 as -1, the value that the assertion text below names.
  STRACE(0, u"--> YORVSimpleFactory2::killServer(%1)", static_cast<int16_t>(how));
  if (how != KILL_BY_SERVER) {
    YORVSimpleFactory::killServer(how);
    return;
  }
  // The local pointer keeps a reference to the server until stop() has returned.
  Dunlib400::CSmartRefCountPtr<Dunlib400::SIServer> server = m_pd->getServer();
  if (!server) {
    ZEP_REPORT_ASSERTION("false", "YORVSimpleFactory2::killServer - Unexpected: m_pd->getServer() == NULL!");
    ExitAtOnce();
  }
  // An exception from stop() could leave the server half stopped, so it ends the process instead
  // of reaching the caller.
  try {
    server->stop();
  } catch (...) {
    ZEP_REPORT_ASSERTION("false", "YORVSimpleFactory2::killServer - Unknown exception caught in "
                                  "YORVSimpleFactory2::killServer(-1).");
    ExitAtOnce();
  }
}

// The token itself is not used. Once the configuration is valid, further tokens cause no new
// check.
void YORVSimpleFactory2::SIServerTokenNotification(const SWCharString&) {
  if (!m_pd->isConfigValid()) SIConfigChangeNotification();
}

}  // namespace Zeplibhelper400
