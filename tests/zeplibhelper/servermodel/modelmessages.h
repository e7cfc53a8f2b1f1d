#ifndef TESTS_ZEPLIBHELPER_SERVERMODEL_MODELMESSAGES_H
#define TESTS_ZEPLIBHELPER_SERVERMODEL_MODELMESSAGES_H

// State-change messages built by hand: edges, server objects, the parts of
// a model and whole messages, and the reports of the factory's model code.

#include <string>
#include <vector>

#include "../../../libs/cpp/zeplibhelper/servermodel/modelids.h"
#include "../siconfig/configbags.h"

namespace modeltest {

using configtest::BagPtr;
using configtest::ConstBagPtr;
using configtest::Describe;
using configtest::Element;
using configtest::MakeBag;
using configtest::MakeList;
using configtest::Prop;
using Dunlib400::SWCharString;
using Zeplibhelper400::CWireObject;
namespace ids = Zeplibhelper400::detail::servermodel;

// An edge to object id at a version; config, when given, is its SI_CONFIG.
inline BagPtr Edge(int32_t id, int32_t version, BagPtr config = {}) {
  BagPtr edge = MakeBag({{ids::kId, id}, {ids::kObjVersion, version}});
  if (config) configtest::Put(*edge, {ids::kConfig, config});
  return edge;
}

// A desired set with one long parameter.
inline BagPtr ConfigWith(const char16_t* name, int32_t value) {
  return MakeList({MakeBag({{ids::kName, name}, {ids::kValue, value}})});
}

// A server object: version, the target when given, and edge lists under their ids.
struct ServerSpec {
  int32_t version = 1;
  std::optional<bool> disabledTarget;
  std::vector<std::pair<int32_t, BagPtr>> lists;
};

inline BagPtr Server(const ServerSpec& spec) {
  BagPtr server = MakeBag({{ids::kId, 7000}, {ids::kObType, 16}, {ids::kName, u"server"},
                           {ids::kObjVersion, spec.version}, {ids::kCuid, u"cuid-server"}});
  if (spec.disabledTarget) configtest::Put(*server, {ids::kDisabledTarget, *spec.disabledTarget});
  for (const auto& [id, list] : spec.lists) configtest::Put(*server, {id, list});
  return server;
}

// A full server object with service edges 101, 102 and container edge 201 at version 1.
inline BagPtr FullServer(int32_t version, std::optional<bool> target) {
  return Server({version, target,
                 {{ids::kHostedServices, MakeList({Edge(101, 1, ConfigWith(u"Rows", 5)), Edge(102, 1)})},
                  {ids::kConfiguredContainers, MakeList({Edge(201, 1)})}}});
}

inline BagPtr Service(int32_t id, const char16_t* name, const char16_t* cuid) {
  return MakeBag({{ids::kId, id}, {ids::kName, name}, {ids::kCuid, cuid}, {ids::kParentId, 7000}, {ids::kObType, 17}});
}

inline BagPtr Placeholders(std::initializer_list<std::pair<const char16_t*, const char16_t*>> pairs) {
  BagPtr list = MakeBag({{ids::kTotal, static_cast<int32_t>(pairs.size())}});
  int32_t n = 0;
  for (const auto& [name, value] : pairs) configtest::Put(*list, {Element(++n), MakeBag({{ids::kName, name}, {ids::kValue, value}})});
  return list;
}

// The model parts of a message.
enum Part : unsigned { kNode = 1, kInstall = 2, kContainer = 4, kServices = 8, kAllParts = 15 };

inline void AddParts(CWireObject& message, unsigned parts) {
  if (parts & kNode)
    configtest::Put(message, {ids::kEnterpriseNode,
                              MakeList({MakeBag({{ids::kId, 9000}, {ids::kName, u"node"}, {ids::kCuid, u"cuid-node"},
                                                 {ids::kPlaceholders, Placeholders({{u"%ROOT%", u"/node"}, {u"%LOG%", u"/log"}})}})})});
  if (parts & kInstall)
    configtest::Put(message, {ids::kInstall,
                              MakeList({MakeBag({{ids::kId, 9100}, {ids::kName, u"install"}, {ids::kCuid, u"cuid-shared"},
                                                 {ids::kPlaceholders, Placeholders({{u"%ROOT%", u"/install"}, {u"%BIN%", u"/bin"}})}})})});
  if (parts & kContainer)
    configtest::Put(message, {ids::kServiceContainer,
                              MakeList({MakeBag({{ids::kId, 201}, {ids::kName, u"container"}, {ids::kCuid, u"cuid-shared"},
                                                 {ids::kParentId, 9000}, {ids::kObType, 18}})})});
  if (parts & kServices)
    configtest::Put(message, {ids::kServices, MakeList({Service(101, u"alpha", u"cuid-a"), Service(102, u"beta", u"cuid-b")})});
}

// A message with the given parts and, when given, the server object.
inline BagPtr Message(unsigned parts, BagPtr server) {
  BagPtr message = MakeBag({});
  AddParts(*message, parts);
  if (server) configtest::Put(*message, {ids::kServer, MakeList({server})});
  return message;
}

// The messages of the assertion reports made.
inline std::vector<std::string> Reports(const Dunlib400::SLogCapture& capture) {
  std::vector<std::string> reports;
  for (const Dunlib400::SAssertRecord& record : capture.Assertions()) reports.push_back(ZepTest::Narrow(record.message));
  return reports;
}

inline std::vector<std::string> Traces(const Dunlib400::SLogCapture& capture) {
  std::vector<std::string> traces;
  for (const Dunlib400::STraceRecord& record : capture.Traces()) traces.push_back(ZepTest::Narrow(record.text));
  return traces;
}

inline ConstBagPtr Nested(const ConstBagPtr& bag, int32_t id) {
  return bag && bag->isBagProp(id) ? bag->GetPropBag(id) : ConstBagPtr();
}

inline std::optional<int32_t> Long(const ConstBagPtr& bag, int32_t id) {
  int32_t value = 0;
  if (!bag || !bag->GetPropLong(id, value)) return std::nullopt;
  return value;
}

// The container edge of SI_ID id of a server object.
inline ConstBagPtr ContainerEdge(const ConstBagPtr& server, int32_t id) {
  ConstBagPtr edges = Nested(server, ids::kConfiguredContainers);
  for (int32_t n = 1; edges && n <= Long(edges, ids::kTotal).value_or(0); ++n) {
    ConstBagPtr edge = Nested(edges, Element(n));
    if (edge && Long(edge, ids::kId) == id) return edge;
  }
  return {};
}

inline std::string Describe(const ConstBagPtr& bag) { return bag ? Describe(*bag) : std::string("(none)"); }

}  // namespace modeltest

#endif
