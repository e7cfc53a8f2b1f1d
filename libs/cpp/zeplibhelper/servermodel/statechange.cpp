/*
 * Merges one message into the factory's model and builds the answer. TriggerStateChange pulls the
 * parts out of the message and lays them over the held ones; Apply checks completeness and
 * version, updates or creates the baseline and calls the host's hooks; ShapeResponse then turns
 * whatever was published into the response. That order matters, because validity and the pending
 * object are read after the hooks have had the chance to set them. Errors leave as exceptions,
 * while a stale message ends in an empty result.
 */
#include "statechange.h"

#include <new>
#include <string>

#include <dunlib/logger.h>

#include "assertreport.h"
#include "modeldeltas.h"
#include "modelparts.h"
#include "versioncheck.h"

#define ZEP_STATE_CHANGE_TEXT(text) u"YORVSimpleFactory2::triggerStateChangeNotifications - " text

namespace Zeplibhelper400::detail::servermodel {

namespace {

using Lock = Dunlib400::JTCSynchronized<Dunlib400::JTCRecursiveMutex>;

const std::string kPrefix = "YORVSimpleFactory2::triggerStateChangeNotifications - ";

// Stores the merged parts before throwing, so a later message that carries just what was lacking
// can complete the model.
[[noreturn]] void Refuse(PrivateData& data, const ModelParts& parts, SIStateError error, const char* expression,
                         const char* text) {
  data.setParts(parts);
  ZEP_REPORT_ASSERTION(expression, kPrefix + text);
  throw error;
}

const char16_t* Flag(bool value) { return value ? u"1" : u"0"; }

// Step 16: the response and the enabled state the factory takes.
struct Response {
  BagPtr object;
  bool enabled;
};

// A response that enables the server leaves SI_DISABLED_TARGET unwritten; a disabling one sets it
// to true.
void WriteDisabled(CWireObject& response, bool disabled) {
  siconfig::WriteBool(response, kDisabled, disabled);
  if (disabled) siconfig::WriteBool(response, kDisabledTarget, true);
}

// The server comes out enabled only when that is desired and the configuration is valid; a
// published SI_DISABLED can hold it down but never lift it. For example, desired, valid and
// published all true give disabled, while published false with valid false is rewritten to true.
Response ShapeResponse(PrivateData& data, bool targetPresent) {
  BagPtr pending = data.getUpdateObject();
  const bool valid = data.isConfigValid();
  const bool desired = data.getDesiredEnableState();
  if (!pending) {
    BagPtr fresh(new CWireObject(TypeHolder::URL_VERSION_3));
    if (!targetPresent) {
      STRACE(0, ZEP_STATE_CHANGE_TEXT(u"no incoming disabled information; SI_DISABLED will not be on response object"));
      return {fresh, desired && valid};
    }
    STRACE(0, ZEP_STATE_CHANGE_TEXT(u"no response object published, disabled info exists in target settings."));
    const bool disabled = !(desired && valid);
    WriteDisabled(*fresh, disabled);
    return {fresh, !disabled};
  }
  bool enabled;
  if (std::optional<bool> published = siconfig::ReadBool(*pending, kDisabled)) {
    bool disabled = *published;
    if (!disabled && !valid) {
      STRACE(0, ZEP_STATE_CHANGE_TEXT(u"server configuration is not valid; server can not be enabled."));
      disabled = true;
    }
    if (!desired) disabled = true;
    STRACE(0, ZEP_STATE_CHANGE_TEXT(u"reponse object published, SI_DISABLED exists and is %1"), Flag(disabled));
    siconfig::WriteBool(*pending, kDisabled, disabled);
    enabled = !disabled;
  } else if (targetPresent) {
    const bool disabled = !(desired && valid);
    WriteDisabled(*pending, disabled);
    STRACE(0, ZEP_STATE_CHANGE_TEXT(u"response object published, without SI_DISABLED.  Calculating it from known information."));
    enabled = !disabled;
  } else {
    STRACE(0, ZEP_STATE_CHANGE_TEXT(u"response object published, no disabled information in incoming target object."));
    enabled = desired && valid;
  }
  SyncDisabledState(data.getServerObject().get(), pending.get());
  // A publication is answered once: after this the next one starts from a new object instead of a
  // copy of this one. The returned pointer keeps the object alive.
  data.setUpdateObject({});
  return {pending, enabled};
}

ConstBagPtr Apply(PrivateData& data, StateChangeHost& host, const ModelParts& parts, const CWireObject& incoming) {
  // Tested on the merged parts, so a message may omit a part the model already holds. It runs
  // before the version check, hence an incomplete message is refused even if it is also stale.
  if (!PrivateData::IsCompleteExceptForServer(parts))
    Refuse(data, parts, STATE_ERROR_INCOMPLETE_MODEL, "false", "the incoming message is incomplete.  Server can not be configured.");
  const bool configChanged = HasConfigChanges(&incoming);
  const bool auditChanged = HasAuditFieldChanges(&incoming);
  const bool targetPresent = HasDisabledTarget(&incoming);

  BagPtr baseline = data.getServerObject();
  if (baseline) {
    if (!VersionCheck(baseline.get(), &incoming)) {
      STRACE(0, ZEP_STATE_CHANGE_TEXT(u"version check failed.  Ignoring request message."));
      // The parts have not been stored yet, so leaving here keeps the model and the pending object
      // as they were, and no hook runs.
      return {};
    }
    data.setParts(parts);
    if (!data.modelIsComplete()) Refuse(data, parts, STATE_ERROR_INCOMPLETE_MODEL, "false", "Incomplete model");
    if (configChanged) ApplyConfigActualDelta(kConfig, &incoming, baseline.get());
    if (auditChanged) ApplyConfigActualDelta(kEnabledAuditEvents, &incoming, baseline.get());
    if (std::optional<bool> target = siconfig::ReadBool(incoming, kDisabledTarget))
      siconfig::WriteBool(*baseline, kDisabledTarget, *target);
    // Raises the bar for the next VersionCheck: with the baseline at 5 and a message at 7, a later
    // message at 6 is rejected.
    CopyObjectVersion(&incoming, baseline.get());
  } else {
    // An update message is a change to an existing baseline, and here there is none to apply it
    // to.
    if (IsUpdateMessage(&incoming))
      Refuse(data, parts, STATE_ERROR_NOT_INITIALIZED, "false",
             "server received an update message, but the server is not yet initialized.  Update rejected.");
    // Without these no response could be made for it: refused here, not
    // misreported as an allocation failure when the server publishes.
    if (MissingUpdateIdentity(incoming))
      Refuse(data, parts, STATE_ERROR_INCOMPLETE_MODEL, "false",
             "the incoming server object lacks SI_ID, SI_OBTYPE or SI_OBJ_VERSION.  Server can not be configured.");
    data.setParts(parts);
    // A copy, because later messages write their deltas into the baseline, while the incoming
    // object is const.
    baseline.reset(new CWireObject(incoming));
    data.setServerObject(baseline);
  }
  // Marked before SIConfigChangeNotification, so a hook that asks isConfigStale() already sees the
  // change.
  if (configChanged) data.setConfigStale(true);
  // Taken from the baseline, which has either this message's target or the one kept from earlier.
  // A target of true gives a desired state of false.
  if (std::optional<bool> target = siconfig::ReadBool(*baseline, kDisabledTarget))
    data.setDesiredEnableState(!*target);

  // The hooks run with the mutex held, so other threads wait for the model until they return. What
  // a hook publishes lands in the pending object that ShapeResponse reads next.
  if (configChanged) host.SIConfigChangeNotification();
  if (targetPresent) {
    host.SIEnableNotification(data.getDesiredEnableState());
    host.SIServerTokenNotification(host.getServerToken());
  }
  if (auditChanged) host.SIAuditFieldsChangeNotification();

  Response response = ShapeResponse(data, targetPresent);
  // Applies the outcome in both directions: this is where the server gets enabled, after the hooks
  // have run.
  host.disableServer(!response.enabled);
  PruneResponseEdges(response.object.get(), &incoming);
  CopyVersionsToResponse(data.getServerObject().get(), response.object.get());
  if (std::optional<bool> disabled = siconfig::ReadBool(*response.object, kDisabled))
    STRACE(0, ZEP_STATE_CHANGE_TEXT(u"response object has SI_DISABLED value of %1"), Flag(*disabled));
  else
    STRACE(0, ZEP_STATE_CHANGE_TEXT(u"response object has no SI_DISABLED field"));
  return response.object;
}

}  // namespace

ConstBagPtr TriggerStateChange(PrivateData& data, StateChangeHost& host, const CWireObject* message) {
  if (!message) return {};
  try {
    // Done before any check, so a message refused or ignored further on has still replaced the
    // token.
    if (std::optional<Dunlib400::SWCharString> token = siconfig::ReadString(*message, kToken))
      host.setServerToken(*token);
    bool error = false;
    ModelParts incomingParts;
    incomingParts.node = ExtractEnterpriseNode(message, error);
    incomingParts.install = ExtractInstall(message, error);
    incomingParts.container = ExtractServiceContainer(message, error);
    incomingParts.services = ExtractServices(message, error);
    ConstBagPtr server = ExtractServer(message, error);

    // The extraction above works on the message alone and needs no lock; from here on the model is
    // read and changed as one step.
    Lock lock(data.mutex());
    ModelParts parts = data.getParts();
    // Works on a copy of the held parts, so nothing is stored until Apply or Refuse does it.
    parts.TakeOver(incomingParts);
    if (!server)
      Refuse(data, parts, STATE_ERROR_INCOMPLETE_MODEL, "incomingServer",
             "the incoming message is missing server object information.  Server can not be configured.");
    return Apply(data, host, parts, *server);
  } catch (SIStateError error) {
    if (error == STATE_ERROR_INCOMPLETE_MODEL)
      STRACE(0, ZEP_STATE_CHANGE_TEXT(u"caught incomplete model exception"));
    else if (error == STATE_ERROR_NOT_INITIALIZED)
      STRACE(0, ZEP_STATE_CHANGE_TEXT(u"caught model exception; server not initialized, incremental message rejected"));
    else if (error == STATE_ERROR_UNKNOWN)
      STRACE(0, ZEP_STATE_CHANGE_TEXT(u"caught unknown error model exception"));
    // A bare throw passes on the original exception, so the caller sees the same error code that
    // Refuse raised.
    throw;
  } catch (const std::bad_alloc&) {
    ZEP_REPORT_ASSERTION("false", "YORVSimpleFactory2::triggerStateChangeNotifications - Out of memory");
    throw;
  } catch (...) {
    ZEP_REPORT_ASSERTION("false", "YORVSimpleFactory2::triggerStateChangeNotifications - Unexpected exception");
    throw;
  }
}

}  // namespace Zeplibhelper400::detail::servermodel
