#ifndef ZEPLIBHELPER_OCICONFIG_PROTOCOL_H
#define ZEPLIBHELPER_OCICONFIG_PROTOCOL_H

// The protocol flags of the start-up stages and the ORB properties they become.

#include <dunlib/paramlineargs.h>
#include <dunlib/registry.h>

namespace Zeplibhelper400::detail {

struct ProtocolFlags {
  bool useSSL = false;
  bool useIPv4 = true;
  bool useIPv6 = true;

  bool usePlain() const noexcept { return useIPv4 || useIPv6; }
};

ProtocolFlags ReadProtocolFlags(const Dunlib400::CParamLineArgs& args, const Dunlib400::Registry* registry,
                                bool connectorView);

// The connector properties of the first stage; the registry form leaves the
// SSL connector alone when no plain stack is left.
void ApplyConnectorProperties(const ProtocolFlags& connector, bool registryForm);
// The acceptor properties of the second stage.
void ApplyAcceptorProperties(const ProtocolFlags& acceptor);

}  // namespace Zeplibhelper400::detail

#endif
