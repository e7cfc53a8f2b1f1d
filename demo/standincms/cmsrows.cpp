/*
 * Answers a query in three steps: Objects picks the matching records and builds each with its full
 * property set, AnswerQuery sorts them by name, and ToWire packs each into a bag with only the
 * selected properties. Because selection comes last, a query can match and sort on a name it does
 * not select. The code keeps no state of its own between calls and only reads the table and the
 * CMS's own record.
 */
#include "cmsrows.h"

#include <algorithm>
#include <functional>
#include <variant>

#include <dunlib/refcount.h>
#include <dunlib/szepstring.h>
#include <zeplibhelper/propertynames.h>
#include <zeplibhelper/wireob.h>

#include "infowireobject.h"

namespace StandInCms {
namespace {

using Dunlib400::CSmartRefCountPtr;
using Dunlib400::SWCharString;
using Zeplibhelper400::CWireObject;

using Texts = std::vector<std::u16string>;
using Longs = std::vector<int32_t>;
using Value = std::variant<int32_t, bool, std::u16string, Texts, Longs>;

struct Property {
  int32_t id;
  // The alternative held here decides the wire type that Set writes, so a record's builder must
  // pass exactly the type that clients expect.
  Value value;
};

// One object of the repository as the stand-in holds it.
struct Object {
  int32_t id;
  // 0 for the cluster object and the groups, which carry no SI_PARENTID property either.
  int32_t parentId;
  std::u16string name;
  std::vector<Property> properties;
};

// Gives the numeric id of a property name. ToWire compares these ids with those in
// query.properties.
int32_t Id(const char16_t* name) {
  return CWireObject::LookupProperty(Dunlib400::SWCharStringCI(SWCharString(name)));
}

// Members of a list are named by their number: "1", "2"...
std::u16string MemberName(int32_t number) {
  std::u16string name;
  // Decimal digits and the minus sign have the same code in UTF-16, so widening each char is
  // enough: 12 becomes u"12".
  for (char c : std::to_string(number)) name.push_back(static_cast<char16_t>(c));
  return name;
}

void SetMember(CWireObject& list, int32_t number, const std::u16string& text) {
  list.SetPropString(MemberName(number).c_str(), text.c_str(), 0);
}

void SetMember(CWireObject& list, int32_t number, int32_t value) {
  list.SetPropLong(MemberName(number).c_str(), value, 0);
}

// Writes a list as a nested bag with its count first. Two members give SI_TOTAL 2, "1" and "2"; an
// empty list still gives a bag, with SI_TOTAL 0. The element type picks the SetMember overload.
template <class List>
void SetList(CWireObject& bag, int32_t id, const List& members) {
  CSmartRefCountPtr<CWireObject> list = bag.SetPropBag(id, 0);
  list->SetPropLong(Zeplibhelper400::WP_SI_TOTAL_W, static_cast<int32_t>(members.size()), 0);
  int32_t number = 0;
  for (const auto& member : members) SetMember(*list, ++number, member);
}

// Dispatches on the type held by the variant. The last branch takes both list types, so a new
// scalar alternative in Value needs a branch of its own before it.
void Set(CWireObject& bag, const Property& property) {
  std::visit(
      [&](const auto& value) {
        using V = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<V, int32_t>)
          bag.SetPropLong(property.id, value, 0);
        else if constexpr (std::is_same_v<V, bool>)
          bag.SetPropBoolean(property.id, value ? 1 : 0, 0);
        else if constexpr (std::is_same_v<V, std::u16string>)
          bag.SetPropString(property.id, SWCharString(std::u16string_view(value)), 0);
        else
          SetList(bag, property.id, value);
      },
      property.value);
}

// The conditional on alive yields an int and so a long property, while disabled stays a bool and
// becomes a boolean one. Passing alive unchanged would change its type on the wire.
Object ServerObject(const ServerRecord& server) {
  return {server.id, kServersFolderId, server.name,
          {{Id(u"SI_ID"), server.id},
           {Id(u"SI_NAME"), server.name},
           {Id(u"SI_PARENTID"), kServersFolderId},
           {Id(u"SI_SERVER_NAME"), server.serverName},
           {Id(u"SI_SERVER_KIND"), server.kind},
           {Id(u"SI_SERVER_IOR"), server.ior},
           {Id(u"SI_SERVER_IS_ALIVE"), server.alive ? 1 : 0},
           {Id(u"SI_DISABLED"), server.disabled}}};
}

Object ClusterObject(const Table& table) {
  const std::u16string name = u"Cluster Information";
  return {kClusterObjectId, 0, name,
          {{Id(u"SI_ID"), kClusterObjectId}, {Id(u"SI_NAME"), name}, {Id(u"SI_CLUSTER_NAME"), table.cluster}}};
}

Object GroupObject(const GroupRecord& group) {
  return {group.id, 0, group.name,
          {{Id(u"SI_ID"), group.id},
           {Id(u"SI_NAME"), group.name},
           {Id(u"SI_GROUP_MEMBERS"), group.members},
           {Id(u"SI_SUBGROUPS"), group.subgroups}}};
}

Object ServiceObject(const ServiceRecord& service) {
  return {service.id, kServicesFolderId, service.name,
          {{Id(u"SI_ID"), service.id},
           {Id(u"SI_NAME"), service.name},
           {Id(u"SI_PARENTID"), kServicesFolderId},
           {Id(u"SI_CUID"), service.cuid}}};
}

// A condition the query leaves out matches every server, and those given must all hold. Kind "PJS"
// with like "srv%" takes a "pjs" server named "srv1.pjs" but not one named "west.pjs".
bool ServerMatches(const Query& query, const ServerRecord& server) {
  if (query.kind && !SameText(server.kind, *query.kind)) return false;
  if (!query.name) return true;
  return query.like ? MatchesLike(server.name, *query.name) : SameText(server.name, *query.name);
}

std::vector<Object> Objects(const Query& query, const Table& table, const ServerRecord& self) {
  std::vector<Object> objects;
  switch (query.form) {
    case Query::Form::Servers:
      // The cluster object skips ServerMatches, so a kind or name in the query does not exclude
      // it.
      if (query.clusterRow) objects.push_back(ClusterObject(table));
      for (const ServerRecord& server : table.servers)
        if (ServerMatches(query, server)) objects.push_back(ServerObject(server));
      // The CMS's own record is not part of the table, but it has to pass the same conditions as
      // the table's servers.
      if (ServerMatches(query, self)) objects.push_back(ServerObject(self));
      break;
    case Query::Form::Groups:
      // Looping over the table rather than the ids means that an unknown id gives no row and an id
      // asked for twice does not double the row.
      for (const GroupRecord& group : table.groups)
        if (std::find(query.groupIds.begin(), query.groupIds.end(), group.id) != query.groupIds.end())
          objects.push_back(GroupObject(group));
      break;
    case Query::Form::Services:
      for (const ServiceRecord& service : table.services) objects.push_back(ServiceObject(service));
      break;
  }
  return objects;
}

// Properties are written in the object's order, not the query's, and an id selected twice is
// written once. The id, parent id and name also go into the row's header, whether or not they were
// selected.
ZEP_ZEPi_info_wire_ob3 ToWire(const Object& object, const std::vector<int32_t>& selected) {
  CSmartRefCountPtr<CWireObject> bag(new CWireObject(Zeplibhelper400::TypeHolder::UrlVersion(3)));
  for (const Property& property : object.properties)
    if (std::find(selected.begin(), selected.end(), property.id) != selected.end()) Set(*bag, property);
  const Dunlib400::SZEPString name{SWCharString(std::u16string_view(object.name))};
  return ZepDemo::InfoWireObject3(
      {static_cast<CORBA::ULong>(object.id), static_cast<CORBA::ULong>(object.parentId), name.wchar(), 0}, *bag);
}

}  // namespace

std::vector<ZEP_ZEPi_info_wire_ob3> AnswerQuery(const Query& query, const Table& table, const ServerRecord& self) {
  std::vector<Object> objects = Objects(query, table, self);
  // A stable sort keeps objects whose names differ only in letter case in the order Objects built
  // them: table order, with the CMS's own record last.
  std::stable_sort(objects.begin(), objects.end(),
                   [](const Object& a, const Object& b) { return LessText(a.name, b.name); });
  std::vector<ZEP_ZEPi_info_wire_ob3> rows;
  rows.reserve(objects.size());
  for (const Object& object : objects) rows.push_back(ToWire(object, query.properties));
  return rows;
}

}  // namespace StandInCms
