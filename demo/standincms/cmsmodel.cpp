/*
 * Builds a tree of property bags for one server and packs it into a wire object.
 * StateChangeMessage picks the top-level lists by form; the helpers write into a bag they are
 * given, and AddList hands each new member to a callback, so the nesting of the calls mirrors that
 * of the message. The parts refer to each other by id, which is why the ids are shared constants:
 * changing one place alone would leave an edge or parent id without its object.
 */
#include "cmsmodel.h"

#include <initializer_list>
#include <string>

#include <dunlib/refcount.h>
#include <dunlib/szepstring.h>
#include <zeplibhelper/wireob.h>

namespace StandInCms {
namespace {

using Dunlib400::SWCharString;
using Bag = Dunlib400::CSmartRefCountPtr<Zeplibhelper400::CWireObject>;
using Zeplibhelper400::CWireObject;

constexpr int32_t kServerId = 7000;
constexpr int32_t kServiceId = 101;
constexpr int32_t kContainerId = 201;
constexpr int32_t kNodeId = 9000;
constexpr int32_t kInstallId = 9100;
constexpr int32_t kServerType = 16;
constexpr int32_t kServiceType = 17;
constexpr int32_t kContainerType = 18;

int32_t Id(const char16_t* name) {
  return CWireObject::LookupProperty(Dunlib400::SWCharStringCI(SWCharString(name)));
}

// A numbered list under name in bag (SI_TOTAL and "1", "2"...); fill writes each member.
template <class Fill>
void AddList(CWireObject& bag, const char16_t* name, int32_t count, Fill fill) {
  Bag list = bag.SetPropBag(Id(name), 0);
  list->SetPropLong(Id(u"SI_TOTAL"), count, 0);
  // Members are named from 1: a count of 2 gives "1" and "2", and a count of 0 leaves a list with
  // only its total.
  for (int32_t n = 1; n <= count; ++n) {
    const std::string number = std::to_string(n);
    fill(*list->SetPropBag(std::u16string(number.begin(), number.end()).c_str(), 0));
  }
}

void Describe(CWireObject& object, int32_t id, int32_t type, const char16_t* name, const char16_t* cuid) {
  object.SetPropLong(Id(u"SI_ID"), id, 0);
  // Type 0 means that the object carries no type property, as for the node and the install.
  if (type) object.SetPropLong(Id(u"SI_OBTYPE"), type, 0);
  object.SetPropString(Id(u"SI_NAME"), SWCharString(name), 0);
  object.SetPropString(Id(u"SI_CUID"), SWCharString(cuid), 0);
}

void AddPlaceholder(CWireObject& object, const char16_t* name, const char16_t* value) {
  AddList(object, u"SI_PLACEHOLDERS", 1, [&](CWireObject& pair) {
    pair.SetPropString(Id(u"SI_NAME"), SWCharString(name), 0);
    pair.SetPropString(Id(u"SI_VALUE"), SWCharString(value), 0);
  });
}

// An edge names its target by id and version only; the target's description stands in a list of
// its own.
void Edge(CWireObject& edge, int32_t id, int32_t version) {
  edge.SetPropLong(Id(u"SI_ID"), id, 0);
  edge.SetPropLong(Id(u"SI_OBJ_VERSION"), version, 0);
}

// The model's rows enter the message here and nowhere else, in full messages and updates alike.
void ContainerEdge(CWireObject& edge, const ModelRecord& model, int32_t version) {
  Edge(edge, kContainerId, version);
  AddList(edge, u"SI_CONFIG", 1, [&](CWireObject& param) {
    param.SetPropString(Id(u"SI_NAME"), SWCharString(u"Rows"), 0);
    param.SetPropLong(Id(u"SI_VALUE"), model.rows, 0);
  });
}

void AddModelParts(CWireObject& message, bool withInstall) {
  AddList(message, u"SI_ENTERPRISENODE", 1, [](CWireObject& node) {
    Describe(node, kNodeId, 0, u"node", u"cuid-node");
    AddPlaceholder(node, u"%ROOT%", u"/node");
  });
  if (withInstall) {
    AddList(message, u"SI_INSTALL", 1, [](CWireObject& install) {
      Describe(install, kInstallId, 0, u"install", u"cuid-install");
      AddPlaceholder(install, u"%BIN%", u"/bin");
    });
  }
  AddList(message, u"SI_SERVICECONTAINER", 1, [](CWireObject& container) {
    Describe(container, kContainerId, kContainerType, u"container", u"cuid-container");
    // The parent is the node described above, so the two ids must stay equal.
    container.SetPropLong(Id(u"SI_PARENTID"), kNodeId, 0);
  });
  AddList(message, u"SI_SERVICES", 1, [](CWireObject& service) {
    Describe(service, kServiceId, kServiceType, u"service", u"cuid-service");
    service.SetPropLong(Id(u"SI_PARENTID"), kServerId, 0);
  });
}

}  // namespace

ZEP_ZEPi_info_wire_ob StateChangeMessage(const ModelRecord& model, int32_t version, MessageForm form) {
  Bag bag(new CWireObject());
  CWireObject& message = *bag;
  const bool update = form == MessageForm::Update || form == MessageForm::UpdateWithParts;
  // The parts and the kind of server object are chosen separately: UpdateWithParts counts as an
  // update yet passes this test, so it gets the parts and the update edge. Update alone skips the
  // parts.
  if (form != MessageForm::Update) AddModelParts(message, form != MessageForm::FullWithoutInstall);
  AddList(message, u"SI_SERVER", 1, [&](CWireObject& server) {
    Describe(server, kServerId, kServerType, model.server.c_str(), u"cuid-server");
    server.SetPropLong(Id(u"SI_OBJ_VERSION"), version, 0);
    if (update) {
      AddList(server, u"SI_ADM_UPD_SI_SERVICECONTAINER", 1,
              [&](CWireObject& edge) { ContainerEdge(edge, model, version); });
      // Leaves only the callback; the wire object below is still filled for an update.
      return;
    }
    server.SetPropBoolean(Id(u"SI_DISABLED_TARGET"), 0, 0);
    // The service edge stays at version 1, while the container edge follows the message's version.
    AddList(server, u"SI_HOSTED_SERVICES", 1, [](CWireObject& edge) { Edge(edge, kServiceId, 1); });
    AddList(server, u"SI_CONFIGURED_CONTAINERS", 1, [&](CWireObject& edge) { ContainerEdge(edge, model, version); });
  });
  ZEP_ZEPi_info_wire_ob object;
  // The same id as the SI_ID inside the bag.
  object.uid = static_cast<ZEP_ZEPi_UID>(kServerId);
  object.parentId = 0;
  object.name = Dunlib400::SZEPString(SWCharString(std::u16string_view(model.server))).wchar();
  object.objType = 0;
  object.options = 0;
  object.lastTimeStamp = 0;
  // Must follow the last change to the tree, since this call writes the bag out into the wire
  // object.
  message.Get(object.propBag, CWireObject::ePropNone, false);
  return object;
}

}  // namespace StandInCms
