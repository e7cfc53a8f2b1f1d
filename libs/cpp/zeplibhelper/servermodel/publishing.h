#ifndef ZEPLIBHELPER_SERVERMODEL_PUBLISHING_H
#define ZEPLIBHELPER_SERVERMODEL_PUBLISHING_H

// What a configurable server tells the CMS in the response to the next
// state-change message: the configuration it applied, its configuration
// error and its disabled state, gathered in the pending update object.
//
// Each operation holds data.mutex() throughout, so publications from any
// thread are serialised with each other and with messages. A publication
// writes into a copy of the pending object and makes it the pending one
// only when every write succeeded; a failed one leaves the pending object
// and the configuration's validity as they were (disabling stays).

#include <cstdint>
#include <functional>

#include "statechange.h"

namespace Zeplibhelper400::detail::servermodel {

// One side's actual parameter sets: how many, and the writer of the edge
// list (false when it failed).
struct EdgeWriter {
  unsigned sets = 0;
  std::function<bool(CWireObject& edges)> write;
};

// A new empty update object (UrlVersion 3); empty (reported) without a
// baseline or when it lacks SI_ID, SI_OBTYPE or SI_OBJ_VERSION.
BagPtr CreateServerUpdateObject(const PrivateData& data);

// SI_CONFIG_ERROR 0 or 1, the two sides' edge lists, and for an invalid
// configuration SI_DISABLED and SI_DISABLED_TARGET true (and the server
// disabled); the published actual sets go into the baseline's edges. False
// without a baseline and when a writer fails; std::bad_alloc when no update
// object can be made although the baseline exists.
bool PublishConfiguration(PrivateData& data, StateChangeHost& host, const EdgeWriter& services,
                          const EdgeWriter& containers, bool configIsValid);
// SI_DISABLED, the error id of a disabled server (when not 0), and
// SI_DISABLED_TARGET where the CMS wants otherwise. Only ever disables.
bool PublishServiceEnabledStatus(PrivateData& data, StateChangeHost& host, bool enabled, int32_t errorId);
// With enable, the configuration counts as valid from now on.
bool PublishServerEnabledStatus(PrivateData& data, StateChangeHost& host, bool enable);

}  // namespace Zeplibhelper400::detail::servermodel

#endif
