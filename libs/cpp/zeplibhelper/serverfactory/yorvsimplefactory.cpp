// The server factory: construction, state and the IDL operations.

#include <zeplibhelper/yorvsimplefactory.h>

#include <dunlib/csisocket.h>
#include <dunlib/logger.h>
#include <dunlib/resmanager.h>
#include <dunlib/sockshelpers.h>
#include <dunlib/szepstring.h>

#include "../values/decimaltext.h"
#include "factoryaddressing.h"

namespace Zeplibhelper400 {

using Dunlib400::CSISocket;
using Dunlib400::SWCharString;
using Dunlib400::SZEPString;

const char16_t* const CWC_YORVSF_newService = u"newService";
const char16_t* const CWC_YORVSF_newBrowser = u"newBrowser";
const char16_t* const CWC_YORVSF_getServices = u"getServices";
const char16_t* const CWC_YORVSF_versionInfo = u"versionInfo";
const char16_t* const CWC_YORVSF_getVersion = u"getVersion";
const char16_t* const CWC_YORVSF_getZEPSchema = u"getZEPSchema";
const char16_t* const CWC_YORVSF_getServiceSchema = u"getServiceSchema";
const char16_t* const CWC_YORVSF_isServerShutdown = u"isServerShutdown";
const char16_t* const CWC_YORVSF_isShareable = u"isShareable";
const char16_t* const CWC_YORVSF_isTerminateOnIdle = u"isTerminateOnIdle";
const char16_t* const CWC_YORVSF_maxConnects = u"maxConnects";
const char16_t* const CWC_YORVSF_currentConnects = u"currentConnects";

namespace {

// The result comes from CORBA::wstring_dup, as a wide string returned by an operation must:
// whoever receives it frees it with CORBA::wstring_free.
CORBA::WChar* WireCopy(const SWCharString& text) { return CORBA::wstring_dup(SZEPString(text).wchar()); }

// The file information is read once, on the first call; the local static makes concurrent first
// calls wait for that read.
const SWCharString& ProductVersion() {
  static const SWCharString version = Dunlib400::SResManager::LoadFileInfo(u"ProductVersion");
  return version;
}

}  // namespace

// Keeps the settings and works out the derived ones; no listener is started and nothing is
// registered here. s3 is split into the SOCKS route and the name server, and the IPv6 interface
// can fall back on s5, as when s5 is a host name and s6 is empty.
YORVSimpleFactory::YORVSimpleFactory(CORBA::ORB_ptr orb, const SWCharString& s1, const SWCharString& s2,
                                     const SWCharString& s3, const SWCharString& s4, const SWCharString& s5,
                                     const SWCharString& s6, const SWCharString& s7, const SWCharString& s8,
                                     const SWCharString& s9, bool registerFactory)
    : m_orb(CORBA::ORB::_duplicate(orb)),
      m_name(s1),
      m_kind(s2),
      m_context(s4),
      m_extra1(s8),
      m_extra2(s9),
      m_ipv4Interface(s5),
      m_ipv6Interface(detail::DefaultIPv6Interface(s5, s6)),
      m_startTime(Dunlib400::SDateTime::GetCurrentDateTime()),
      m_register(registerFactory) {
  Dunlib400::SocksHelpers::SplitURI(s3, m_socksRoute, m_nameServer);
  CSISocket::initialize();
  STRACE(0, u"SIHello: YORVFactory created\n");
  // Comes after CSISocket::initialize(), because a specification that names a service leads to a
  // service lookup.
  m_port = detail::PortFromSpecification(s7);
}

// The threads are stopped first, so that none of them works while the registration is withdrawn;
// the socket layer, initialized in the constructor, is given up last.
YORVSimpleFactory::~YORVSimpleFactory() {
  STRACE(0, u"--> YORVSimpleFactory::~YORVSimpleFactory\n");
  stopWorkerThreads();
  unregister();
  CSISocket::uninitialize();
  STRACE(0, u"<-- YORVSimpleFactory::~YORVSimpleFactory\n");
}

// Must never return: the operations that call it have a result type and no return statement after
// the call.
void YORVSimpleFactory::NotImplemented(const char16_t* reason) {
  throw ImplServ_YORVFactory::connection_failure(NOT_IMPLEMENTED, ZEP::sev_error, SZEPString(std::u16string_view(reason)).wchar());
}

bool YORVSimpleFactory::isDisabled() const {
  // Adding 0 reads the flag atomically and leaves it unchanged.
  const int32_t disabled = m_disabled.fetch_add(0);
  STRACE(0, u"YORVSimpleFactory::isDisabled() %1\n", disabled);
  return disabled != 0;
}

void YORVSimpleFactory::disableServer(bool disabled) {
  m_disabled.exchange(disabled ? 1 : 0);
  STRACE(0, u"YORVSimpleFactory::disabledServer() %1\n", disabled ? 1 : 0);
}

// Returns a copy made under the lock, so a setServerToken on another thread cannot change the text
// while the caller uses it.
SWCharString YORVSimpleFactory::getServerToken() const {
  std::lock_guard<std::mutex> held(m_tokenLock);
  return m_token;
}

void YORVSimpleFactory::setServerToken(const SWCharString& token) {
  std::lock_guard<std::mutex> held(m_tokenLock);
  m_token = token;
}

// Sorts a specification into host and port, and leaves an output it has no value for as the caller
// set it: "7000" sets only port, "alpha" only host.
void YORVSimpleFactory::GetInterfaceName(const SWCharString& spec, SWCharString& host, SWCharString& port) {
  const std::u16string_view text = spec.view();
  const auto allDigits = [](std::u16string_view part) {
    for (char16_t c : part)
      if (c < u'0' || c > u'9') return false;
    return true;
  };
  const size_t colon = text.find(u':');
  if (colon == std::u16string_view::npos) {
    (allDigits(text) ? port : host) = spec;
    return;
  }
  // Digits before the colon, as in "7000:alpha", keep the whole text as the port: it is the
  // "<n>:<service>" form that PortFromSpecification reads.
  if (allDigits(text.substr(0, colon))) {
    port = spec;
    return;
  }
  SWCharString name;
  // If the number is still negative after the split, port is not written.
  int32_t number = -1;
  if (CSISocket::splitNamePort(spec, name, number)) {
    host = name;
    if (number >= 0) port = detail::DecimalText(number);
    return;
  }
  // What splitNamePort rejects is cut at the first colon, which is dropped: "alpha:beta" would
  // give host "alpha" and port "beta".
  host = spec.substr(0, colon);
  port = spec.substr(colon + 1);
}

CORBA::Object_ptr YORVSimpleFactory::newService(const CORBA::WChar*, const CORBA::WChar*) {
  NotImplemented(CWC_YORVSF_newService);
}

CORBA::WChar* YORVSimpleFactory::versionInfo() { return WireCopy(ProductVersion()); }

CORBA::WChar* YORVSimpleFactory::getVersion() {
  static const SWCharString version = ProductVersion();
  return WireCopy(version);
}

// The time is that of construction, in UTC, and the text ends with a line feed.
CORBA::WChar* YORVSimpleFactory::startTime() {
  return WireCopy(m_startTime.Format(u"ddd MMM dd HH:mm:ss yyyy\n", Dunlib400::TZ_UTC));
}

CORBA::Float YORVSimpleFactory::getZEPSchema() { NotImplemented(CWC_YORVSF_getZEPSchema); }

// Tells only that no failed bind is on record, not that a registration has finished.
CORBA::Boolean YORVSimpleFactory::isServerReady() { return !m_bindFailed; }

CORBA::Boolean YORVSimpleFactory::isServerShutdownPending() { NotImplemented(CWC_YORVSF_isServerShutdown); }

CORBA::Object_ptr YORVSimpleFactory::newBrowser(const CORBA::WChar*, const CORBA::WChar*) {
  NotImplemented(CWC_YORVSF_newBrowser);
}

CORBA::Boolean YORVSimpleFactory::isShareable() { NotImplemented(CWC_YORVSF_isShareable); }

CORBA::Boolean YORVSimpleFactory::isTerminateOnIdle() { NotImplemented(CWC_YORVSF_isTerminateOnIdle); }

CORBA::Long YORVSimpleFactory::maxConnects() { NotImplemented(CWC_YORVSF_maxConnects); }

CORBA::Long YORVSimpleFactory::currentConnects() { NotImplemented(CWC_YORVSF_currentConnects); }

ZEP_SeqNames* YORVSimpleFactory::getServices() { NotImplemented(CWC_YORVSF_getServices); }

CORBA::Float YORVSimpleFactory::getServiceSchema(const CORBA::WChar*) {
  NotImplemented(CWC_YORVSF_getServiceSchema);
}

ImplServ_YORVFactory::SeqObjects* YORVSimpleFactory::newServices(const ZEP_SeqNames&, const ZEP_SeqNames&) {
  NotImplemented(CWC_YORVSF_getServices);
}

}  // namespace Zeplibhelper400
