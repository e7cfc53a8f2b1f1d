/*
 * Gathers what the server wants to tell the CMS in an update object that waits in PrivateData
 * until ShapeResponse picks it up for the next response. Both publishing paths start from
 * DraftUpdateObject, write into that draft and hand it over with setUpdateObject, so successive
 * publications add up in one object. PublishServerEnabledStatus is a thin layer over
 * PublishServiceEnabledStatus. The mutex is recursive, which lets a host hook publish while
 * TriggerStateChange already holds it on the same thread.
 */
#include "publishing.h"

#include <new>

#include <dunlib/logger.h>

#include "assertreport.h"
#include "modeldeltas.h"
#include "modelparts.h"

namespace Zeplibhelper400::detail::servermodel {

namespace {

using Lock = Dunlib400::JTCSynchronized<Dunlib400::JTCRecursiveMutex>;

// A copy of the pending update object to write into, else a new one.
BagPtr DraftUpdateObject(const PrivateData& data) {
  // Copying keeps the pending object untouched while the writers run, so a draft dropped halfway
  // leaves no trace in it. Fields published earlier and not written again carry over.
  BagPtr pending = data.getUpdateObject();
  return pending ? BagPtr(new CWireObject(*pending)) : CreateServerUpdateObject(data);
}

// No sets means the update gets no edge list for this side at all, and that counts as success.
bool WriteSide(CWireObject& update, int32_t listId, const EdgeWriter& side) {
  if (side.sets == 0) return true;
  BagPtr edges = siconfig::WritableBag(update, listId);
  return edges && side.write(*edges);
}

}  // namespace

BagPtr CreateServerUpdateObject(const PrivateData& data) {
  BagPtr server = data.getServerObject();
  if (!server) {
    ZEP_REPORT_ASSERTION("m_pd->getServerObject() != NULL",
                         "YORVSimpleFactory2::createServerUpdateObject - Server InfoObject is not yet available; can not "
                         "create update object.");
    return {};
  }
  if (const char* missing = MissingUpdateIdentity(*server)) {
    ZEP_REPORT_ASSERTION("false", std::string("YORVSimpleFactory2::createServerUpdateObject - Missing ") + missing +
                                      " property on source server object.");
    return {};
  }
  try {
    return BagPtr(new CWireObject(TypeHolder::URL_VERSION_3));
  } catch (const std::bad_alloc&) {
    ZEP_REPORT_ASSERTION("false", "YORVSimpleFactory2::createServerUpdateObject - memory allocation failure while "
                                  "creating server update object; creation aborted.");
    return {};
  }
}

bool PublishConfiguration(PrivateData& data, StateChangeHost& host, const EdgeWriter& services,
                          const EdgeWriter& containers, bool configIsValid) {
  Lock lock(data.mutex());
  if (!configIsValid) {
    STRACE(0, u"YORVSimpleFactory2::publishConfiguration - configuration is not valid; setting server SI_DISABLED to %1", 1);
    host.disableServer(true);
    data.setConfigValid(false);
    ZEP_REPORT_ASSERTION("configIsValid", "YORVSimpleFactory2::publishConfiguration: server will be disabled");
  }
  BagPtr baseline = data.getServerObject();
  if (!baseline) {
    ZEP_REPORT_ASSERTION("false", "YORVSimpleFactory2::publishConfiguration - Failed to create server update object; "
                                  "server infoobject not available.");
    return false;
  }
  BagPtr update = DraftUpdateObject(data);
  if (!update) {
    STRACE(0, u"YORVSimpleFactory2::publishConfiguration - Failed to create server update object.  Publication of "
              u"server settings failed.");
    throw std::bad_alloc();
  }
  siconfig::WriteLong(*update, kConfigError, configIsValid ? 0 : 1);
  if (!configIsValid) {
    siconfig::WriteBool(*update, kDisabled, true);
    siconfig::WriteBool(*update, kDisabledTarget, true);
    host.disableServer(true);
  }
  // The services side goes first; if either side fails the draft is dropped here, before the
  // pending object or the baseline's edges are touched.
  if (!WriteSide(*update, kUpdateServices, services) || !WriteSide(*update, kUpdateContainers, containers))
    return false;
  data.setUpdateObject(update);
  ApplyConfigActualDelta(kConfigActual, update.get(), baseline.get());
  if (configIsValid) data.setConfigValid(true);
  return true;
}

bool PublishServiceEnabledStatus(PrivateData& data, StateChangeHost& host, bool enabled, int32_t errorId) {
  Lock lock(data.mutex());
  STRACE(0, u"YORVSimpleFactory2::publishServiceEnabledStatusHelper - setting local server enable status to %1",
         enabled ? 1 : 0);
  // Enabling is not done here: TriggerStateChange switches the server on, once ShapeResponse has
  // weighed the published value against validity and the desired state.
  if (!enabled) host.disableServer(true);
  BagPtr update = DraftUpdateObject(data);
  if (!update) {
    ZEP_REPORT_ASSERTION("responseObject != NULL", "YORVSimpleFactory2::publishServiceEnabledStatusHelper - memory "
                                                   "allocation failure creating message response object.");
    return false;
  }
  if (!enabled && errorId != 0) siconfig::WriteLong(*update, kConfigError, errorId);
  siconfig::WriteBool(*update, kDisabled, !enabled);
  // With desired true and enabled false, SI_DISABLED and SI_DISABLED_TARGET both become true; with
  // desired false and enabled false only SI_DISABLED is written.
  if (data.getDesiredEnableState() != enabled) siconfig::WriteBool(*update, kDisabledTarget, !enabled);
  data.setUpdateObject(update);
  return true;
}

bool PublishServerEnabledStatus(PrivateData& data, StateChangeHost& host, bool enable) {
  Lock lock(data.mutex());
  // Must be set before the response is shaped, since ShapeResponse turns a published SI_DISABLED
  // of false into true while the configuration is not valid.
  if (enable) data.setConfigValid(true);
  return PublishServiceEnabledStatus(data, host, enable, 0);
}

}  // namespace Zeplibhelper400::detail::servermodel
