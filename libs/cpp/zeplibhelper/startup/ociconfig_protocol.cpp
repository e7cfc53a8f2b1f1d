/*
 * Turns the protocol setting and the IPv4 and IPv6 switches into three flags, and those flags into
 * ORB properties. ReadProtocolFlags gives a connecting or an accepting view, and the two Apply
 * functions switch off what the flags exclude. A flag that is on leaves its property untouched, so
 * a "false" set elsewhere stays in force.
 */
#include "ociconfig_protocol.h"

#include <orb/obproperties.h>
#include <orb/obpropertynames.h>

#include <zeplibhelper/ociconfig.h>

#include "ociconfig_settings.h"

namespace Zeplibhelper400 {

namespace detail {

namespace {

namespace N = OBPropertyNames;

// A stack switch counts only when it reads exactly "false".
bool SwitchedOff(OciSetting setting, const Dunlib400::CParamLineArgs& args, const Dunlib400::Registry* registry) {
  const OciSettingValue value = ReadOciSetting(setting, args, registry);
  return value.found() && value.value == u"false";
}

void SetOff(const char* name) { OBProperties::init()->setProperty(name, "false"); }

}  // namespace

ProtocolFlags ReadProtocolFlags(const Dunlib400::CParamLineArgs& args, const Dunlib400::Registry* registry,
                                bool connectorView) {
  // Without a protocol setting the defaults hold: plain IIOP on both stacks, no SSL.
  ProtocolFlags flags;
  const OciSettingValue protocol = ReadOciSetting(OciSetting::Protocol, args, registry);
  if (protocol.found()) {
    // "ssl" gives SSL only, "mixed" gives SSL and both plain stacks, and any other text gives
    // plain only. Case is ignored.
    const bool ssl = protocol.value.equalsNoCase(u"ssl");
    flags.useSSL = ssl || protocol.value.equalsNoCase(u"mixed");
    flags.useIPv4 = flags.useIPv6 = !ssl;
  }
  if (!connectorView && flags.useSSL && flags.usePlain()) {
    // "mixed": connect with SSL and plain IIOP, accept SSL only.
    flags.useIPv4 = flags.useIPv6 = false;
    return flags;
  }
  // The switches can only take a stack away: "ssl" has already cleared both, and no value brings
  // one back.
  if (SwitchedOff(OciSetting::IPv4Server, args, registry)) flags.useIPv4 = false;
  if (SwitchedOff(OciSetting::IPv6Server, args, registry)) flags.useIPv6 = false;
  return flags;
}

void ApplyConnectorProperties(const ProtocolFlags& connector, bool registryForm) {
  // One connector property covers both plain stacks, so it goes off only when neither is left; the
  // acceptors have a property for each.
  if (!connector.usePlain()) {
    SetOff(N::kIiopConnector);
    if (registryForm) return;
  }
  if (!connector.useSSL) SetOff(N::kFsslConnector);
}

void ApplyAcceptorProperties(const ProtocolFlags& acceptor) {
  if (!acceptor.useIPv4) SetOff(N::kIiopAcceptor);
  if (!acceptor.useIPv6) SetOff(N::kIiopAcceptor6);
  if (!acceptor.useSSL) {
    SetOff(N::kFsslAcceptor);
    return;
  }
  OBProperties* properties = OBProperties::init();
  // The SSL acceptor takes port, host and numeric from the BOA properties where it has no value of
  // its own. With a BOA port of 5000, an empty SSL port becomes 5000, while an SSL port of 5001
  // stays.
  const std::pair<const char*, const char*> copies[] = {
      {N::kFsslPort, N::kBoaPort}, {N::kFsslHost, N::kBoaHost}, {N::kFsslNumeric, N::kBoaNumeric}};
  for (const auto& [ssl, boa] : copies) {
    const auto own = properties->getProperty(ssl);
    const auto from = properties->getProperty(boa);
    if ((!own || own->empty()) && from && !from->empty()) properties->setProperty(ssl, *from);
  }
}

}  // namespace detail

void OCI_Config::readProtocolSettings(const Dunlib400::CParamLineArgs& args, const Dunlib400::Registry* registry,
                                      bool connectorView, bool& useSSL, bool& useIPv4, bool& useIPv6) {
  const detail::ProtocolFlags flags = detail::ReadProtocolFlags(args, registry, connectorView);
  useSSL = flags.useSSL;
  useIPv4 = flags.useIPv4;
  useIPv6 = flags.useIPv6;
}

}  // namespace Zeplibhelper400
