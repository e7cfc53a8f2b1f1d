// SICABParamSet: the parameters of one actual set, their copies from the
// readers, and the merge that writes them.

#include <zeplibhelper/sicabparamset.h>

#include <dunlib/logger.h>
#include <zeplibhelper/sicabparam.h>
#include <zeplibhelper/sicarparam.h>
#include <zeplibhelper/siconfigexception.h>
#include <zeplibhelper/sicrparam.h>

#include "builderwrite.h"
#include "paramlookup.h"

namespace Zeplibhelper400 {

using Dunlib400::AddRef;
using Dunlib400::CSmartRefCountPtr;
using Dunlib400::SWCharString;
namespace layout = detail::siconfig;

namespace {

using Lock = Dunlib400::JTCSynchronized<Dunlib400::JTCRecursiveMutex>;

// The parameter already belongs to m_params. AddRef takes a further reference for the caller,
// which the returned pointer later releases.
CSmartRefCountPtr<SICABParam> Shared(SICABParam& param) { return CSmartRefCountPtr<SICABParam>(&param, AddRef); }

}  // namespace

SICABParamSet::SICABParamSet(const SWCharString& name, SIConfigHelper::EdgeType edgeType)
    : m_name(name), m_edgeType(edgeType) {}

SICABParamSet::~SICABParamSet() = default;

// Shared core of the typed setters. A null pointer means "not given" and leaves that part of an
// existing parameter as it was: value 10 followed by bad value 99 with error 5 ends with all three
// stored. A name already used by another parameter class raises SICIncompatibleTypeException.
template <class Param>
Param& SICABParamSet::setTypedParam(const SWCharString& name, const typename Param::ValueType* value,
                                    const typename Param::ValueType* badValue, int32_t errorId) {
  // Covers both the search and the append, so two threads cannot add the same name twice. The
  // setParam overloads arrive here with the lock already held.
  Lock lock(m_monitor);
  Param& param = layout::FindOrCreateParam<Param>(m_params, name);
  if (value) param.setValue(*value);
  // An errorId without a bad value is dropped.
  if (badValue) param.setErrorInfo(*badValue, errorId);
  return param;
}

// Finds or creates the parameter without touching an existing value. The reference returned, as
// from the other setters, points to an object the set owns.
SICABLongParam& SICABParamSet::setLongParam(const SWCharString& name) {
  return setTypedParam<SICABLongParam>(name, nullptr, nullptr, 0);
}

SICABLongParam& SICABParamSet::setLongParam(const SWCharString& name, int32_t value) {
  return setTypedParam<SICABLongParam>(name, &value, nullptr, 0);
}

// With two numbers the first is the rejected value and the second the error id; neither becomes
// the accepted value.
SICABLongParam& SICABParamSet::setLongParam(const SWCharString& name, int32_t badValue, int32_t errorId) {
  return setTypedParam<SICABLongParam>(name, nullptr, &badValue, errorId);
}

SICABLongParam& SICABParamSet::setLongParam(const SWCharString& name, int32_t value, int32_t badValue,
                                            int32_t errorId) {
  return setTypedParam<SICABLongParam>(name, &value, &badValue, errorId);
}

SICABDoubleParam& SICABParamSet::setDoubleParam(const SWCharString& name) {
  return setTypedParam<SICABDoubleParam>(name, nullptr, nullptr, 0);
}

SICABDoubleParam& SICABParamSet::setDoubleParam(const SWCharString& name, double value) {
  return setTypedParam<SICABDoubleParam>(name, &value, nullptr, 0);
}

// The integer argument is the error id, so (name, 1.5, 3) stores 1.5 as the rejected value with
// error 3.
SICABDoubleParam& SICABParamSet::setDoubleParam(const SWCharString& name, double badValue, int32_t errorId) {
  return setTypedParam<SICABDoubleParam>(name, nullptr, &badValue, errorId);
}

SICABDoubleParam& SICABParamSet::setDoubleParam(const SWCharString& name, double value, double badValue,
                                                int32_t errorId) {
  return setTypedParam<SICABDoubleParam>(name, &value, &badValue, errorId);
}

SICABStringParam& SICABParamSet::setStringParam(const SWCharString& name) {
  return setTypedParam<SICABStringParam>(name, nullptr, nullptr, 0);
}

SICABStringParam& SICABParamSet::setStringParam(const SWCharString& name, const SWCharString& value) {
  return setTypedParam<SICABStringParam>(name, &value, nullptr, 0);
}

SICABStringParam& SICABParamSet::setStringParam(const SWCharString& name, const SWCharString& badValue,
                                                int32_t errorId) {
  return setTypedParam<SICABStringParam>(name, nullptr, &badValue, errorId);
}

// Mind the order: the accepted value comes first, then the rejected one, and both may be strings
// of any content, so a swap compiles.
SICABStringParam& SICABParamSet::setStringParam(const SWCharString& name, const SWCharString& value,
                                                const SWCharString& badValue, int32_t errorId) {
  return setTypedParam<SICABStringParam>(name, &value, &badValue, errorId);
}

SICABParamSetParam& SICABParamSet::setParamSetParam(const SWCharString& name) {
  Lock lock(m_monitor);
  return layout::FindOrCreateParam<SICABParamSetParam>(m_params, name);
}

// The value and the rejected value of a last good parameter, as far as it has them.
template <class Param, class Source>
Param& SICABParamSet::copyLastGood(const Source& source, int32_t errorId) {
  typename Param::ValueType value{};
  typename Param::ValueType badValue{};
  const bool hasValue = source.getValue(value);
  const bool hasBadValue = source.getErroneousValue(badValue);
  // Thrown before setTypedParam runs, so a source with neither value adds no empty parameter to
  // the set.
  if (!hasValue && !hasBadValue) throw SICNotFoundException();
  return setTypedParam<Param>(source.getName(), hasValue ? &value : nullptr, hasBadValue ? &badValue : nullptr,
                              errorId);
}

CSmartRefCountPtr<SICABParam> SICABParamSet::setParam(CSmartRefCountPtr<SICARParam> lastGood) {
  // A null last good parameter gives null back, whereas the overload for desired parameters
  // throws.
  if (!lastGood) return {};
  // Stays 0, meaning no error, if getErrorId does not set it.
  int32_t errorId = 0;
  lastGood->getErrorId(errorId);
  const bool requiresRestart = lastGood->getRequiresRestart();

  // Held from the check below to the last write, so the parameter cannot gain a value or the
  // restart flag from another thread in between.
  Lock lock(m_monitor);
  // Keeps the existing parameter only if it both needs a restart and has a valid value; one with
  // just an error is still overwritten. The caller gets the existing parameter and not null, so
  // the result does not show the refusal. The other setters have no such check.
  if (CSmartRefCountPtr<SICABParam> existing = findParam(lastGood->getName());
      existing && existing->getNeedsRestartToChange() && existing->hasValidValue()) {
    STRACE(0,
           u"SICABParamSet::setParam - Warning: attempting to change value on previously set parameter %1, which is "
           u"marked as requiring a server restart to change.  New value will be rejected.",
           lastGood->getName());
    return existing;
  }
  SICABParam* param = nullptr;
  // The first typed view that is not null picks the class to copy into. A parameter with none of
  // the three, such as a set, ends in the exception.
  if (const SICARDoubleParam* source = lastGood->getDouble())
    param = &copyLastGood<SICABDoubleParam>(*source, errorId);
  else if (const SICARLongParam* source = lastGood->getLong())
    param = &copyLastGood<SICABLongParam>(*source, errorId);
  else if (const SICARStringParam* source = lastGood->getString())
    param = &copyLastGood<SICABStringParam>(*source, errorId);
  else
    throw SICIncompatibleTypeException();
  // Comes after the copy, so an exception there leaves the flag of an existing parameter
  // unchanged.
  param->setNeedsRestartToChange(requiresRestart);
  return Shared(*param);
}

// The desired value of a parameter as the accepted or the rejected value;
// nothing of a parameter without one.
template <class Param, class Source>
Param& SICABParamSet::copyDesired(const Source& source, bool asError, int32_t errorId) {
  typename Param::ValueType value{};
  // Unlike copyLastGood, a source without a value is no error: the parameter is found or created,
  // and an existing one keeps its value and error information.
  if (!source.getValue(value)) return setTypedParam<Param>(source.getName(), nullptr, nullptr, 0);
  // A desired 99 with error 5 becomes the rejected value, and an accepted value set earlier stays
  // beside it.
  if (asError) return setTypedParam<Param>(source.getName(), nullptr, &value, errorId);
  // errorId is ignored here, and an error stored earlier is not cleared.
  return setTypedParam<Param>(source.getName(), &value, nullptr, 0);
}

// Overwrites a parameter even when it is marked as needing a restart; only the last good overload
// refuses that.
CSmartRefCountPtr<SICABParam> SICABParamSet::setParam(CSmartRefCountPtr<SICRParam> desired, bool requiresRestart,
                                                      bool asError, int32_t errorId) {
  if (!desired) throw SICNotFoundException();
  Lock lock(m_monitor);
  SICABParam* param = nullptr;
  if (const SICRDoubleParam* source = desired->getDouble())
    param = &copyDesired<SICABDoubleParam>(*source, asError, errorId);
  else if (const SICRLongParam* source = desired->getLong())
    param = &copyDesired<SICABLongParam>(*source, asError, errorId);
  else if (const SICRStringParam* source = desired->getString())
    param = &copyDesired<SICABStringParam>(*source, asError, errorId);
  else
    throw SICIncompatibleTypeException();
  // Replaces the flag of an existing parameter too, also when the desired one had no value to
  // copy.
  param->setNeedsRestartToChange(requiresRestart);
  return Shared(*param);
}

// Returns a counted pointer, so the parameter stays alive for the caller even if the set goes
// away.
CSmartRefCountPtr<SICABParam> SICABParamSet::findParam(const SWCharString& name) const {
  Lock lock(m_monitor);
  for (const CSmartRefCountPtr<SICABParam>& param : m_params)
    if (param->getName() == name) return param;
  return {};
}

bool SICABParamSet::toPropertyBag(CWireObject& setBag) const {
  Lock lock(m_monitor);
  // Merges by name: if the bag holds A and B and this set holds B and C, B is written into its own
  // element, C becomes element 3, A stays and SI_TOTAL becomes 3. If a parameter fails, the
  // earlier ones remain written but SI_TOTAL keeps its old value. Each parameter locks itself
  // while the set's lock is held.
  return layout::MergeParams(
      setBag, m_params, [](const SICABParam& param, CWireObject& element) { return param.addToPropertyBag(element); });
}

}  // namespace Zeplibhelper400
