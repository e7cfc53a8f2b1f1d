// The SICBParam family: declarations and how they are written.

#include <zeplibhelper/sicbparam.h>

#include "siconfiglayout.h"

namespace Zeplibhelper400 {

using Dunlib400::JTCSynchronized;
using Dunlib400::SWCharString;
namespace layout = detail::siconfig;

namespace {

using Lock = JTCSynchronized<Dunlib400::JTCRecursiveMutex>;

// The three overloads let the templates below pick the stored kind from the C++ type of the value.
bool WriteAs(CWireObject& bag, int32_t id, int32_t value) { return layout::WriteLong(bag, id, value); }
bool WriteAs(CWireObject& bag, int32_t id, double value) { return layout::WriteDouble(bag, id, value); }
bool WriteAs(CWireObject& bag, int32_t id, const SWCharString& value) { return layout::WriteString(bag, id, value); }

// SI_VALID_RANGES: one {SI_MIN, SI_MAX} bag a pair.
template <class Bound>
bool WriteRanges(CWireObject& paramBag, const Dunlib400::SIArray<std::pair<Bound, Bound>>& ranges) {
  // With no ranges nothing is touched, so an SI_VALID_RANGES already in the bag stays. Otherwise
  // the whole list is replaced: (1, 10) and (20, 30) become element 1 with SI_MIN 1 and SI_MAX 10,
  // element 2 with 20 and 30, and SI_TOTAL 2.
  if (ranges.empty()) return true;
  return layout::WriteNumberedList(paramBag, layout::kValidRanges, ranges,
                                   [](CWireObject& list, int32_t id, const std::pair<Bound, Bound>& range) {
                                     layout::BagPtr element = layout::FreshBag(list, id);
                                     // A refused element bag or bound ends the list with false
                                     // before SI_TOTAL is written.
                                     return element && WriteAs(*element, layout::kMin, range.first) &&
                                            WriteAs(*element, layout::kMax, range.second);
                                   });
}

}  // namespace

SICBParam::SICBParam(const SWCharString& name) : m_name(name) {}
SICBParam::~SICBParam() = default;

// Tells whether setValue was called. The value is not compared with the valid values or ranges.
bool SICBParam::hasValidValue() const {
  Lock lock(m_monitor);
  return m_hasValue;
}

bool SICBParam::hasDefaultValue() const {
  Lock lock(m_monitor);
  return m_hasDefault;
}

// The flag marks the order as set, so that an order of 0 is written too and differs from no order.
void SICBParam::setOrder(int32_t order) {
  m_order = order;
  m_hasOrder = true;
}

void SICBParam::setGroup(int32_t group) {
  m_group = group;
  m_hasGroup = true;
}

void SICBParam::setDescription(const SWCharString& description) { m_description = description; }
void SICBParam::setDisplayName(const SWCharString& displayName) { m_displayName = displayName; }
void SICBParam::setOverridden(bool overridden) { m_overridden = overridden; }
void SICBParam::setFinal(bool final) { m_final = final; }

// Writes the parameter into paramBag and stops at the first refused write, leaving in the bag what
// was written before it. Members that were not set are skipped, so properties the bag already has
// for them survive.
bool SICBParam::addToPropertyBag(CWireObject& paramBag) const {
  Lock lock(m_monitor);
  // The derived class writes its value part first. Its helper locks m_monitor again on the same
  // thread, which works because the mutex is recursive.
  if (!addToPropertyBagHelper(paramBag) || !layout::WriteString(paramBag, layout::kName, m_name)) return false;
  if (m_hasOrder && !layout::WriteLong(paramBag, layout::kOrder, m_order)) return false;
  if (m_hasGroup && !layout::WriteLong(paramBag, layout::kGroup, m_group)) return false;
  // An empty text counts as not set, so setting an empty description does not clear one the bag
  // already holds.
  if (!m_description.isEmpty() && !layout::WriteString(paramBag, layout::kDescription, m_description)) return false;
  if (!m_displayName.isEmpty() && !layout::WriteString(paramBag, layout::kDisplayName, m_displayName)) return false;
  // Only true is written. A false flag leaves an SI_OVERRIDDEN in the bag as it is, and SI_FINAL
  // below follows the same rule.
  if (m_overridden && !layout::WriteBool(paramBag, layout::kOverridden, true)) return false;
  return !m_final || layout::WriteBool(paramBag, layout::kFinal, true);
}

template <class Value>
SICBValueParam<Value>::SICBValueParam(const SWCharString& name) : SICBParam(name) {}

template <class Value>
SICBValueParam<Value>::~SICBValueParam() = default;

template <class Value>
void SICBValueParam<Value>::setValue(ValueArg value) {
  // Value and flag change under one lock, so getValue and writeValues never see the flag without
  // its value.
  Lock lock(m_monitor);
  m_value = value;
  m_hasValue = true;
}

template <class Value>
void SICBValueParam<Value>::setDefaultValue(ValueArg value) {
  Lock lock(m_monitor);
  m_default = value;
  m_hasDefault = true;
}

template <class Value>
bool SICBValueParam<Value>::getValue(Value& value) const {
  Lock lock(m_monitor);
  // The caller's variable keeps its content when no value was set, and the result tells the two
  // cases apart.
  if (m_hasValue) value = m_value;
  return m_hasValue;
}

template <class Value>
bool SICBValueParam<Value>::getDefaultValue(Value& value) const {
  Lock lock(m_monitor);
  if (m_hasDefault) value = m_default;
  return m_hasDefault;
}

template <class Value>
bool SICBValueParam<Value>::addValidValue(ValueArg value) {
  Lock lock(m_monitor);
  // Duplicates are kept, and the order of the calls becomes the element numbers of
  // SI_VALID_VALUES.
  m_validValues.push_back(value);
  return true;
}

template <class Value>
bool SICBValueParam<Value>::writeValues(CWireObject& paramBag) const {
  Lock lock(m_monitor);
  // An unset value counts as success and writes nothing. If SI_VALUE is refused, the default is
  // not tried.
  return (!m_hasValue || WriteAs(paramBag, layout::kValue, m_value)) &&
         (!m_hasDefault || WriteAs(paramBag, layout::kDefaultValue, m_default));
}

template <class Value>
bool SICBValueParam<Value>::writeValidValues(CWireObject& paramBag) const {
  Lock lock(m_monitor);
  // No valid values means no restriction to write, and a list already in the bag is left there.
  if (m_validValues.empty()) return true;
  return layout::WriteNumberedList(paramBag, layout::kValidValues, m_validValues,
                                   [](CWireObject& list, int32_t id, const Value& value) {
                                     // Valid values are stored directly under the element ids,
                                     // unlike ranges, which need a nested bag for their two
                                     // bounds.
                                     return WriteAs(list, id, value);
                                   });
}

template <class Value>
SICBRangedParam<Value>::SICBRangedParam(const SWCharString& name) : SICBValueParam<Value>(name) {}

template <class Value>
SICBRangedParam<Value>::~SICBRangedParam() = default;

template <class Value>
bool SICBRangedParam<Value>::addRange(Value minimum, Value maximum) {
  // The base class depends on Value, so its members are found only through this->.
  Lock lock(this->m_monitor);
  m_ranges.emplace_back(minimum, maximum);
  return true;
}

template <class Value>
bool SICBRangedParam<Value>::addToPropertyBagHelper(CWireObject& paramBag) const {
  // Held over all three calls, so the values, ranges and valid values written belong to one state
  // of the parameter. The inner functions lock again recursively.
  Lock lock(this->m_monitor);
  return this->writeValues(paramBag) && WriteRanges(paramBag, m_ranges) && this->writeValidValues(paramBag);
}

// The member definitions are in this source file, so other sources can link only against the types
// instantiated here. SICBRangedParam has no string instance, as strings carry length limits
// instead. A new value type needs its own line and a WriteAs overload.
template class SICBValueParam<int32_t>;
template class SICBValueParam<double>;
template class SICBValueParam<SWCharString>;
template class SICBRangedParam<int32_t>;
template class SICBRangedParam<double>;

SICBLongParam::SICBLongParam(const SWCharString& name) : SICBRangedParam<int32_t>(name) {}
SICBDoubleParam::SICBDoubleParam(const SWCharString& name) : SICBRangedParam<double>(name) {}

SICBStringParam::SICBStringParam(const SWCharString& name) : SICBValueParam<SWCharString>(name) {}

// Length limits are pairs of longs even though the value is a string. They are written as
// SI_VALID_RANGES, so the limits 1 and 64 become an element with SI_MIN 1 and SI_MAX 64.
bool SICBStringParam::addStringLengthLimits(int32_t minimum, int32_t maximum) {
  Lock lock(m_monitor);
  m_lengthLimits.emplace_back(minimum, maximum);
  return true;
}

bool SICBStringParam::addToPropertyBagHelper(CWireObject& paramBag) const {
  Lock lock(m_monitor);
  // The kind of SI_VALUE tells a reader that these ranges limit a length and not the value itself.
  return writeValues(paramBag) && writeValidValues(paramBag) && WriteRanges(paramBag, m_lengthLimits);
}

// The nested set carries the name of the parameter that holds it.
SICBParamSetParam::SICBParamSetParam(const SWCharString& name)
    : SICBParam(name), m_set(name, SIConfigHelper::NESTED_SET) {}

bool SICBParamSetParam::addToPropertyBagHelper(CWireObject& paramBag) const {
  Lock lock(m_monitor);
  // WritableBag keeps a nested bag that is already there, so the set is merged into it, where
  // FreshBag would drop its other contents. An empty set still leaves a bag under SI_VALUE, which
  // marks the parameter as a set.
  layout::BagPtr nested = layout::WritableBag(paramBag, layout::kValue);
  // This takes the monitor of the nested set while the parameter's is held. Locks go from the
  // outside in, and new code must keep that order.
  return nested && m_set.toPropertyBag(*nested);
}

}  // namespace Zeplibhelper400
