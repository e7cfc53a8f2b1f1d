/*
 * Folds a server's configuration responses into a stored model and renders that model as text.
 * Merge finds the model, reads the plain properties through typed helpers, walks the service and
 * container lists into one map of edges, and describes the result. A property absent from a
 * response leaves the earlier value standing, so the model accumulates over several responses. The
 * helpers take no lock; the class's methods hold the mutex for their whole run.
 */
#include "cmsapplied.h"

#include <type_traits>

#include <dunlib/refcount.h>
#include <dunlib/swcharstring.h>

#include "lineoutput.h"

namespace StandInCms {
namespace {

using Zeplibhelper400::CWireObject;
using ConstBag = Dunlib400::CSmartRefCountPtr<const CWireObject>;

int32_t Id(const char16_t* name) {
  return CWireObject::LookupProperty(Dunlib400::SWCharStringCI(Dunlib400::SWCharString(name)));
}

std::optional<int32_t> Long(const CWireObject& bag, const char16_t* name) {
  int32_t value = 0;
  // The type test makes a property of another type count as absent, and nullopt keeps a missing
  // number apart from a real 0.
  if (!bag.isLongProp(Id(name)) || !bag.GetPropLong(Id(name), value)) return std::nullopt;
  return value;
}

std::optional<std::u16string> Text(const CWireObject& bag, const char16_t* name) {
  Dunlib400::SWCharString value;
  // Presence is tested here, not type; nullopt keeps a missing property apart from an empty text.
  if (!bag.isExistingPropName(Id(name)) || !bag.GetPropString(Id(name), value)) return std::nullopt;
  return std::u16string(value.view());
}

ConstBag Nested(const CWireObject& bag, const char16_t* name) {
  return bag.isBagProp(Id(name)) ? bag.GetPropBag(Id(name)) : ConstBag();
}

// The member bags of a numbered list, in the order the bag holds them;
// a walk over what arrived, whatever SI_TOTAL claims.
std::vector<ConstBag> Members(const ConstBag& list) {
  std::vector<ConstBag> members;
  if (!list) return members;
  for (CWireObject::PropIterator it = list->GetPropertyIteratorNoDeletes(); !it.IsEnd(); ++it)
    if (list->isBagProp(it.GetKey())) members.push_back(list->GetPropBag(it.GetKey()));
  return members;
}

AppliedParam ParamOf(const CWireObject& param) {
  AppliedParam applied;
  // The name falls back to "?" so that the line still shows a parameter that arrived without one.
  applied.name = Text(param, u"SI_NAME").value_or(u"?");
  applied.value = Text(param, u"SI_VALUE").value_or(u"");
  if (ConstBag error = Nested(param, u"SI_ERROR_DESCRIPTION")) {
    applied.refused = Text(*error, u"SI_BAD_VALUE");
    applied.errorId = Long(*error, u"SI_ERROR_ID");
  }
  return applied;
}

void MergeEdges(AppliedModel& model, const CWireObject& response, const char16_t* listName, bool container) {
  for (const ConstBag& edge : Members(Nested(response, listName))) {
    const std::optional<int32_t> id = Long(*edge, u"SI_ID");
    // The id is the map key, so an edge without one cannot be filed and is skipped.
    if (!id) continue;
    AppliedEdge& applied = model.edges[*id];
    // Both lists share the map: an id found in each ends up as a container, because Merge handles
    // the containers last.
    applied.container = container;
    if (std::optional<int32_t> version = Long(*edge, u"SI_OBJ_VERSION")) applied.version = version;
    // Without this bag the edge keeps its earlier parameters; with an empty one it loses them all.
    if (ConstBag actual = Nested(*edge, u"SI_CONFIG_ACTUAL")) {
      applied.params.clear();
      for (const ConstBag& param : Members(actual)) applied.params.push_back(ParamOf(*param));
    }
  }
}

template <class T>
std::string Shown(const std::optional<T>& value) {
  if (!value) return "unknown";
  if constexpr (std::is_same_v<T, bool>)
    return *value ? "true" : "false";
  else
    return std::to_string(*value);
}

std::string Describe(const std::u16string& server, const AppliedModel& model) {
  std::string line = ZepDemo::Printable(server) + " version " + Shown(model.version) + " disabled " +
                     Shown(model.disabled) + " config error " + Shown(model.configError);
  for (const auto& [id, edge] : model.edges) {
    line += (edge.container ? " container " : " service ") + std::to_string(id) + " version " + Shown(edge.version) + ":";
    for (const AppliedParam& param : edge.params) {
      line += " " + ZepDemo::Printable(param.name) + "=" + ZepDemo::Printable(param.value);
      // Either detail is enough: a bad value 5000 with no error id gives "(refused 5000, error
      // unknown)".
      if (param.refused || param.errorId)
        line += " (refused " + ZepDemo::Printable(param.refused.value_or(u"")) + ", error " + Shown(param.errorId) + ")";
    }
  }
  return line;
}

}  // namespace

void AppliedModels::Start(const std::u16string& server) {
  std::lock_guard<std::mutex> lock(mutex_);
  models_[server] = AppliedModel();
}

std::optional<std::string> AppliedModels::Merge(const std::u16string& server, const CWireObject& response) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = models_.find(server);
  if (found == models_.end()) return std::nullopt;
  AppliedModel& model = found->second;
  // Set before anything is read, so a response without known properties counts as an answer too.
  model.answered = true;
  if (std::optional<int32_t> version = Long(response, u"SI_OBJ_VERSION")) model.version = version;
  int disabled = 0;
  if (response.isBoolProp(Id(u"SI_DISABLED")) && response.GetPropBoolean(Id(u"SI_DISABLED"), disabled))
    model.disabled = disabled != 0;
  if (std::optional<int32_t> error = Long(response, u"SI_CONFIG_ERROR")) model.configError = error;
  MergeEdges(model, response, u"SI_ADM_UPD_SI_SERVICE", false);
  MergeEdges(model, response, u"SI_ADM_UPD_SI_SERVICECONTAINER", true);
  // Still under the lock, so the line shows the model as this response left it.
  return Describe(server, model);
}

bool AppliedModels::Answered(const std::u16string& server) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = models_.find(server);
  return found != models_.end() && found->second.answered;
}

}  // namespace StandInCms
