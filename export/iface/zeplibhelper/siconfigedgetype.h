#ifndef ZEPLIBHELPER_SICONFIGEDGETYPE_H
#define ZEPLIBHELPER_SICONFIGEDGETYPE_H

// The side of a server object a configuration set belongs to: the edge
// array of the hosted services (SI_HOSTED_SERVICES) or of the service
// container (SI_CONFIGURED_CONTAINERS). A set nested in a parameter has no
// side and carries NESTED_SET.

#include <cstdint>

namespace Zeplibhelper400::SIConfigHelper {

enum EdgeType : int32_t { NESTED_SET = -1, SERVICE_EDGE = 0, CONTAINER_EDGE = 1 };

}  // namespace Zeplibhelper400::SIConfigHelper

#endif
