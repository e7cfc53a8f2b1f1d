/*
 * Takes the transport settings of omniORB through three stages: before the ORB is created, before
 * the BOA is initialised and after both exist. A stage reads the protocol flags it needs again
 * from the command line and the registry, so these functions hand nothing to one another. The
 * first stage applies both sides' properties and prepares SSL, the second applies the acceptor's
 * again, and the last completes SSL. Overloads without a registry pass null to the same helpers.
 */
#include <zeplibhelper/ociconfig.h>

#include "ociconfig_protocol.h"
#include "ociconfig_ssl.h"

namespace Zeplibhelper400 {

namespace {

using detail::ProtocolFlags;

// The text depends on the connector's flags alone, even when SSL is in use because of the
// acceptor.
const char16_t* SslProtocolText(const ProtocolFlags& connector) { return connector.usePlain() ? u"mixed" : u"ssl"; }

bool BeforeOrbInit(const Dunlib400::CParamLineArgs& args, const Dunlib400::Registry* registry,
                   OCI_Config::ServerType type) {
  // With no server type nothing is read or applied, and the stage still counts as done.
  if (type == OCI_Config::ServerType_None) return true;
  const ProtocolFlags connector = detail::ReadProtocolFlags(args, registry, true);
  detail::ApplyConnectorProperties(connector, registry != nullptr);
  // omniORB fixes endpoints and the SSL context when the ORB is created.
  const ProtocolFlags acceptor = detail::ReadProtocolFlags(args, registry, false);
  detail::ApplyAcceptorProperties(acceptor);
  // Either side is enough to need the SSL set-up. The last stage tests the same condition, so
  // preparation and completion go together as long as the arguments and registry do not change in
  // between.
  if (connector.useSSL || acceptor.useSSL) detail::PrepareSslBeforeOrb(args, registry, SslProtocolText(connector));
  return true;
}

bool BeforeBoaInit(const Dunlib400::CParamLineArgs& args, const Dunlib400::Registry* registry) {
  OCI_Config::checkHostNameConsistency();
  detail::ApplyAcceptorProperties(detail::ReadProtocolFlags(args, registry, false));
  return true;
}

bool AfterOrbBoaInit(const Dunlib400::CParamLineArgs& args, const Dunlib400::Registry* registry) {
  const ProtocolFlags acceptor = detail::ReadProtocolFlags(args, registry, false);
  const ProtocolFlags connector = detail::ReadProtocolFlags(args, registry, true);
  if (acceptor.useSSL || connector.useSSL) detail::CompleteSslAfterOrb(args, registry, SslProtocolText(connector));
  // omniORB has no ORB-wide protocol policy to reconcile: its transports
  // follow clientTransportRule, which the first stage's properties set.
  return true;
}

}  // namespace

bool OCI_Config::Initialize_BeforeORBInit(const Dunlib400::CParamLineArgs& args, const Dunlib400::Registry& registry,
                                          ServerType type) {
  return BeforeOrbInit(args, &registry, type);
}

bool OCI_Config::Initialize_BeforeORBInit(const Dunlib400::CParamLineArgs& args, ServerType type) {
  return BeforeOrbInit(args, nullptr, type);
}

bool OCI_Config::Initialize_BeforeBOAInit(const Dunlib400::CParamLineArgs& args, const Dunlib400::Registry& registry) {
  return BeforeBoaInit(args, &registry);
}

bool OCI_Config::Initialize_BeforeBOAInit(const Dunlib400::CParamLineArgs& args) {
  return BeforeBoaInit(args, nullptr);
}

bool OCI_Config::Initialize_AfterORBBOAInit(const Dunlib400::CParamLineArgs& args, const Dunlib400::Registry& registry,
                                            CORBA::ORB_var /*orb*/, CORBA::BOA_var /*boa*/) {
  return AfterOrbBoaInit(args, &registry);
}

bool OCI_Config::Initialize_AfterORBBOAInit(const Dunlib400::CParamLineArgs& args, CORBA::ORB_var /*orb*/,
                                            CORBA::BOA_var /*boa*/) {
  return AfterOrbBoaInit(args, nullptr);
}

}  // namespace Zeplibhelper400
