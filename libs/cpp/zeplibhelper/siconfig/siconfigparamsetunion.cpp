// SIConfigParamSetUnion: the reads of the joint desired and last good view.

#include <zeplibhelper/siconfigparamsetunion.h>

#include "typedparam.h"

namespace Zeplibhelper400 {

using Dunlib400::CSmartRefCountPtr;
using Dunlib400::SWCharString;
namespace layout = detail::siconfig;

namespace {

// Both values of one kind, equal.
template <class T>
bool SameValue(const SICRParam& desired, const SICARParam& lastGood) {
  // The caller must already have matched both parameters to kind T, because the typed results are
  // dereferenced without a null test. A failed read on either side makes the answer false, so the
  // initial values of a and b are never compared in place of real ones.
  T a{}, b{};
  return layout::TypedParam<T>(desired)->getValue(a) && layout::TypedParam<T>(lastGood)->getValue(b) && a == b;
}

}  // namespace

// Either set may be null. The lookups below turn a null set into a null parameter, so a union with
// one side, or none, still answers.
SIConfigParamSetUnion::SIConfigParamSetUnion(CSmartRefCountPtr<SICRParamSet> desired,
                                             CSmartRefCountPtr<SICARParamSet> lastGood)
    : m_desired(std::move(desired)), m_lastGood(std::move(lastGood)) {}

// The last good value is used when the desired parameter is missing, or is of kind T but yields no
// value.
template <class T>
bool SIConfigParamSetUnion::getValue(const SWCharString& name, T& value) const {
  if (CSmartRefCountPtr<SICRParam> desired = getParamDesired(name)) {
    auto typed = layout::TypedParam<T>(*desired);
    // A desired parameter of another kind ends the read. If desired holds text and last good holds
    // the long 80, asking for a long gives false, not 80.
    if (!typed) return false;
    if (typed->getValue(value)) return true;
  }
  CSmartRefCountPtr<SICARParam> lastGood = getParamLastGood(name);
  if (!lastGood) return false;
  auto typed = layout::TypedParam<T>(*lastGood);
  return typed && typed->getValue(value);
}

// The type of value picks T here and in the overloads below, so the caller's variable decides
// which kind is accepted.
bool SIConfigParamSetUnion::getParamValue(const SWCharString& name, SWCharString& value) const {
  return getValue(name, value);
}
bool SIConfigParamSetUnion::getParamValue(const SWCharString& name, int32_t& value) const {
  return getValue(name, value);
}
bool SIConfigParamSetUnion::getParamValue(const SWCharString& name, double& value) const {
  return getValue(name, value);
}

namespace {

// Reads one side only, with no step to the other. A null parameter, another kind and an unreadable
// value all give false, and the caller cannot tell them apart.
template <class T, class Param>
bool ValueOf(const CSmartRefCountPtr<Param>& param, T& value) {
  if (!param) return false;
  auto typed = layout::TypedParam<T>(*param);
  return typed && typed->getValue(value);
}

// Takes a desired parameter only, so a default is never looked for on the last good side.
template <class T>
bool DefaultOf(const CSmartRefCountPtr<SICRParam>& param, T& value) {
  if (!param) return false;
  auto typed = layout::TypedParam<T>(*param);
  return typed && typed->getDefaultValue(value);
}

}  // namespace

bool SIConfigParamSetUnion::getParamDesiredValue(const SWCharString& name, SWCharString& value) const {
  return ValueOf(getParamDesired(name), value);
}
bool SIConfigParamSetUnion::getParamDesiredValue(const SWCharString& name, int32_t& value) const {
  return ValueOf(getParamDesired(name), value);
}
bool SIConfigParamSetUnion::getParamDesiredValue(const SWCharString& name, double& value) const {
  return ValueOf(getParamDesired(name), value);
}
bool SIConfigParamSetUnion::getParamLastGoodValue(const SWCharString& name, SWCharString& value) const {
  return ValueOf(getParamLastGood(name), value);
}
bool SIConfigParamSetUnion::getParamLastGoodValue(const SWCharString& name, int32_t& value) const {
  return ValueOf(getParamLastGood(name), value);
}
bool SIConfigParamSetUnion::getParamLastGoodValue(const SWCharString& name, double& value) const {
  return ValueOf(getParamLastGood(name), value);
}
bool SIConfigParamSetUnion::getParamDefaultValue(const SWCharString& name, SWCharString& value) const {
  return DefaultOf(getParamDesired(name), value);
}
bool SIConfigParamSetUnion::getParamDefaultValue(const SWCharString& name, int32_t& value) const {
  return DefaultOf(getParamDesired(name), value);
}
bool SIConfigParamSetUnion::getParamDefaultValue(const SWCharString& name, double& value) const {
  return DefaultOf(getParamDesired(name), value);
}

// A null set gives the same null parameter that callers here test for, so none of them has to
// check m_desired itself.
CSmartRefCountPtr<SICRParam> SIConfigParamSetUnion::getParamDesired(const SWCharString& name) const {
  return m_desired ? m_desired->getParam(name) : nullptr;
}

CSmartRefCountPtr<SICARParam> SIConfigParamSetUnion::getParamLastGood(const SWCharString& name) const {
  return m_lastGood ? m_lastGood->getParam(name) : nullptr;
}

// Null covers both a missing parameter and one that is not a set. The kind is tested first because
// getParamSet() is dereferenced at once.
CSmartRefCountPtr<SICRParamSet> SIConfigParamSetUnion::getParamDesiredParamSetValue(const SWCharString& name) const {
  CSmartRefCountPtr<SICRParam> desired = getParamDesired(name);
  return desired && desired->isParamSet() ? desired->getParamSet()->getValue() : nullptr;
}

CSmartRefCountPtr<SICARParamSet> SIConfigParamSetUnion::getParamLastGoodParamSetValue(const SWCharString& name) const {
  CSmartRefCountPtr<SICARParam> lastGood = getParamLastGood(name);
  return lastGood && lastGood->isParamSet() ? lastGood->getParamSet()->getValue() : nullptr;
}

// Asks for presence only. The value can be there while getParamDesiredValue fails because its
// caller asked for another kind.
bool SIConfigParamSetUnion::paramHasDesiredValue(const SWCharString& name) const {
  CSmartRefCountPtr<SICRParam> desired = getParamDesired(name);
  return desired && desired->hasValue();
}

bool SIConfigParamSetUnion::paramHasLastGoodValue(const SWCharString& name) const {
  CSmartRefCountPtr<SICARParam> lastGood = getParamLastGood(name);
  return lastGood && lastGood->hasValue();
}

// Only two readable, equal values of the same simple kind count as not differing. The long 5
// against the double 5.0 differs, since no branch converts between kinds, and doubles are compared
// exactly, without a tolerance.
bool SIConfigParamSetUnion::paramLastGoodAndDesiredDiffer(const SWCharString& name) const {
  CSmartRefCountPtr<SICRParam> desired = getParamDesired(name);
  CSmartRefCountPtr<SICARParam> lastGood = getParamLastGood(name);
  // A parameter missing on one side, or on both, is reported as a difference.
  if (!desired || !lastGood) return true;
  if (desired->isDouble() && lastGood->isDouble()) return !SameValue<double>(*desired, *lastGood);
  if (desired->isLong() && lastGood->isLong()) return !SameValue<int32_t>(*desired, *lastGood);
  if (desired->isString() && lastGood->isString()) return !SameValue<SWCharString>(*desired, *lastGood);
  // Mixed kinds end here, and so do two parameter sets: their contents are not compared, so a
  // caller who needs that must go through nested().
  return true;
}

namespace {

// The kind test of the desired parameter, else of the last good one.
template <class Test>
bool KindOf(const CSmartRefCountPtr<SICRParam>& desired, const CSmartRefCountPtr<SICARParam>& lastGood, Test test) {
  // An existing desired parameter settles the kind alone, even when the last good one has another
  // kind. This is the same precedence that getValue follows.
  if (desired) return test(*desired);
  return lastGood && test(*lastGood);
}

}  // namespace

// The lambda is generic because KindOf may call it with either a SICRParam or a SICARParam.
bool SIConfigParamSetUnion::paramIsLong(const SWCharString& name) const {
  return KindOf(getParamDesired(name), getParamLastGood(name), [](const auto& p) { return p.isLong(); });
}

bool SIConfigParamSetUnion::paramIsDouble(const SWCharString& name) const {
  return KindOf(getParamDesired(name), getParamLastGood(name), [](const auto& p) { return p.isDouble(); });
}

bool SIConfigParamSetUnion::paramIsString(const SWCharString& name) const {
  return KindOf(getParamDesired(name), getParamLastGood(name), [](const auto& p) { return p.isString(); });
}

bool SIConfigParamSetUnion::paramIsParamSet(const SWCharString& name) const {
  return KindOf(getParamDesired(name), getParamLastGood(name), [](const auto& p) { return p.isParamSet(); });
}

// Names come from the desired side alone, so a parameter found only in last good is not listed and
// the build methods pass over it. With a null desired set, names is left as it was.
void SIConfigParamSetUnion::getParamNames(Dunlib400::SIArray<SWCharString>& names) const {
  if (m_desired) m_desired->getParamList(names);
}

// Both sides are looked up independently and either may come back null. An unknown name therefore
// gives a union whose value reads return false, not an error.
SIConfigParamSetUnion SIConfigParamSetUnion::nested(const SWCharString& name) const {
  return SIConfigParamSetUnion(getParamDesiredParamSetValue(name), getParamLastGoodParamSetValue(name));
}

}  // namespace Zeplibhelper400
