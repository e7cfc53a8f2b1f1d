// The SICABParam family: actual parameters and how they are written.

#include <zeplibhelper/sicabparam.h>

#include "siconfiglayout.h"

namespace Zeplibhelper400 {

using Dunlib400::SWCharString;
namespace layout = detail::siconfig;

namespace {

using Lock = Dunlib400::JTCSynchronized<Dunlib400::JTCRecursiveMutex>;

// Overloads choose the writer by value type, which lets SICABValueParam write its value and its
// rejected value with one body.
bool WriteAs(CWireObject& bag, int32_t id, int32_t value) { return layout::WriteLong(bag, id, value); }
bool WriteAs(CWireObject& bag, int32_t id, double value) { return layout::WriteDouble(bag, id, value); }
bool WriteAs(CWireObject& bag, int32_t id, const SWCharString& value) { return layout::WriteString(bag, id, value); }

}  // namespace

SICABParam::SICABParam(const SWCharString& name) : m_name(name) {}
SICABParam::~SICABParam() = default;

int32_t SICABParam::getErrorId() const {
  Lock lock(m_monitor);
  return m_errorId;
}

// True once setValue has run; error information alone does not make a value valid.
bool SICABParam::hasValidValue() const {
  Lock lock(m_monitor);
  return m_hasValue;
}

void SICABParam::setNeedsRestartToChange(bool needsRestart) {
  Lock lock(m_monitor);
  m_needsRestart = needsRestart;
}

bool SICABParam::getNeedsRestartToChange() const {
  Lock lock(m_monitor);
  return m_needsRestart;
}

// Holds the lock over the virtual helper, which locks the same monitor again, so the mutex has to
// be recursive. A failed step returns false and leaves what was already written in the bag.
bool SICABParam::addToPropertyBag(CWireObject& paramBag) const {
  Lock lock(m_monitor);
  if (!addToPropertyBagHelper(paramBag) || !layout::WriteString(paramBag, layout::kName, m_name)) return false;
  // A set parameter returns true here without a restart flag being written for it.
  return isParamSet() || layout::WriteBool(paramBag, layout::kRequiresRestart, m_needsRestart);
}

template <class Value>
SICABValueParam<Value>::SICABValueParam(const SWCharString& name) : SICABParam(name) {}

template <class Value>
SICABValueParam<Value>::SICABValueParam(const SWCharString& name, ValueArg value) : SICABParam(name) {
  // Going through setValue also marks the value as present, so a parameter built with 0 or an
  // empty string still has a value.
  setValue(value);
}

template <class Value>
SICABValueParam<Value>::~SICABValueParam() = default;

// Leaves earlier error information in place, so a parameter can carry an accepted and a rejected
// value together.
template <class Value>
void SICABValueParam<Value>::setValue(ValueArg value) {
  Lock lock(m_monitor);
  m_value = value;
  m_hasValue = true;
}

// Leaves the accepted value alone. An errorId of 0 means no error, and badValue is then not
// written.
template <class Value>
void SICABValueParam<Value>::setErrorInfo(ValueArg badValue, int32_t errorId) {
  Lock lock(m_monitor);
  m_badValue = badValue;
  m_errorId = errorId;
}

template <class Value>
bool SICABValueParam<Value>::addToPropertyBagHelper(CWireObject& paramBag) const {
  Lock lock(m_monitor);
  // Without a value, whatever the bag already holds under kValue stays, which matters when merging
  // into an existing element.
  if (m_hasValue && !WriteAs(paramBag, layout::kValue, m_value)) return false;
  // Removes an error left from an earlier write, which would otherwise outlast its cause. With
  // value 10, bad value 99 and error id 5, kValue becomes 10 and the nested error bag gets 99 and
  // 5.
  if (m_errorId == 0) return layout::RemoveProperty(paramBag, layout::kErrorDescription);
  layout::BagPtr error = layout::FreshBag(paramBag, layout::kErrorDescription);
  return error && WriteAs(*error, layout::kBadValue, m_badValue) &&
         layout::WriteLong(*error, layout::kErrorId, m_errorId);
}

// The member bodies live in this file, so a further value type needs an instantiation here and a
// WriteAs overload above.
template class SICABValueParam<int32_t>;
template class SICABValueParam<double>;
template class SICABValueParam<SWCharString>;

SICABLongParam::SICABLongParam(const SWCharString& name) : SICABValueParam<int32_t>(name) {}
SICABLongParam::SICABLongParam(const SWCharString& name, int32_t value) : SICABValueParam<int32_t>(name, value) {}
SICABDoubleParam::SICABDoubleParam(const SWCharString& name) : SICABValueParam<double>(name) {}
SICABDoubleParam::SICABDoubleParam(const SWCharString& name, double value) : SICABValueParam<double>(name, value) {}
SICABStringParam::SICABStringParam(const SWCharString& name) : SICABValueParam<SWCharString>(name) {}
SICABStringParam::SICABStringParam(const SWCharString& name, const SWCharString& value)
    : SICABValueParam<SWCharString>(name, value) {}

SICABParamSetParam::StackSICABParamSet::StackSICABParamSet(const SWCharString& name, SIConfigHelper::EdgeType edgeType)
    : SICABParamSet(name, edgeType) {
  // The set is a member of its parameter and ends with it, not with a last release, so no counted
  // pointer to it may outlive the parameter.
  clearRefCount();
}

SICABParamSetParam::StackSICABParamSet::~StackSICABParamSet() = default;

SICABParamSetParam::SICABParamSetParam(const SWCharString& name)
    : SICABParam(name), m_set(name, SIConfigHelper::NESTED_SET) {}

bool SICABParamSetParam::addToPropertyBagHelper(CWireObject& paramBag) const {
  Lock lock(m_monitor);
  // The nested set merges into this bag by the same path as an outer set, down to any depth. Its
  // own lock is taken while the parameter's is held, so locks go from outer to inner.
  layout::BagPtr nested = layout::WritableBag(paramBag, layout::kValue);
  return nested && m_set.toPropertyBag(*nested);
}

}  // namespace Zeplibhelper400
