// CWireObject: merges, deltas and single-property copies between bags.

#include <zeplibhelper/wireob.h>

#include <string>

#include <dunlib/logger.h>
#include <zeplibhelper/wireobjectholder.h>

#include "bagnesting.h"
#include "wireob_accessors.h"

namespace Zeplibhelper400 {

using Dunlib400::CSmartRefCountPtr;

namespace {

// Marks an entry of a delta as "remove this property from the target".
constexpr uint32_t kDeleteFlag = 0x04000000;
constexpr uint32_t kBagFlag = 0x08000000;
constexpr uint32_t kWasDeletedFlag = 0x00100000;

bool Has(const TypeHolder& h, uint32_t flag) { return (h.getFlag() & flag) != 0; }

// The nested bag of a holder with ePropBag; null when it is no nested-bag holder.
CSmartRefCountPtr<const CWireObject> NestedBag(const TypeHolder& h) {
  // The bit says bag, but only the class gives access to one, so callers must test the result for
  // null even after testing the bit.
  const auto* holder = dynamic_cast<const WireObjectHolder*>(&h);
  return holder ? holder->value() : CSmartRefCountPtr<const CWireObject>();
}

std::string WithId(const char* text, int32_t id) {
  std::string message(text);
  // The text must contain "%1"; without it, replace would throw for a position past the end.
  // "(id=%1)" with id 12 becomes "(id=12)".
  message.replace(message.find("%1"), 2, std::to_string(id));
  return message;
}

// Only reports. The merge loops then skip this entry and go on with the next one.
void ReportNoBag(const char* text, int32_t id) {
  Dunlib400::SAssert(__FILE__, __LINE__, "pDelta != NULL", WithId(text, id).c_str());
}

}  // namespace

// Each entry is excluded, refused, used as a delete, merged into a nested bag or stored as it is.
// With stopOnFail the walk ends at the first refusal, but entries merged before it stay merged;
// nothing is rolled back.
void CWireObject::MergeObjectTo(CWireObject* dest, const IdSet& excluded, bool enactDeletes, bool recurse,
                                uint32_t mask, IdSet& failed, bool stopOnFail) const {
  detail::BagNestingGuard guard;
  if (!dest || !guard.ok()) return;
  // Merging into itself may remove the entry being visited: walk a copy of the entries then.
  const PropMap snapshot = dest == this ? m_props : PropMap();
  const PropMap& entries = dest == this ? snapshot : m_props;
  for (const auto& [id, holder] : entries) {
    if (excluded.count(id)) continue;
    // Asked before anything is changed for this id, so a refused property is left as it was in
    // dest.
    if (dest->PropertyMergeShouldFail(id, holder, mask)) {
      failed.insert(id);
      if (stopOnFail) return;
      continue;
    }
    auto present = dest->m_props.find(id);
    const bool destHas = present != dest->m_props.end();
    // Acts only where dest has the property; a delete mark with nothing to remove goes on to the
    // branches below.
    if (enactDeletes && destHas && Has(*holder, kDeleteFlag)) {
      dest->RemovePropW(id);
    } else if (recurse && Has(*holder, kBagFlag) && destHas && Has(*present->second, kBagFlag)) {
      CSmartRefCountPtr<const CWireObject> nested = NestedBag(*holder);
      if (!nested) {
        ReportNoBag("ApplyDelta(): Unexpected error: Unable to retrieve property bag (id=%1) from delta propery bag, "
                    "despite ePropBag being set.",
                    id);
        continue;
      }
      // Flags of 0 keep those of the existing bag. SetPropBag throws if that bag is read-only,
      // which ends the whole merge.
      CSmartRefCountPtr<CWireObject> target = dest->SetPropBag(id, 0);
      IdSet nestedFailed;
      // The excluded ids count for the top level only, hence the empty set. Failures inside are
      // collected apart and show up as the id of the bag that contains them, since inner ids would
      // mean nothing to the caller.
      nested->MergeObjectTo(target.get(), IdSet(), enactDeletes, recurse, mask, nestedFailed, stopOnFail);
      if (!nestedFailed.empty()) {
        failed.insert(id);
        if (stopOnFail) return;
      }
    } else {
      dest->SetPropW(id, holder);
    }
  }
}

// Deletes are carried out, and nested bags are merged and not replaced. The set of failed ids is
// dropped, so a merge that stopped early isn't reported to the caller.
void CWireObject::ApplyDelta(CWireObject& target, const CWireObject& delta, const IdSet& excluded) {
  IdSet failed;
  delta.MergeObjectTo(&target, excluded, true, true, 0, failed, true);
}

// Like ApplyDelta but with deletes off: an entry marked as deleted doesn't remove anything from
// target.
void CWireObject::AppendWireObject(CWireObject& target, const CWireObject& src) {
  IdSet failed;
  src.MergeObjectTo(&target, IdSet(), false, true, 0, failed, true);
}

int CWireObject::MergeWireProp(int32_t id, const CSmartRefCountPtr<const CWireObject>& src, bool enactDeletes,
                               bool restoreDeletes) {
  // The two modes contradict each other. If execution goes on after the assertion, the delete test
  // below comes first and wins.
  if (enactDeletes && restoreDeletes) Dunlib400::SAssert(__FILE__, __LINE__, "!(bEnactDeletes && bRestoreDeletes)");
  if (!src) return 0;
  ConstHolderPtr found;
  // The deleted entries of src are consulted only when restoring, and only if there is no live
  // property.
  if (!src->GetPropW(id, found) && !(restoreDeletes && src->GetPropDeleted(id, found))) return 0;
  // With equal URL versions both bags refer to the same holder, and AddRef gives this pointer a
  // count of its own. Otherwise the holder is rebuilt in this bag's version.
  HolderPtr holder = m_urlVersion == src->m_urlVersion
                         ? HolderPtr(const_cast<TypeHolder*>(found.get()), Dunlib400::AddRef)
                         : TypeHolder::CreateTypeHolder(*found, m_urlVersion);
  if (!holder) return 0;
  if (enactDeletes && Has(*holder, kDeleteFlag)) {
    RemovePropW(id);
  } else if (restoreDeletes && Has(*holder, kWasDeletedFlag)) {
    // The qualified name calls this class's own SetPropW, even if a derived class overrides it.
    CWireObject::SetPropW(id, holder);
  } else {
    SetPropW(id, holder);
  }
  return 1;
}

int CWireObject::CopyProp(int32_t id, const CSmartRefCountPtr<const CWireObject>& src, bool restoreDeletes) {
  return MergeWireProp(id, src, false, restoreDeletes);
}

int CWireObject::UpdateProp(int32_t id, const CWireObject& src) {
  // The pointer will release src when it goes out of scope, so it must add a reference first.
  return MergeWireProp(id, CSmartRefCountPtr<const CWireObject>(&src, Dunlib400::AddRef), true, false);
}

int CWireObject::Append(const CWireObject& src) {
  for (const auto& [id, holder] : src.m_props) {
    const auto* text = dynamic_cast<const SWCharStringHolder*>(holder.get());
    // An empty string doesn't wipe out a value that is already here, but it is added when the
    // property is missing. Nested bags are replaced whole, not merged.
    if (text && text->value().empty() && isExistingPropName(id)) continue;
    SetPropW(id, holder);
  }
  return 1;
}

// Only swaps the bag inside an existing holder and creates nothing. The delete mark is cleared
// because the property has a value again.
int CWireObject::UpdateExistingPropertyBag(int32_t id, const CSmartRefCountPtr<CWireObject>& bag) {
  HolderPtr h;
  if (!GetWriteProp(id, h)) {
    detail::ReportSetter(id, u"UpdateExistingPropertyBag() - Property bag doesn't exist.");
    return 0;
  }
  auto* holder = dynamic_cast<WireObjectHolder*>(h.get());
  if (!holder) return 0;
  holder->setValueShared(bag);
  holder->unsetPropBit(ePropDelete);
  return 1;
}

// Brings the values in delta up to date with src without adding top-level ids. If delta lists 1
// and 2 and src has only 1 with value 5, delta ends with 1 as 5 and 2 marked for deletion.
void CWireObject::UpdateDelta(const CWireObject& src, CWireObject& delta) {
  detail::BagNestingGuard guard;
  if (!guard.ok()) return;
  CPropList ids;
  // The ids are copied out first, because the loop changes entries of delta.
  delta.GetPropertyIds(ids);
  for (int32_t id : ids) {
    ConstHolderPtr current;
    if (!src.GetPropW(id, current)) {
      HolderPtr entry;
      if (delta.GetWriteProp(id, entry)) entry->setPropBit(ePropDelete);
      continue;
    }
    if (!Has(*current, kBagFlag)) {
      delta.SetPropW(id, current);
      continue;
    }
    CSmartRefCountPtr<const CWireObject> nested = NestedBag(*current);
    if (!nested) {
      ReportNoBag("UpdateDelta(): Unexpected error: unable to retrieve property bag (id=%1) from source propery bag.",
                  id);
      continue;
    }
    ConstHolderPtr entry;
    // With a bag on both sides only the ids listed in delta's bag are refreshed; otherwise delta
    // takes the whole bag of src.
    if (delta.GetPropW(id, entry) && Has(*entry, kBagFlag))
      UpdateDelta(*nested, *delta.SetPropBag(id, 0));
    else
      delta.SetPropW(id, current);
  }
}

// Removes from delta what delta2 lists, by id and without comparing values: {1, 2, 3} minus {2, 3}
// leaves {1}. Nested bags are subtracted level by level.
void CWireObject::DeltaSubtract(CWireObject& delta, const CWireObject& delta2) {
  detail::BagNestingGuard guard;
  if (!guard.ok()) return;
  CPropList ids;
  delta2.GetPropertyIds(ids);
  for (int32_t id : ids) {
    ConstHolderPtr listed;
    if (!delta2.GetPropW(id, listed)) continue;
    if (!Has(*listed, kBagFlag)) {
      delta.RemovePropW(id);
      continue;
    }
    CSmartRefCountPtr<const CWireObject> nested = NestedBag(*listed);
    if (!nested) {
      STRACE(0, u"DeltaSubtract(): Unexpected error: Unable to retrieve property bag (id=%1) from delta propery bag.",
             id);
      continue;
    }
    ConstHolderPtr entry;
    if (!delta.GetPropW(id, entry)) continue;
    if (Has(*entry, kBagFlag)) {
      CSmartRefCountPtr<CWireObject> rest = delta.SetPropBag(id, 0);
      DeltaSubtract(*rest, *nested);
      // A bag that still holds something stays; an emptied one is removed below, as is an entry
      // that isn't a bag in delta.
      if (rest->GetCount() != 0) continue;
    }
    delta.RemovePropW(id);
  }
}

}  // namespace Zeplibhelper400
