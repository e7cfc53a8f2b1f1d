#ifndef ZEPLIBHELPER_SERVERMODEL_STATECHANGE_H
#define ZEPLIBHELPER_SERVERMODEL_STATECHANGE_H

// A state-change message applied to a factory's model: the version check,
// the deltas onto the baseline, the hooks of the host in their order, the
// enabled state and the response object.
//
// TriggerStateChange holds data.mutex() from the extraction's end to its
// return, through every call of the host (which may publish or query on the
// same thread). A message whose version check fails changes nothing but the
// server token and gets an empty result. Throws SIStateError 1 or 2 (the
// message's parts stored all the same), std::bad_alloc, and what the host or
// a bag operation throws, each traced or reported and thrown on.

#include <dunlib/swcharstring.h>
#include <zeplibhelper/sistateerror.h>

#include "privatedata.h"

namespace Zeplibhelper400::detail::servermodel {

// The factory's side of a message: its token, its enabled state and its hooks.
class StateChangeHost {
 public:
  virtual ~StateChangeHost() = default;
  virtual void setServerToken(const Dunlib400::SWCharString& token) = 0;
  virtual Dunlib400::SWCharString getServerToken() const = 0;
  virtual void disableServer(bool disabled) = 0;
  virtual void SIConfigChangeNotification() = 0;
  virtual void SIEnableNotification(bool enabled) = 0;
  virtual void SIServerTokenNotification(const Dunlib400::SWCharString& token) = 0;
  virtual void SIAuditFieldsChangeNotification() = 0;
};

// The response object, or empty for a null or stale message.
ConstBagPtr TriggerStateChange(PrivateData& data, StateChangeHost& host, const CWireObject* message);

}  // namespace Zeplibhelper400::detail::servermodel

#endif
