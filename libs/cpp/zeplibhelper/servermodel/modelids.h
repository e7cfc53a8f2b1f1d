#ifndef ZEPLIBHELPER_SERVERMODEL_MODELIDS_H
#define ZEPLIBHELPER_SERVERMODEL_MODELIDS_H

// Property ids of state-change messages and of the objects of a server's
// model (the property-name table's), beside those of the configuration
// layout (siconfig/siconfiglayout.h).

#include <cstdint>

#include "../siconfig/siconfiglayout.h"

namespace Zeplibhelper400::detail::servermodel {

using siconfig::BagPtr;
using siconfig::ConstBagPtr;

constexpr int32_t kId = siconfig::kId;                          // SI_ID
constexpr int32_t kName = siconfig::kName;                      // SI_NAME
constexpr int32_t kTotal = siconfig::kTotal;                    // SI_TOTAL
constexpr int32_t kValue = siconfig::kValue;                    // SI_VALUE
constexpr int32_t kConfig = siconfig::kConfig;                  // SI_CONFIG
constexpr int32_t kConfigActual = siconfig::kConfigActual;      // SI_CONFIG_ACTUAL
constexpr int32_t kHostedServices = siconfig::kHostedServices;  // SI_HOSTED_SERVICES
constexpr int32_t kConfiguredContainers = siconfig::kConfiguredContainers;  // SI_CONFIGURED_CONTAINERS
constexpr int32_t kUpdateServices = siconfig::kUpdateServices;          // SI_ADM_UPD_SI_SERVICE
constexpr int32_t kUpdateContainers = siconfig::kUpdateContainers;      // SI_ADM_UPD_SI_SERVICECONTAINER
constexpr int32_t kPlaceholders = siconfig::kPlaceholders;              // SI_PLACEHOLDERS

constexpr int32_t kObType = 7;                  // SI_OBTYPE
constexpr int32_t kCuid = 20;                   // SI_CUID
constexpr int32_t kParentId = 21;               // SI_PARENTID
constexpr int32_t kDisabled = 36;               // SI_DISABLED
constexpr int32_t kServer = 80;                 // SI_SERVER
constexpr int32_t kServerKind = 235;            // SI_SERVER_KIND
constexpr int32_t kFriendlyName = 238;          // SI_FRIENDLY_NAME
constexpr int32_t kToken = 545;                 // SI_TOKEN
constexpr int32_t kEnterpriseNode = 2277;       // SI_ENTERPRISENODE
constexpr int32_t kServiceContainer = 2291;     // SI_SERVICECONTAINER
constexpr int32_t kServiceDependencies = 2394;  // SI_SERVICE_DEPENDENCIES
constexpr int32_t kConfigError = 2458;          // SI_CONFIG_ERROR
constexpr int32_t kDisabledTarget = 2510;       // SI_DISABLED_TARGET
constexpr int32_t kEnabledAuditEvents = 2514;   // SI_ENABLED_AUDIT_EVENTS
constexpr int32_t kSupportedAuditEvents = 2518; // SI_SUPPORTED_AUDIT_EVENTS
constexpr int32_t kObjVersion = 2882;           // SI_OBJ_VERSION
constexpr int32_t kInstall = 2944;              // SI_INSTALL
constexpr int32_t kServices = 2945;             // SI_SERVICES

}  // namespace Zeplibhelper400::detail::servermodel

#endif
