// CPropWireObject: numbered member lists.

#include <zeplibhelper/propwireobject.h>

#include <optional>
#include <string>

#include <dunlib/stringconv.h>

#include "../propertynames/propertyid.h"

namespace Zeplibhelper400 {

using Dunlib400::CS_Lock;
using Dunlib400::SWCharString;
using Dunlib400::SWCharStringCI;

namespace {

// The VARIANT forms add with markDirty; the others with their flags only.
bool AddValue(CPropWireObject& bag, int32_t id, const SWCharString& v) { return bag.AddProperty(id, v, 0); }
bool AddValue(CPropWireObject& bag, int32_t id, const int32_t& v) { return bag.AddProperty(id, v, 0); }
bool AddValue(CPropWireObject& bag, int32_t id, const VARIANT& v) { return bag.AddProperty(id, v, 0, true); }

}  // namespace

// The number follows the prefix in plain decimal without padding, so the prefix "Item" and n = 3
// give "Item3".
SWCharStringCI CPropWireObject::GetMemberProp(int32_t n) const {
  const std::string digits = std::to_string(n);
  std::u16string name(m_memberPrefix.view());
  name.append(digits.begin(), digits.end());
  return SWCharStringCI(SWCharString(std::move(name)));
}

// Each caller treats an empty result as failure, so a list can grow only as far as the property id
// lookup knows the numbered names.
std::optional<int32_t> CPropWireObject::MemberId(int32_t n) const { return detail::FindPropertyId(GetMemberProp(n)); }

bool CPropWireObject::GetMemberCount(int32_t& count) const {
  int32_t flags = 0;
  return GetProperty(m_memberCountId, count, flags);
}

bool CPropWireObject::SetMemberCount(int32_t count) { return SetProperty(m_memberCountId, count); }

// Numbers start at 1: with a count of 3, numbers 1 to 3 pass while 0 and 4 fail. The count is also
// an output, which RemoveMember reuses for its loop.
bool CPropWireObject::InMemberRange(int32_t n, int32_t& count) const {
  return GetMemberCount(count) && n >= 1 && n <= count;
}

// Must run before the other member calls, which read the id and prefix stored here. An existing
// long count is kept, and a text count such as "3" becomes the long 3 with the same flags.
// Anything else, including text that does not parse, is set to 0.
bool CPropWireObject::SetMemberManagedProperties(int32_t countId, SWCharStringCI prefix) {
  m_memberCountId = countId;
  m_memberPrefix = std::move(prefix);
  CS_Lock hold(m_lock);
  if (isStringProp(countId)) {
    SWCharString text;
    int32_t flags = 0;
    int32_t count = 0;
    if (GetPropString(countId, text, &flags) && Dunlib400::SWCharStringConv::FromString(text.view(), count)) {
      CWireObject::RemovePropW(countId);
      return SetPropLong(countId, count, flags) != 0;
    }
  }
  if (isLongProp(countId)) return true;
  return SetProperty(countId, 0);
}

template <class T>
bool CPropWireObject::GetMemberTyped(int32_t n, T& value, int32_t& flags) const {
  int32_t count = 0;
  if (!InMemberRange(n, count)) return false;
  const std::optional<int32_t> id = MemberId(n);
  return id && GetProperty(*id, value, flags);
}

// The value is stored before the count moves: with a count of 2, member 3 goes in first and the
// count then becomes 3. If storing fails the count stays 2, so the range check still rejects 3.
template <class T>
bool CPropWireObject::AddMemberTyped(const T& value) {
  int32_t count = 0;
  if (!GetMemberCount(count)) return false;
  const std::optional<int32_t> id = MemberId(count + 1);
  return id && AddValue(*this, *id, value) && SetMemberCount(count + 1);
}

// Replaces by removing and adding again, so the new value gets the flags AddValue passes, not the
// old ones. A number in range without a stored property fails, because RemovePropW returns 0 for
// it.
template <class T>
bool CPropWireObject::SetMemberTyped(int32_t n, const T& value) {
  int32_t count = 0;
  if (!InMemberRange(n, count)) return false;
  const std::optional<int32_t> id = MemberId(n);
  return id && CWireObject::RemovePropW(*id) && AddValue(*this, *id, value);
}

bool CPropWireObject::GetMember(int32_t n, SWCharString& value, int32_t& flags) const {
  return GetMemberTyped(n, value, flags);
}
bool CPropWireObject::GetMember(int32_t n, int32_t& value, int32_t& flags) const {
  return GetMemberTyped(n, value, flags);
}
bool CPropWireObject::GetMember(int32_t n, VARIANT& value, int32_t& flags) const {
  return GetMemberTyped(n, value, flags);
}
bool CPropWireObject::AddMember(const SWCharString& value) { return AddMemberTyped(value); }
bool CPropWireObject::AddMember(const int32_t& value) { return AddMemberTyped(value); }
bool CPropWireObject::AddMember(const VARIANT& value) { return AddMemberTyped(value); }
bool CPropWireObject::SetMember(int32_t n, const SWCharString& value) { return SetMemberTyped(n, value); }
bool CPropWireObject::SetMember(int32_t n, const int32_t& value) { return SetMemberTyped(n, value); }
bool CPropWireObject::SetMember(int32_t n, const VARIANT& value) { return SetMemberTyped(n, value); }

bool CPropWireObject::GetMemberBag(int32_t n, Ptr& bag) {
  int32_t count = 0;
  if (!InMemberRange(n, count)) return false;
  const std::optional<int32_t> id = MemberId(n);
  return id && GetPropertyBag(*id, bag) == PWO_OK;
}

bool CPropWireObject::AddMemberBag() {
  int32_t count = 0;
  if (!GetMemberCount(count)) return false;
  const std::optional<int32_t> id = MemberId(count + 1);
  return id && AddPropertyBag(*id) && SetMemberCount(count + 1);
}

// Closes the gap by moving later members down one. With a count of 4 and n = 2, property 2 goes, 3
// becomes 2, 4 becomes 3 and the count ends at 3. The loop must ascend so that each target name
// has just been vacated.
bool CPropWireObject::RemoveMember(int32_t n) {
  CS_Lock hold(m_lock);
  int32_t count = 0;
  if (!InMemberRange(n, count)) return false;
  const std::optional<int32_t> id = MemberId(n);
  if (!id) return false;
  m_children.erase(*id);
  if (!CWireObject::RemovePropW(*id)) return false;
  for (int32_t i = n + 1; i <= count; ++i) RenameProperty(GetMemberProp(i), GetMemberProp(i - 1));
  return SetMemberCount(count - 1);
}

}  // namespace Zeplibhelper400
