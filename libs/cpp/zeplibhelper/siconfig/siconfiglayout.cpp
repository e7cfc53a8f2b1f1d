// The configuration bag layout: numbered lists, stored forms, kinds and values.

#include "siconfiglayout.h"

#include <algorithm>
#include <string>

#include <dunlib/logger.h>
#include <zeplibhelper/typeholder.h>

namespace Zeplibhelper400::detail::siconfig {

using Dunlib400::SWCharString;
using Dunlib400::SWCharStringCI;

namespace {

constexpr const char* kSource = "siconfighelper";
// Element n of a list has the id base + n, so element 5 is 0x01000005.
constexpr int32_t kNumberedBase = 0x01000000;  // the empty prefix (index 1) << 24
// The largest number that fits below the prefix byte. One more would change the prefix and give an
// id outside the numbered ones.
constexpr int32_t kMaxNumbered = 0xFFFFFF;
constexpr int32_t kDynamicFirst = 0x10000001;
constexpr uint32_t kReadOnlyFlag = 0x80000000u;

// Null means that the property is absent. The holder gives access to kind and flags without
// converting the value.
CWireObject::ConstHolderPtr Holder(const CWireObject& bag, int32_t id) {
  CWireObject::ConstHolderPtr holder;
  bag.GetPropWireProp(id, holder, false);
  return holder;
}

bool HoldsKind(const CWireObject& bag, int32_t id, CORBA::TCKind kind) {
  CWireObject::ConstHolderPtr holder = Holder(bag, id);
  return holder && holder->getKind() == kind;
}

// The number a dynamic id's name spells in plain decimal ("16777216"), as a
// lookup of that number's name would have made it; nothing for other names.
std::optional<int32_t> DecimalName(int32_t id) {
  SWCharStringCI name;
  // Ten digits are enough for INT32_MAX, 2147483647, and keep the sum below far inside int64_t. A
  // leading zero is refused so that each number has one spelling: "016777216" is not an element
  // name.
  if (!CWireObject::LookupProperty(id, name) || name.isEmpty() || name.length() > 10 || name[0] == u'0')
    return std::nullopt;
  int64_t number = 0;
  for (char16_t c : name.view()) {
    if (c < u'0' || c > u'9') return std::nullopt;
    number = number * 10 + (c - u'0');
  }
  // Ten digits can still exceed a long: 2147483648 is refused here, before the cast.
  if (number > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(number);
}

// Room for a value of `kind` under id: a property of another kind goes; a
// read-only property stays and refuses.
bool MakeRoom(CWireObject& bag, int32_t id, CORBA::TCKind kind) {
  CWireObject::ConstHolderPtr holder = Holder(bag, id);
  if (!holder) return true;
  // Tested before the kind, so a refused write leaves the property as it was.
  if ((holder->getFlag() & kReadOnlyFlag) != 0) return false;
  // A property of the right kind stays in place. For a nested bag this keeps its contents, which
  // WritableBag relies on.
  if (holder->getKind() != kind) bag.RemovePropW(id);
  return true;
}

BagPtr NestedForWrite(CWireObject& bag, int32_t id) {
  try {
    // A refusal by the bag arrives as an exception and leaves as null, so writers can report all
    // failures through their results.
    return bag.SetPropBag(id, 0);
  } catch (const CWireObject::PropError&) {
    return {};
  }
}

}  // namespace

void ReportAssertion(int32_t line, std::u16string_view expression, std::u16string_view message) {
  if (Dunlib400::ShouldAssert()) Dunlib400::SAssert(kSource, line, expression, message);
}

int32_t ListCount(const CWireObject& list) {
  // A negative total such as -3 counts as an empty list.
  return std::max(ReadLong(list, kTotal).value_or(0), 0);
}

NumberedList ReadNumberedList(const CWireObject& list) {
  NumberedList result;
  const std::optional<int32_t> total = ReadLong(list, kTotal);
  // Separates a list with SI_TOTAL 0, which is readable and empty, from one whose total is absent,
  // negative or not a long. The count is 0 in both.
  result.readable = total && *total >= 0;
  result.count = result.readable ? *total : 0;
  if (result.count == 0) return result;
  // Without the cap, a total near INT32_MAX would overflow when the base is added. With it the
  // last id is at most 0x01FFFFFF.
  const int32_t lastNumberedId = kNumberedBase + std::min(result.count, kMaxNumbered);
  std::vector<ListElement> beyondNumbered;
  // Walks the properties present, so a total of two billion over three elements costs three steps
  // and not two billion.
  for (CWireObject::PropIterator it = list.GetPropertyIterator(); !it.IsEnd(); ++it) {
    const int32_t id = it.GetKey();
    if (id > kNumberedBase && id <= lastNumberedId) {
      // These elements are not sorted later, so their ascending order rests on the iterator
      // visiting ids in ascending order.
      result.elements.push_back({id - kNumberedBase, id});
    } else if (result.count > kMaxNumbered && id >= kDynamicFirst) {
      // Numbers above 0xFFFFFF have no numbered id and can be recognized by their name alone. The
      // range test drops smaller numbers, which belong to the numbered ids, and those beyond the
      // total.
      std::optional<int32_t> number = DecimalName(id);
      if (number && *number > kMaxNumbered && *number <= result.count) beyondNumbered.push_back({*number, id});
    }
  }
  // A dynamic id says nothing about the number in its name, so these elements need a sort by
  // number.
  std::sort(beyondNumbered.begin(), beyondNumbered.end(),
            [](const ListElement& a, const ListElement& b) { return a.number < b.number; });
  // Each number here is above 0xFFFFFF, so appending keeps the whole list ascending.
  result.elements.insert(result.elements.end(), beyondNumbered.begin(), beyondNumbered.end());
  return result;
}

void ReportGaps(const NumberedList& list, int32_t line) {
  if (!list.HasGaps()) return;
  // A total of 5 with 3 elements found reads "2 of 5 numbered elements missing". Both operands are
  // widened to a signed type before the subtraction.
  const std::string text = std::to_string(static_cast<int64_t>(list.count) - static_cast<int64_t>(list.elements.size())) +
                           " of " + std::to_string(list.count) + " numbered elements missing";
  // The text is plain ASCII, so widening it character by character is enough.
  ReportAssertion(line, u"0", std::u16string(text.begin(), text.end()));
}

std::optional<int32_t> ElementId(int64_t number) {
  // The parameter is 64 bits wide so that a writer's counter can pass the limit and be refused.
  // Number 1 gives 0x01000001, 0xFFFFFF gives 0x01FFFFFF, and 0x1000000 gives nothing.
  if (number < 1 || number > kMaxNumbered) return std::nullopt;
  return kNumberedBase + static_cast<int32_t>(number);
}

// The result is built from text and shares nothing with the source, so changing it does not change
// bag. NestedBag is the shared counterpart.
BagPtr DecodeBag(const CWireObject& bag, int32_t id, StoredForm form) {
  CWireObject::ConstHolderPtr holder = Holder(bag, id);
  if (!holder) return {};
  const bool isBag = holder->getKind() == TypeHolder::tcPropBag;
  const bool isString = holder->getKind() == CORBA::tk_wstring;
  // AnyText passes this test with every kind; whether the property holds a bag is then decided by
  // parsing its text.
  if ((form == StoredForm::Bag && !isBag) || (form == StoredForm::BagOrText && !isBag && !isString)) return {};
  SWCharString text;
  if (!bag.GetPropString(id, text)) return {};
  BagPtr decoded(new CWireObject());
  // An empty nested bag has the empty text, which reads as no bag at all.
  if (isBag && text.isEmpty()) return decoded;
  if (!decoded->Set(text)) return {};
  return decoded;
}

ConstBagPtr NestedBag(const CWireObject& bag, int32_t id) {
  // Asking first means that an absent property or one of another kind gives null without an
  // exception.
  if (!bag.isBagProp(id)) return {};
  try {
    return bag.GetPropBag(id);
  } catch (const CWireObject::PropError&) {
    return {};
  }
}

ParamKind KindOfValue(const CWireObject& bag, int32_t id) {
  CWireObject::ConstHolderPtr holder = Holder(bag, id);
  if (!holder) return ParamKind::Unknown;
  // The cases mix CORBA kinds with TypeHolder's own bag kind, so the switch works on plain
  // integers.
  switch (static_cast<int32_t>(holder->getKind())) {
    case CORBA::tk_long: return ParamKind::Long;
    case CORBA::tk_double: return ParamKind::Double;
    case CORBA::tk_wstring: return ParamKind::String;
    case TypeHolder::tcPropBag: return ParamKind::ParamSet;
    default: return ParamKind::Unknown;
  }
}

ParamKind DesiredKind(const CWireObject& param) {
  // Presence decides, not kind. A boolean SI_VALUE gives Unknown even when SI_DEFAULT_VALUE is a
  // long.
  return KindOfValue(param, param.isExistingPropName(kValue) ? kValue : kDefaultValue);
}

ParamKind ActualKind(const CWireObject& param) {
  if (param.isExistingPropName(kValue)) return KindOfValue(param, kValue);
  // Reached without an SI_VALUE. The rejected value then still tells the type, so its typed reader
  // can be chosen.
  ConstBagPtr error = NestedBag(param, kErrorDescription);
  return error ? KindOfValue(*error, kBadValue) : ParamKind::Unknown;
}

std::optional<int32_t> ReadLong(const CWireObject& bag, int32_t id) {
  int32_t value = 0;
  // The kind is tested before the getter runs, so a string "5" is not taken for a long.
  if (!HoldsKind(bag, id, CORBA::tk_long) || !bag.GetPropLong(id, value)) return std::nullopt;
  return value;
}

std::optional<double> ReadDouble(const CWireObject& bag, int32_t id) {
  double value = 0;
  if (!HoldsKind(bag, id, CORBA::tk_double) || !bag.GetPropDouble(id, value)) return std::nullopt;
  return value;
}

std::optional<bool> ReadBool(const CWireObject& bag, int32_t id) {
  int value = 0;
  if (!HoldsKind(bag, id, CORBA::tk_boolean) || !bag.GetPropBoolean(id, value)) return std::nullopt;
  return value != 0;
}

std::optional<SWCharString> ReadText(const CWireObject& bag, int32_t id) {
  SWCharString value;
  // There is no kind test here: this is the lenient read, which the string overload of ReadValue
  // uses. ReadString adds the test.
  if (!bag.GetPropString(id, value)) return std::nullopt;
  return value;
}

std::optional<SWCharString> ReadString(const CWireObject& bag, int32_t id) {
  if (!HoldsKind(bag, id, CORBA::tk_wstring)) return std::nullopt;
  return ReadText(bag, id);
}

namespace {
template <class T>
bool Assign(const std::optional<T>& value, T& out) {
  if (value) out = *value;
  return value.has_value();
}
}  // namespace

bool ReadValue(const CWireObject& bag, int32_t id, int32_t& out) { return Assign(ReadLong(bag, id), out); }
bool ReadValue(const CWireObject& bag, int32_t id, double& out) { return Assign(ReadDouble(bag, id), out); }
bool ReadValue(const CWireObject& bag, int32_t id, SWCharString& out) { return Assign(ReadText(bag, id), out); }

bool WriteLong(CWireObject& bag, int32_t id, int32_t value) {
  // A refusal by MakeRoom skips the setter, and the setter's own refusal shows as 0. The other
  // writers follow the same pattern.
  return MakeRoom(bag, id, CORBA::tk_long) && bag.SetPropLong(id, value, 0) != 0;
}

bool WriteDouble(CWireObject& bag, int32_t id, double value) {
  return MakeRoom(bag, id, CORBA::tk_double) && bag.SetPropDouble(id, value, 0) != 0;
}

bool WriteBool(CWireObject& bag, int32_t id, bool value) {
  return MakeRoom(bag, id, CORBA::tk_boolean) && bag.SetPropBoolean(id, value ? 1 : 0, 0) != 0;
}

bool WriteString(CWireObject& bag, int32_t id, const SWCharString& value) {
  return MakeRoom(bag, id, CORBA::tk_wstring) && bag.SetPropString(id, value, 0) != 0;
}

BagPtr WritableBag(CWireObject& bag, int32_t id) {
  // Clears away a property of another kind but keeps an existing bag, so later writes add to its
  // contents.
  if (!MakeRoom(bag, id, TypeHolder::tcPropBag)) return {};
  return NestedForWrite(bag, id);
}

bool RemoveProperty(CWireObject& bag, int32_t id) {
  CWireObject::ConstHolderPtr holder = Holder(bag, id);
  // An absent property passes and counts as removed. Unlike MakeRoom, this removes a property of
  // any kind.
  if (holder && (holder->getFlag() & kReadOnlyFlag) != 0) return false;
  bag.RemovePropW(id);
  return true;
}

BagPtr FreshBag(CWireObject& bag, int32_t id) {
  // Old contents must go first. Otherwise a list of 5 rewritten with 2 items would keep its
  // elements 3 to 5.
  if (!RemoveProperty(bag, id)) return {};
  return NestedForWrite(bag, id);
}

}  // namespace Zeplibhelper400::detail::siconfig
