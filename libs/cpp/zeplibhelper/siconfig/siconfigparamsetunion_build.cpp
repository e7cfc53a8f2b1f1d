// SIConfigParamSetUnion: actual and declaration sets built from the union.

#include <zeplibhelper/siconfigparamsetunion.h>

#include <zeplibhelper/sicabparam.h>
#include <zeplibhelper/sicbparam.h>

#include "siconfiglayout.h"
#include "typedparam.h"

namespace Zeplibhelper400 {

using Dunlib400::CSmartRefCountPtr;
using Dunlib400::SWCharString;
namespace layout = detail::siconfig;

namespace {

// A parameter with its value, by the value's type.
template <class Set>
void AddValue(Set& set, const SWCharString& name, int32_t value) {
  set.setLongParam(name, value);
}
template <class Set>
void AddValue(Set& set, const SWCharString& name, double value) {
  set.setDoubleParam(name, value);
}
template <class Set>
void AddValue(Set& set, const SWCharString& name, const SWCharString& value) {
  set.setStringParam(name, value);
}

// WithDesiredValue passes the value in its own type, so overload resolution on AddValue picks the
// matching setter. The result is false when the parameter is null or no value could be handed
// over.
template <class Set>
bool CopyDesiredValue(const CSmartRefCountPtr<SICRParam>& desired, const SWCharString& name, Set& set) {
  return desired && layout::WithDesiredValue(*desired, [&](const auto& value) { AddValue(set, name, value); });
}

// The value that stands in for one parameter; false for other names.
bool InsertValue(SICBParamSet& set, const SWCharString& paramName, const SWCharString& value) {
  // This name takes the value as text, unchanged.
  if (paramName == u"PropertyBag") {
    set.setStringParam(paramName, value);
    return true;
  }
  if (paramName == u"Status" || paramName == u"ImpersonationInteractive") {
    // These are stored as longs: the text "1" becomes 1, and other text, such as "2" or "true",
    // becomes 0.
    set.setLongParam(paramName, value == u"1" ? 1 : 0);
    return true;
  }
  return false;
}

}  // namespace

// An exception is turned into false. The set is filled as the walk goes, so after false it may
// hold some of the parameters and should not be used as a complete result.
bool SIConfigParamSetUnion::buildParamSetFromDesired(SICABParamSet& set) const {
  try {
    return build(set, Source::Desired);
  } catch (...) {
    return false;
  }
}

bool SIConfigParamSetUnion::buildParamSetFromLastGood(SICABParamSet& set) const {
  try {
    return build(set, Source::LastGood);
  } catch (...) {
    return false;
  }
}

// Walks the names depth first and stops at the first parameter that cannot be copied. The names
// are those of the desired set even when the source is LastGood.
bool SIConfigParamSetUnion::build(SICABParamSet& set, Source source) const {
  Dunlib400::SIArray<SWCharString> names;
  getParamNames(names);
  for (const SWCharString& name : names) {
    if (paramIsParamSet(name)) {
      // The nested set is created in the target first and then filled by the same method on the
      // nested union, so a failure deep down ends the whole build.
      if (!nested(name).build(set.setParamSetParam(name).getValue(), source)) return false;
    } else if (source == Source::Desired) {
      if (!CopyDesiredValue(getParamDesired(name), name, set)) return false;
    } else {
      CSmartRefCountPtr<SICARParam> lastGood = getParamLastGood(name);
      // Each simple parameter named by the desired set must have a last good value too, or the
      // build fails. Here the parameter object itself is passed on, where the desired branch
      // copies only a value.
      if (!lastGood || !lastGood->hasValue()) return false;
      set.setParam(lastGood);
    }
  }
  return true;
}

bool SIConfigParamSetUnion::buildParamSetFromDesiredAndInsertValue(const SWCharString& targetSetName,
                                                                   const SWCharString& paramName,
                                                                   const SWCharString& value, bool insertHere,
                                                                   SICBParamSet& set) const {
  layout::ReportAssertion(__LINE__, u"0",
                          u"SIConfigParamSetUnion::buildParamSetFromDesiredAndInsertValue(SICB variation): DO NOT USE "
                          u"THIS FUNCTION IN PRODUCTION CODE! IT IS FOR TEST PURPOSES ONLY!!!");
  try {
    return buildAndInsert(targetSetName, paramName, value, insertHere, set);
  } catch (...) {
    return false;
  }
}

// insertHere says whether this level is the target set; for nested levels it is worked out by
// comparing names on the way down.
bool SIConfigParamSetUnion::buildAndInsert(const SWCharString& targetSetName, const SWCharString& paramName,
                                           const SWCharString& value, bool insertHere, SICBParamSet& set) const {
  // A level that is not the target has nothing to insert and starts as done, which keeps the last
  // line from adding the parameter there.
  bool done = !insertHere;
  Dunlib400::SIArray<SWCharString> names;
  getParamNames(names);
  for (const SWCharString& name : names) {
    if (insertHere && name == paramName) {
      // The given value takes the place of the desired one, which is not copied. A name
      // InsertValue does not accept leaves done false, so the last line tries again and the method
      // returns false.
      done = InsertValue(set, paramName, value) || done;
    } else if (paramIsParamSet(name)) {
      if (!nested(name).buildAndInsert(targetSetName, paramName, value, name == targetSetName,
                                       set.setParamSetParam(name).getValue()))
        return false;
    } else if (!CopyDesiredValue(getParamDesired(name), name, set)) {
      return false;
    }
  }
  // Reached with done false when the target set does not list the parameter. For Status with "1",
  // a long 1 is then added after the copied ones.
  return done || InsertValue(set, paramName, value);
}

}  // namespace Zeplibhelper400
