// Array bags (SI_TOTAL and elements 1..n) and localized-text bags.

#include <zeplibhelper/wireobjectarray.h>

#include <string>

#include <dunlib/logger.h>
#include <dunlib/slocale.h>

namespace Zeplibhelper400 {

using Dunlib400::SWCharString;
using Dunlib400::SWCharStringCI;

namespace {

constexpr int32_t kTotalId = 32;  // SI_TOTAL
constexpr const char* kSource = "wireobjhelper";

// The position in decimal digits is the property name, so element 12 is the property named "12".
// The digits are plain ASCII, which lets them widen to UTF-16 one by one.
int32_t ElementId(int32_t i) {
  const std::string digits = std::to_string(i);
  return CWireObject::LookupProperty(SWCharStringCI(SWCharString(std::u16string(digits.begin(), digits.end()))));
}

template <class Error>
int32_t ReadCount(const CWireObject& bag) {
  int32_t count = 0;
  // A bag without a total is an empty array, not an error: count stays 0, and only a negative
  // total throws.
  if (bag.isExistingPropName(kTotalId)) bag.GetPropLong(kTotalId, count);
  if (count < 0) throw Error();
  return count;
}

bool ReadElement(const CWireObject& bag, int32_t i, SWCharString& value) {
  return bag.GetPropString(ElementId(i), value) != 0;
}
bool ReadElement(const CWireObject& bag, int32_t i, int32_t& value) { return bag.GetPropLong(ElementId(i), value) != 0; }

// Reads of the kind asked for only, without reports: what Remove keeps.
bool ReadSameKind(const CWireObject& bag, int32_t i, SWCharString& value) {
  return bag.isStringProp(ElementId(i)) && ReadElement(bag, i, value);
}
bool ReadSameKind(const CWireObject& bag, int32_t i, int32_t& value) {
  return bag.isLongProp(ElementId(i)) && ReadElement(bag, i, value);
}

bool WriteElement(CWireObject& bag, int32_t i, const SWCharString& value) {
  return bag.SetPropString(ElementId(i), value, 0) != 0;
}
bool WriteElement(CWireObject& bag, int32_t i, int32_t value) { return bag.SetPropLong(ElementId(i), value, 0) != 0; }

// Texts match without regard to case, so removing "abc" also removes "ABC".
bool Equal(const SWCharString& a, const SWCharString& b) { return a.equalsNoCase(b.view()); }
bool Equal(int32_t a, int32_t b) { return a == b; }

// Only reports: the callers go on with the index they were given.
void ReportIndex(int32_t i) {
  if (i < 1) Dunlib400::SAssert(kSource, __LINE__, "index > 0");
}

void ReportFailure() { Dunlib400::SAssert(kSource, __LINE__, "0"); }

// The property named code, when the bag has one that reads as text.
bool ReadLocale(const CWireObject& bag, const SWCharString& code, SWCharString& text) {
  const int32_t id = CWireObject::LookupProperty(SWCharStringCI(code));
  return bag.isExistingPropName(id) && bag.GetPropString(id, text) != 0;
}

}  // namespace

// --- the read-only view

CWireObject_Array_const::CWireObject_Array_const(const CWireObject& bag)
    : m_bag(bag), m_count(ReadCount<Error_NotAnArray>(bag)) {}

// Unlike the editing view, this one does not report an index below 1; the lookup just runs with
// it.
bool CWireObject_Array_const::GetAt(int32_t i, SWCharString& value) const { return ReadElement(m_bag, i, value); }

bool CWireObject_Array_const::GetAt(int32_t i, int32_t& value) const { return ReadElement(m_bag, i, value); }

// --- the editing view

CWireObject_Array::CWireObject_Array(CWireObject& bag) : m_bag(bag), m_count(ReadCount<Error_NotAnArray>(bag)) {}

bool CWireObject_Array::GetAt(int32_t i, SWCharString& value) const {
  ReportIndex(i);
  return ReadElement(m_bag, i, value);
}

bool CWireObject_Array::GetAt(int32_t i, int32_t& value) const {
  ReportIndex(i);
  return ReadElement(m_bag, i, value);
}

// Writes the element first and lets the array grow only after that worked. With m_count 3, index 2
// overwrites and leaves the total alone, while index 4 sets both m_count and SI_TOTAL to 4. Growth
// is by one position at a time, so an index further out returns false with the count unchanged.
template <class T>
bool CWireObject_Array::SetElement(int32_t i, const T& value) {
  ReportIndex(i);
  if (!WriteElement(m_bag, i, value)) return false;
  if (i <= m_count) return true;
  if (i != m_count + 1) return false;
  m_count = i;
  return m_bag.SetPropLong(kTotalId, m_count, 0) != 0;
}

bool CWireObject_Array::SetAt(int32_t i, const SWCharString& value) { return SetElement(i, value); }
bool CWireObject_Array::SetAt(int32_t i, int32_t value) { return SetElement(i, value); }
// One past the end is the index at which SetElement raises the total.
bool CWireObject_Array::Append(const SWCharString& value) { return SetElement(m_count + 1, value); }
bool CWireObject_Array::Append(int32_t value) { return SetElement(m_count + 1, value); }

// Closes the gaps in place, with i reading and next marking where the next kept element goes.
// Removing 5 from 5, 7, 5, 9 moves 7 to position 1 and 9 to position 2, then deletes positions 3
// and 4 and stores total 2. Elements of the other kind, or missing ones, are dropped as well.
template <class T>
bool CWireObject_Array::RemoveEqual(const T& value) {
  if (m_count < 1) return true;
  int32_t next = 1;
  for (int32_t i = 1; i <= m_count; ++i) {
    T element{};
    if (!ReadSameKind(m_bag, i, element) || Equal(element, value)) continue;
    // While next equals i nothing has been dropped yet and the element already stands in its
    // place. next never passes i, so a write cannot hit an element still to be read.
    if (next < i && !WriteElement(m_bag, next, element)) {
      ReportFailure();
      return false;
    }
    ++next;
  }
  // m_count must still be the old count here, since it bounds the leftover positions to delete.
  for (int32_t i = next; i <= m_count; ++i) {
    if (!m_bag.RemovePropW(ElementId(i))) {
      ReportFailure();
      return false;
    }
  }
  m_count = next - 1;
  if (!m_bag.SetPropLong(kTotalId, m_count, 0)) {
    ReportFailure();
    return false;
  }
  return true;
}

bool CWireObject_Array::Remove(const SWCharString& value) { return RemoveEqual(value); }
bool CWireObject_Array::Remove(int32_t value) { return RemoveEqual(value); }

// --- localized texts

bool GetLocalizedString(const CWireObject& bag, const SWCharString& locale, SWCharString& text) {
  // For "de_DE" the lookups are "DE_DE", then "DE", then "EN", and at last whatever text the bag
  // has.
  SWCharString code = locale.toUpper();
  if (ReadLocale(bag, code, text)) return true;
  // Codes that begin with ZH or SR keep their region: "ZH_TW" is not shortened to "ZH" but goes on
  // to English.
  if (!code.startsWith(u"ZH") && !code.startsWith(u"SR")) {
    SWCharString::size_type cut = code.find(u'_');
    if (cut == SWCharString::npos) cut = code.find(u'-');
    if (cut != SWCharString::npos) code = code.left(cut);
  }
  if (ReadLocale(bag, code, text) || ReadLocale(bag, SWCharString(u"EN"), text)) return true;
  // The last resort takes the first property that reads as text, so the result depends on the
  // bag's iteration order.
  for (CWireObject::PropIterator it = bag.GetPropertyIteratorNoDeletes(); !it.IsEnd(); ++it) {
    if (bag.GetPropString(it.GetKey(), text)) return true;
  }
  return false;
}

bool GetLocalizedString(const CWireObject& bag, uint32_t lcid, SWCharString& text) {
  return GetLocalizedString(bag, Dunlib400::SLocale::LcidToRfc1766(lcid, 0), text);
}

}  // namespace Zeplibhelper400
