// RawCMSDirectory: member lists and the member servers of server groups.

#include <zepframework/rawcmsdirectory.h>

#include <optional>
#include <vector>

#include <dunlib/stringconv.h>
#include <zeplibhelper/zepframeworkexception.h>

#include "directoryproperties.h"
#include "directoryquerytext.h"
#include "frameworkmessages.h"

namespace Zeplibhelper400 {

using Dunlib400::SISet;
using Dunlib400::SWCharString;

namespace {

// Calls add(bag of the list, member number) for each member of the list under id.
template <class Add>
void ForEachMember(CPropWireObject& bag, int32_t id, const Add& add) {
  CPropWireObject::Ptr list;
  if (bag.GetPropertyBag(id, list) != CPropWireObject::PWO_OK || !list) return;
  list->SetMemberManagedProperties(detail::kPropTotal, Dunlib400::SWCharStringCI());
  int32_t count = 0;
  list->GetMemberCount(count);
  for (int32_t n = 1; n <= count; ++n) add(*list, n);
}

// Lets go of the member lists opened as child bags of the rows (a row and
// its children hold each other), whichever way the scope ends.
class RowsRelease {
 public:
  explicit RowsRelease(const IDirectory::Rows& rows) : rows_(rows) {}
  ~RowsRelease() {
    for (const CPropWireObject::Ptr& row : rows_) row->RemoveChildReferences();
  }
  RowsRelease(const RowsRelease&) = delete;
  RowsRelease& operator=(const RowsRelease&) = delete;

 private:
  const IDirectory::Rows& rows_;
};

}  // namespace

void RawCMSDirectory::getManagedProperties(CPropWireObject& bag, int32_t id, SISet<SWCharString>& out) {
  ForEachMember(bag, id, [&](CPropWireObject& list, int32_t n) {
    SWCharString member;
    int32_t flags = 0;
    if (list.GetMember(n, member, flags)) out.insert(member);
  });
}

void RawCMSDirectory::getManagedProperties(CPropWireObject& bag, int32_t id, SISet<int>& out) {
  ForEachMember(bag, id, [&](CPropWireObject& list, int32_t n) {
    int32_t member = 0;
    int32_t flags = 0;
    if (list.GetMember(n, member, flags)) out.insert(member);
  });
}

// Depth first, as a recursion over the subgroups of each row would ask, but
// with a stack of its own: a long chain of subgroups cannot exhaust the
// thread's stack. Each stack entry holds the subgroup sets of one answered
// query that are still to be asked.
void RawCMSDirectory::buildServerGroupInfo(const SISet<int>& groups, ZEP_ZEPi_InfoStoreEx3_ptr store,
                                           SISet<int>& visited, SISet<SWCharString>& members) {
  const int32_t membersId = detail::GroupMembersPropertyId();
  const int32_t subgroupsId = detail::SubgroupsPropertyId();
  struct Pending {
    std::vector<SISet<int>> subgroups;
    size_t next = 0;
  };

  // Asks for the groups not yet visited; their rows' subgroups, or nothing when none was new.
  const auto ask = [&](const SISet<int>& wanted) -> std::optional<Pending> {
    SWCharString idList;
    for (int group : wanted) {
      if (!visited.insert(group).second) continue;
      idList += Dunlib400::SWCharStringConv::ToString(group);
      idList += u',';
    }
    if (idList.isEmpty()) return std::nullopt;
    idList = idList.left(idList.length() - 1);
    const SWCharString query = detail::GroupQueryText(idList);
    Rows rows;
    const RowsRelease release(rows);
    doQuery(store, query, rows);
    if (rows.empty())
      throw ZEPFrameworkException(ZEPFrameworkException::NO_SERVER_GROUP, query.c_str(), detail::kMsgNoServerGroup,
                                  idList.c_str());
    Pending pending;
    for (const CPropWireObject::Ptr& row : rows) {
      getManagedProperties(*row, membersId, members);
      SISet<int> subgroups;
      getManagedProperties(*row, subgroupsId, subgroups);
      if (!subgroups.empty()) pending.subgroups.push_back(std::move(subgroups));
    }
    return pending;
  };

  std::vector<Pending> stack;
  if (std::optional<Pending> first = ask(groups)) stack.push_back(std::move(*first));
  while (!stack.empty()) {
    Pending& top = stack.back();
    if (top.next == top.subgroups.size()) {
      stack.pop_back();
      continue;
    }
    const SISet<int> subgroups = top.subgroups[top.next++];
    if (std::optional<Pending> deeper = ask(subgroups)) stack.push_back(std::move(*deeper));
  }
}

}  // namespace Zeplibhelper400
