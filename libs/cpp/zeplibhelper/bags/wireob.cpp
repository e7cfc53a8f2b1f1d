// CWireObject: construction, storage with copy on write, deletion markers,
// iteration, selective copies and the size estimate.

#include <zeplibhelper/wireob.h>

#include <climits>
#include <cstring>

#include <dunlib/stringconv.h>

#include "assertreport.h"
#include "bagnesting.h"
#include "../propertynames/propertyid.h"
#include "../propertynames/propertynametable.h"
#include "propselect.h"

namespace Zeplibhelper400 {

using Dunlib400::CRefCount;
using Dunlib400::CSmartRefCountPtr;
using Dunlib400::SAsciiString;
using Dunlib400::SWCharString;
using Dunlib400::SWCharStringCI;

namespace {

constexpr int32_t kIdMask = 0x1FFFFFFF;
constexpr uint32_t kDeleteFlag = 0x04000000;

// Drops the top three bits, so 0x20000005 and 5 address the same entry. Lookups, writes and
// removals all go through this, and GetPropertyIds returns the masked ids.
int32_t Key(int32_t id) { return id & kIdMask; }

bool IsDeleted(const TypeHolder& holder) { return (holder.getFlag(false) & kDeleteFlag) != 0; }


}  // namespace

bool CPropList::Find(int32_t id) const {
  for (const PLong& element : *this)
    if (static_cast<int32_t>(element) == id) return true;
  return false;
}

// A null string compares as an empty one, since strcmp must not be given a null pointer.
bool operator<(const CORBA::String_var& a, const CORBA::String_var& b) {
  const char* left = a.in() ? a.in() : "";
  const char* right = b.in() ? b.in() : "";
  return std::strcmp(left, right) < 0;
}

// --- construction

CWireObject::CWireObject(TypeHolder::UrlVersion v) : m_urlVersion(v) { detail::EnsurePropertyNameTable(); }

CWireObject::CWireObject(const char16_t* text, TypeHolder::UrlVersion v) : CWireObject(v) { Set(text); }

CWireObject::CWireObject(const SWCharString& text, TypeHolder::UrlVersion v) : CWireObject(v) { Set(text); }

CWireObject::CWireObject(const SAsciiString& text, TypeHolder::UrlVersion v) : CWireObject(v) { Set(text); }

// URL_VERSION_0 means "take the version of the source", which lets the copy share its holders. The
// reference count starts afresh, as the references to the source do not belong to the copy.
CWireObject::CWireObject(const CWireObject& src, TypeHolder::UrlVersion v)
    : CRefCount(), m_urlVersion(v == TypeHolder::URL_VERSION_0 ? src.m_urlVersion : v) {
  Set(src, ePropNone, false);
}

// The target keeps its own URL version, so holders from a bag of another version are converted.
CWireObject& CWireObject::operator=(const CWireObject& src) {
  if (this != &src) Set(src, ePropNone, false);
  return *this;
}

CWireObject::~CWireObject() = default;

// An object of another type gives a null pointer. Otherwise the result takes a reference of its
// own.
CSmartRefCountPtr<CWireObject> CWireObject::SafeCast(CRefCount* object) {
  return CSmartRefCountPtr<CWireObject>(dynamic_cast<CWireObject*>(object), Dunlib400::AddRef);
}

// --- storage

int CWireObject::GetPropW(int32_t id, ConstHolderPtr& value) const {
  auto found = m_props.find(Key(id));
  if (found == m_props.end()) return 0;
  value = found->second;
  return 1;
}

void CWireObject::SetPropW(int32_t id, const HolderPtr& value) { m_props[Key(id)] = value; }

void CWireObject::SetPropW(int32_t id, const ConstHolderPtr& value) {
  // The bag shares the holder; copy on write keeps it from being changed in place.
  SetPropW(id, HolderPtr(const_cast<TypeHolder*>(value.get()), Dunlib400::AddRef));
}

// The way to get a holder that may be changed in place: one that is shared is first replaced in
// the map by a private copy. Returns 0 when the id is absent or the copy fails.
int CWireObject::GetWriteProp(int32_t id, HolderPtr& value) {
  auto found = m_props.find(Key(id));
  if (found == m_props.end()) return 0;
  value = found->second;
  if (!IsPropWritable(value)) MakePropWritable(id, value);
  return value ? 1 : 0;
}

// Two references are the unshared case: one held by the map and one by the caller's value. A third
// means that another bag or pointer sees the same holder. The test therefore only works after the
// caller has taken its reference.
bool CWireObject::IsPropWritable(const HolderPtr& value) { return value && value->getRefCount() == 2; }

void CWireObject::MakePropWritable(int32_t id, HolderPtr& value) {
  HolderPtr copy = TypeHolder::CreateTypeHolder(*value, TypeHolder::URL_VERSION_0);
  if (!copy) {
    // The entry keeps the shared holder and the caller gets none to change.
    ZEP_REPORT_ASSERTION("Value != NULL");
    value.reset();
    return;
  }
  value = copy;
  SetPropW(id, value);
}

// Deletion markers lie in m_props like ordinary values, so GetPropW already finds them and there
// is nothing further to search here.
int CWireObject::GetPropDeleted(int32_t, ConstHolderPtr&) const { return 0; }

int CWireObject::GetPropWireProp(int32_t id, ConstHolderPtr& value, bool includeDeleted) const {
  if (GetPropW(id, value)) return 1;
  return includeDeleted ? GetPropDeleted(id, value) : 0;
}

int CWireObject::isExistingPropName(int32_t id) const { return m_props.count(Key(id)) ? 1 : 0; }

int CWireObject::isExistingPropName(const SWCharStringCI& name) const {
  return detail::WithPropertyId(name, [&](int32_t id) { return isExistingPropName(id); });
}

int CWireObject::RemovePropW(int32_t id) { return m_props.erase(Key(id)) ? 1 : 0; }

int CWireObject::RemovePropW(const char16_t* name) {
  return detail::WithPropertyId(SWCharStringCI(name), [&](int32_t id) { return RemovePropW(id); });
}

// The old value goes first, so it is gone even if no marker can be created. The qualified calls
// use this class's own storage whatever a derived class overrides. Afterwards isExistingPropName
// still returns 1, as the marker is an entry.
void CWireObject::MarkPropDeleted(int32_t id) {
  CWireObject::RemovePropW(id);
  HolderPtr marker = TypeHolder::CreateTypeHolder(SWCharString(), TypeHolder::URL_VERSION_3);
  if (!marker) return;
  marker->setPropBit(ePropDelete);
  CWireObject::SetPropW(id, marker);
}

void CWireObject::MarkPropDeleted(const char16_t* name) {
  detail::WithPropertyId(SWCharStringCI(name), [&](int32_t id) { MarkPropDeleted(id); });
}

void CWireObject::RemoveAll() { m_props.clear(); }

bool CWireObject::PropertyMergeShouldFail(int32_t, const ConstHolderPtr&, uint32_t) const { return false; }

// --- iteration

CWireObject::PropIterator::PropIterator(PropMap::const_iterator begin, PropMap::const_iterator end, bool skipDeleted)
    : current_(begin), end_(end), skipDeleted_(skipDeleted) {
  SkipDeleted();
}

void CWireObject::PropIterator::SkipDeleted() {
  while (skipDeleted_ && current_ != end_ && IsDeleted(*current_->second)) ++current_;
}

CWireObject::PropIterator& CWireObject::PropIterator::operator++() {
  // Advancing at the end does nothing, so the iterator cannot run past it.
  if (current_ == end_) return *this;
  ++current_;
  SkipDeleted();
  return *this;
}

CWireObject::PropIterator CWireObject::GetPropertyIterator() const {
  return PropIterator(m_props.begin(), m_props.end(), false);
}

CWireObject::PropIterator CWireObject::GetPropertyIteratorNoDeletes() const {
  return PropIterator(m_props.begin(), m_props.end(), true);
}

void CWireObject::GetPropertyIds(CPropList& ids) const {
  ids.clear();
  ids.reserve(m_props.size());
  for (const auto& entry : m_props) ids.emplace_back(entry.first);
}

// --- copies between bags

template <class Take>
void CWireObject::CopyFrom(const CWireObject& src, Take&& take) {
  // Holders are immutable while shared, so bags of equal version can point to the same ones. With
  // different versions each holder is converted, and one that cannot be converted is left out.
  const bool sameVersion = m_urlVersion == src.m_urlVersion;
  // Copying from itself ends empty, as emptying comes first.
  PropMap taken;
  detail::BagNestingGuard guard;
  if (guard.ok() && &src != this) {
    taken.reserve(src.m_props.size());
    for (const auto& [id, holder] : src.m_props) {
      if (!take(*holder)) continue;
      HolderPtr stored = sameVersion ? holder : TypeHolder::CreateTypeHolder(*holder, m_urlVersion);
      if (stored) taken.emplace_hint(taken.end(), id, stored);
    }
  }
  // The old content goes only after the new entries are collected. If the nesting guard refuses,
  // nothing was collected and the bag ends empty.
  RemoveAll();
  for (const auto& [id, holder] : taken) SetPropW(id, holder);
}

// A mask of 0 switches its test off. One matching bit is enough for either mask: with require 3
// and exclude 4, flags 1 are taken, while flags 5 and 8 are not.
void CWireObject::Set(const CWireObject& src, uint32_t require, uint32_t exclude) {
  CopyFrom(src, [&](const TypeHolder& holder) {
    const uint32_t flags = holder.getFlag(false);
    return (exclude == 0 || (flags & exclude) == 0) && (require == 0 || (flags & require) != 0);
  });
}

// The sense of b is inverted: true takes the holders without the option and false those that have
// it. ePropNone takes everything, which copying and assignment rely on.
void CWireObject::Set(const CWireObject& src, EnumPropOptions o, bool b) {
  CopyFrom(src, [&](const TypeHolder& holder) { return o == ePropNone || detail::PropBitSet(holder.getFlag(false), o) != b; });
}

// --- size

uint32_t CWireObject::GetTotalSize() const {
  const uint32_t n = GetCount();
  uint32_t p = 1;
  // p becomes the whole part of the base 2 logarithm of n, but at least 1. For n = 10, rest runs
  // 2, 1 and p ends at 3, so the estimate starts at 32 + 28 * 10 * 3 = 872.
  for (uint32_t rest = n >> 2, bit = 2; rest != 0; rest >>= 1, ++bit) p = bit;
  uint32_t size = 32 + 28 * n * p;
  detail::BagNestingGuard guard;
  // Without the guard's consent the holders' own sizes are left out, which ends the descent into
  // nested bags.
  if (!guard.ok()) return size;
  for (const auto& entry : m_props) size += entry.second->getSize();
  return size;
}

// --- number texts

int32_t CWireObject::strToLongW(const SWCharString& text) {
  std::u16string_view rest = text.view();
  while (!rest.empty() && (rest.front() == u' ' || (rest.front() >= u'\t' && rest.front() <= u'\r')))
    rest.remove_prefix(1);
  bool negative = false;
  if (!rest.empty() && (rest.front() == u'-' || rest.front() == u'+')) {
    negative = rest.front() == u'-';
    rest.remove_prefix(1);
  }
  int64_t magnitude = 0;
  for (char16_t c : rest) {
    if (c < u'0' || c > u'9') break;
    magnitude = magnitude * 10 + (c - u'0');
    // Stopping just above the limit keeps long digit runs from overflowing 64 bits. A magnitude of
    // 2147483648 is let through because it is valid with a minus sign; without one it is clamped
    // to INT32_MAX below.
    if (magnitude > int64_t{INT32_MAX} + 1) break;
  }
  // Text after the digits is ignored, so " -12abc" gives -12, and text without leading digits
  // gives 0.
  const int64_t value = negative ? -magnitude : magnitude;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Nothing is clamped here, unlike in strToLongW, and a failed conversion shows only as an
// assertion report.
void CWireObject::strToUlW(const SWCharString& text, unsigned int& value) {
  if (!Dunlib400::SWCharStringConv::FromString(text.view(), value))
    ZEP_REPORT_ASSERTION("SWCharStringConv::FromString( str, value )");
}

}  // namespace Zeplibhelper400
