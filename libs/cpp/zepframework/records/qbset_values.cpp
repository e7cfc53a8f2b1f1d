// The value lists of bag properties and the matching of bags against terms.

#include <algorithm>
#include <charconv>

#include <dunlib/stringconv.h>
#include <zeplibhelper/typeholder.h>

#include "frameworkassert.h"
#include "zepframework/qbset.h"

using Dunlib400::CSmartRefCountPtr;
using Dunlib400::SWCharString;

namespace Zeplibhelper400 {

namespace {

constexpr const char* kSource = "QBSet";

// Appends the members "1" to SI_TOTAL of a member list; false when one cannot be read.
bool AppendMembers(const CWireObject& list, QBSet::Values& values,
                   bool (*read)(const CWireObject&, int32_t, QBSet::Values&)) {
  // A bag without the member count is not taken for an empty list but refused.
  if (!list.isExistingPropName(CPropWireObject::kMemberCountId)) {
    ZEP_FRAMEWORK_ASSERT(kSource, u"subBag->isExistingPropName(WP_SI_TOTAL_N)",
                         u"Only support SI_TOTAL format in the property bag");
    return false;
  }
  int32_t count = 0;
  list.GetPropLong(CPropWireObject::kMemberCountId, count);
  // Members are named by position, so a count of 3 reads "1", "2" and "3" in that order. A count
  // of zero or less appends nothing and still succeeds.
  for (int32_t n = 1; n <= count; ++n) {
    const SWCharString name = Dunlib400::SWCharStringConv::ToString(n);
    const int32_t memberId = CWireObject::LookupProperty(name);
    if (!memberId)
      ZEP_FRAMEWORK_ASSERT(kSource, u"propId", u"Failed to find the property id for property name:%1", name.view());
    // The first unreadable member ends the whole list. Values appended before it stay in place
    // here; getProperty clears them.
    if (!memberId || !read(list, memberId, values)) {
      ZEP_FRAMEWORK_ASSERT(kSource, u"false", u"Failed to get property %1 from property bag", name.view());
      return false;
    }
  }
  return true;
}

// Appends the values of id in bag; false when it has none.
bool AppendValues(const CWireObject& bag, int32_t id, QBSet::Values& values) {
  CWireObject::ConstHolderPtr holder;
  // A missing property is no error and raises no assert: takeOutOfIndexes asks a bag for every
  // indexed id, whether the bag has it or not.
  if (!bag.GetPropWireProp(id, holder, false)) return false;
  switch (static_cast<int>(holder->getKind())) {
    case CORBA::tk_wstring: {
      SWCharString text;
      bag.GetPropString(id, text);
      values.push_back(text);
      return true;
    }
    case CORBA::tk_boolean: {
      int flag = 0;
      bag.GetPropBoolean(id, flag);
      // The same text that QBQuery::addTerm stores for a boolean, so both sides can be compared as
      // text.
      values.push_back(flag ? u"1" : u"0");
      return true;
    }
    case CORBA::tk_long: {
      int32_t number = 0;
      bag.GetPropLong(id, number);
      values.push_back(Dunlib400::SWCharStringConv::ToString(number));
      return true;
    }
    case TypeHolder::tcPropBag: {
      CSmartRefCountPtr<const CWireObject> list;
      // A PropError leaves list null and so ends in the check below, as a false answer instead of
      // an exception passing through the set's methods.
      try {
        list = bag.GetPropBag(id);
      } catch (const CWireObject::PropError&) {
      }
      if (!list) {
        ZEP_FRAMEWORK_ASSERT(kSource, u"false", u"Failed to get property bag for property id:%1", id);
        return false;
      }
      // Handing itself over as the reader makes this recursive, and nested lists come out flat: a
      // list of "x" and a list holding 1 and true gives "x", "1", "1".
      return AppendMembers(*list, values, AppendValues);
    }
    default:
      ZEP_FRAMEWORK_ASSERT(kSource, u"false",
                           u"Property value can only be String, long, bool and property bag type, other types are "
                           u"not supported");
      return false;
  }
}

// One of id's values in bag equals value without case. The scalar kinds are
// read from their holder, without building their value list.
bool HasValue(const CWireObject& bag, int32_t id, const SWCharString& value) {
  CWireObject::ConstHolderPtr holder;
  if (!bag.GetPropWireProp(id, holder, false)) return false;
  switch (static_cast<int>(holder->getKind())) {
    case CORBA::tk_wstring: {
      auto* text = dynamic_cast<const SWCharStringHolder*>(holder.get());
      // A holder of another class than its kind suggests counts as no match.
      return text && text->value().equalsNoCase(value);
    }
    case CORBA::tk_boolean: {
      auto* flag = dynamic_cast<const BoolHolder*>(holder.get());
      return flag && value == (flag->value() ? u"1" : u"0");
    }
    case CORBA::tk_long: {
      auto* number = dynamic_cast<const LongHolder*>(holder.get());
      if (!number) return false;
      // Sixteen characters are enough for a 32-bit number: the longest, -2147483648, takes 11.
      // to_chars writes no closing zero, so the end pointer marks the length.
      char digits[16];
      const char* end = std::to_chars(digits, digits + sizeof digits, number->value()).ptr;
      // Both ends are given, so the lengths must agree as well: 12 matches "12", but neither "123"
      // nor "012".
      return std::equal(static_cast<const char*>(digits), end, value.view().begin(), value.view().end(),
                        [](char digit, char16_t c) { return char16_t(digit) == c; });
    }
    default: {
      // Lists are handled here, and one equal member is enough: a list of a and b meets the term
      // b. If any member cannot be read, the property does not match at all.
      QBSet::Values values;
      if (!AppendValues(bag, id, values)) return false;
      return std::any_of(values.begin(), values.end(), [&](const SWCharString& v) { return v.equalsNoCase(value); });
    }
  }
}

}  // namespace

bool QBSet::getProperty(const CWireObject& bag, int32_t id, Values& values) {
  values.clear();
  if (AppendValues(bag, id, values)) return true;
  // AppendValues can fail after reading part of a list; clearing again means that false always
  // comes with an empty list.
  values.clear();
  return false;
}

// Order counts, case does not: a, b matches A, B but not b, a. Two empty lists match.
bool QBSet::matchList(const Values& a, const Values& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!a[i].equalsNoCase(b[i])) return false;
  return true;
}

// All terms must hold, and the first that fails ends the test; without terms every bag matches.
bool QBSet::matchHelper(const CWireObject& bag, const QBQuery::Terms& terms) {
  for (const auto& [id, value] : terms)
    if (!HasValue(bag, id, value)) return false;
  return true;
}

}  // namespace Zeplibhelper400
