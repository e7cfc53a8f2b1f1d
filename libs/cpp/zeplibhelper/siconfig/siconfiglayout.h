#ifndef ZEPLIBHELPER_SICONFIG_SICONFIGLAYOUT_H
#define ZEPLIBHELPER_SICONFIG_SICONFIGLAYOUT_H

// The layout of configuration bags, the one place the readers, the builders
// and the server factory learn it from:
//   - the property ids of the layout;
//   - numbered lists: SI_TOTAL = n and the elements "1" .. "n";
//   - the kind of a desired and of an actual parameter;
//   - the stored forms of a nested bag: a bag property, or (where the layout
//     allows it) a string holding a bag's text;
//   - typed reads and writes of the values of a parameter.
//
// A numbered list is walked over the elements the bag holds, in ascending
// number, never number by number up to SI_TOTAL: the count comes from a peer
// and may be any long, and an element number is never turned into a property
// name (a number above 0xFFFFFF has no numbered id; looking its name up would
// hand out a dynamic id for the process's life).
//
// No locks: the rules of the bag apply (CWireObject).

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <dunlib/refcount.h>
#include <dunlib/swcharstring.h>
#include <zeplibhelper/wireob.h>

namespace Zeplibhelper400::detail::siconfig {

using BagPtr = Dunlib400::CSmartRefCountPtr<CWireObject>;
using ConstBagPtr = Dunlib400::CSmartRefCountPtr<const CWireObject>;

// Property ids of the layout (the property-name table's).
constexpr int32_t kDescription = 1;            // SI_DESCRIPTION
constexpr int32_t kId = 2;                     // SI_ID
constexpr int32_t kName = 3;                   // SI_NAME
constexpr int32_t kTotal = 32;                 // SI_TOTAL
constexpr int32_t kMax = 45;                   // SI_MAX
constexpr int32_t kMin = 46;                   // SI_MIN
constexpr int32_t kParentName = 851;           // SI_PARENT_NAME
constexpr int32_t kValue = 1924;               // SI_VALUE
constexpr int32_t kConfig = 2237;              // SI_CONFIG
constexpr int32_t kConfigActual = 2238;        // SI_CONFIG_ACTUAL
constexpr int32_t kOverridden = 2242;          // SI_OVERRIDDEN
constexpr int32_t kDisplayName = 2243;         // SI_DISPLAY_NAME
constexpr int32_t kErrorDescription = 2244;    // SI_ERROR_DESCRIPTION
constexpr int32_t kValidRanges = 2245;         // SI_VALID_RANGES
constexpr int32_t kValidValues = 2246;         // SI_VALID_VALUES
constexpr int32_t kBadValue = 2247;            // SI_BAD_VALUE
constexpr int32_t kRequiresRestart = 2248;     // SI_REQUIRES_RESTART
constexpr int32_t kGroup = 2252;               // SI_GROUP
constexpr int32_t kOrder = 2253;               // SI_ORDER
constexpr int32_t kErrorId = 2270;             // SI_ERROR_ID
constexpr int32_t kDefaultValue = 2271;        // SI_DEFAULT_VALUE
constexpr int32_t kHostedServices = 2392;      // SI_HOSTED_SERVICES
constexpr int32_t kConfiguredContainers = 2396;  // SI_CONFIGURED_CONTAINERS
constexpr int32_t kPlaceholders = 2457;        // SI_PLACEHOLDERS
constexpr int32_t kUpdateServices = 2914;      // SI_ADM_UPD_SI_SERVICE
constexpr int32_t kUpdateContainers = 2916;    // SI_ADM_UPD_SI_SERVICECONTAINER
constexpr int32_t kFinal = 3052;               // SI_FINAL

// Assertion reports of the configuration classes (source "siconfighelper").
void ReportAssertion(int32_t line, std::u16string_view expression, std::u16string_view message = {});

// --- Numbered lists.

struct ListElement {
  int32_t number;  // 1 .. count
  int32_t id;      // the element's property id in the list bag
};

struct NumberedList {
  bool readable = false;              // SI_TOTAL is a long >= 0
  int32_t count = 0;                  // SI_TOTAL; 0 when it is not readable
  std::vector<ListElement> elements;  // the elements the bag holds, ascending number
  bool HasGaps() const noexcept { return elements.size() != static_cast<std::size_t>(count); }
};

// SI_TOTAL as a count (0 when absent, not a long or negative).
int32_t ListCount(const CWireObject& list);
// The elements numbered 1 .. ListCount(list) that the bag holds; cost in the
// size of the bag, whatever the count.
NumberedList ReadNumberedList(const CWireObject& list);
// One report ("0") when some numbers of the list have no element.
void ReportGaps(const NumberedList& list, int32_t line);

// The property id of element `number` for a writer: numbers 1 .. 0xFFFFFF
// have numbered ids; there is none for other numbers.
std::optional<int32_t> ElementId(int64_t number);

// A numbered list under listId of owner, in place of what was there: item i
// (from 0) written as element i + 1 by write(list, elementId, item), then
// SI_TOTAL. False when a write failed.
template <class Items, class WriteElement>
bool WriteNumberedList(CWireObject& owner, int32_t listId, const Items& items, WriteElement&& write);

// --- Stored forms of nested bags.

enum class StoredForm {
  Bag,        // a bag property only
  BagOrText,  // a bag property, or a string holding a bag's text
  AnyText     // any property, read through its text
};

// The nested bag under id in one of the accepted forms, decoded through its
// text into a new bag; null when absent, of another form or unreadable.
BagPtr DecodeBag(const CWireObject& bag, int32_t id, StoredForm form);
// The nested bag property under id, shared; null when it is none.
ConstBagPtr NestedBag(const CWireObject& bag, int32_t id);

// --- Kinds.

enum class ParamKind { Long, Double, String, ParamSet, Unknown };

// The kind of the value stored under id; Unknown when absent or of any
// other stored kind.
ParamKind KindOfValue(const CWireObject& bag, int32_t id);
// A desired parameter: SI_VALUE, else SI_DEFAULT_VALUE.
ParamKind DesiredKind(const CWireObject& param);
// An actual parameter: SI_VALUE, else SI_BAD_VALUE of SI_ERROR_DESCRIPTION.
ParamKind ActualKind(const CWireObject& param);

// --- Values. Reads of long and double take only their kind; ReadText takes
// any kind as its text; ReadString only a string. None reports.

std::optional<int32_t> ReadLong(const CWireObject& bag, int32_t id);
std::optional<double> ReadDouble(const CWireObject& bag, int32_t id);
std::optional<bool> ReadBool(const CWireObject& bag, int32_t id);
std::optional<Dunlib400::SWCharString> ReadText(const CWireObject& bag, int32_t id);
std::optional<Dunlib400::SWCharString> ReadString(const CWireObject& bag, int32_t id);

// The value under id into `out` (left alone when there is none): long and
// double of their kind only, a string from any kind's text.
bool ReadValue(const CWireObject& bag, int32_t id, int32_t& out);
bool ReadValue(const CWireObject& bag, int32_t id, double& out);
bool ReadValue(const CWireObject& bag, int32_t id, Dunlib400::SWCharString& out);

// Writes replace the property, also one of another kind; false when the bag
// refuses (a read-only property).
bool WriteLong(CWireObject& bag, int32_t id, int32_t value);
bool WriteDouble(CWireObject& bag, int32_t id, double value);
bool WriteBool(CWireObject& bag, int32_t id, bool value);
bool WriteString(CWireObject& bag, int32_t id, const Dunlib400::SWCharString& value);
// The nested bag under id ready for change (an existing bag is kept, a
// property of another kind replaced by an empty bag); null when refused.
BagPtr WritableBag(CWireObject& bag, int32_t id);
// Removes the property under id, if any; false when it is read-only.
bool RemoveProperty(CWireObject& bag, int32_t id);
// A new empty nested bag under id, in place of what was there.
BagPtr FreshBag(CWireObject& bag, int32_t id);

template <class Items, class WriteElement>
bool WriteNumberedList(CWireObject& owner, int32_t listId, const Items& items, WriteElement&& write) {
  BagPtr list = FreshBag(owner, listId);
  if (!list) return false;
  int64_t number = 0;
  for (const auto& item : items) {
    std::optional<int32_t> id = ElementId(++number);
    if (!id || !write(*list, *id, item)) return false;
  }
  return WriteLong(*list, kTotal, static_cast<int32_t>(number));
}

}  // namespace Zeplibhelper400::detail::siconfig

#endif
