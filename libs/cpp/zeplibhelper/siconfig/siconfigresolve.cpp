// Parameter resolution: desired, else last good, else default, recorded in
// the actual set.

#include <zeplibhelper/siconfighelper.h>

#include <optional>
#include <type_traits>

#include <zeplibhelper/sicabparam.h>

namespace Zeplibhelper400::SIConfigHelper {

using Dunlib400::SWCharString;

namespace {

// Zero accepts the candidate and another number is kept as its error id. The candidate is passed
// by reference, so a validator may also change it.
template <class T>
using Validator = int32_t (*)(T& candidate, void* context);

// Stands in for a null validator, which lets the checks call their validator without testing it.
template <class T>
int32_t AcceptAll(T&, void*) {
  return 0;
}

// A candidate after validation: what the actual set records and what the
// caller is given.
template <class T>
struct Checked {
  int32_t errorId;
  T recorded;
  T forCaller;
};

// A candidate validated as it is.
template <class T>
struct Plain {
  Validator<T> validator;
  void* context;
  // The candidate is a copy, so a validator's change reaches both the recorded value and the
  // caller's, but not the variable that Resolve passed in.
  Checked<T> operator()(T candidate) const {
    const int32_t errorId = validator(candidate, context);
    return {errorId, candidate, candidate};
  }
};

// A path validated expanded, with this platform's separators, and recorded
// as stored.
struct Expanded {
  // Held by reference, so the map must outlive the check. It does, as the check lives only during
  // the GetPathParam call.
  const PlaceholderMap& placeholders;
  Validator<SWCharString> validator;
  void* context;
  Checked<SWCharString> operator()(const SWCharString& stored) const {
    // Expansion comes first so that separators inside placeholder values are converted too.
    SWCharString expanded = NormalizeFilePath(ReplacePlaceholders(stored, placeholders));
    const int32_t errorId = validator(expanded, context);
    // With ROOT as /srv, the stored "%ROOT%/log" is validated and returned as "/srv/log" but
    // recorded with its placeholder. A change made by the validator reaches the caller only.
    return {errorId, stored, expanded};
  }
};

// The unnamed pointer only selects the overload by type. Resolve passes null, and it is never
// read.
auto& ParamOfKind(SICABParamSet& actual, const SWCharString& name, int32_t*) { return actual.setLongParam(name); }
auto& ParamOfKind(SICABParamSet& actual, const SWCharString& name, double*) { return actual.setDoubleParam(name); }
auto& ParamOfKind(SICABParamSet& actual, const SWCharString& name, SWCharString*) {
  return actual.setStringParam(name);
}

// Tries each source in turn and stops at the first that passes its check. Say desired 70000 is
// rejected with error 5 and last good 8080 is accepted: the actual set gets 8080 along with error
// 5 and bad value 70000, and the call returns true.
template <class T, class Check>
bool Resolve(const SWCharString& name, const SIConfigParamSetUnion& params, SICABParamSet& actual, Check check,
             bool requiresRestart, const T* defaultValue, T& value) {
  T desired{}, lastGood{};
  const bool hasDesired = params.getParamDesiredValue(name, desired);
  const bool hasLastGood = params.getParamLastGoodValue(name, lastGood);
  std::optional<Checked<T>> chosen;
  int32_t errorId = 0;
  T badValue{};

  if (hasDesired) {
    Checked<T> checked = check(desired);
    if (checked.errorId == 0) {
      chosen = checked;
    } else {
      errorId = checked.errorId;
      badValue = checked.recorded;
    }
  }
  if (!chosen && hasLastGood) {
    Checked<T> checked = check(lastGood);
    if (checked.errorId == 0) {
      // A rejected last good value is reported only if there was no desired one. Otherwise the
      // desired value's error stays, as that is the setting that failed to take effect.
      chosen = checked;
    } else if (!hasDesired) {
      errorId = checked.errorId;
      badValue = checked.recorded;
    }
  }
  if (!chosen && defaultValue) {
    Checked<T> checked = check(*defaultValue);
    // For numbers the default is used exactly as given, undoing any change by the validator. The
    // validator still runs, and its rejection still rules the default out.
    if constexpr (std::is_arithmetic_v<T>) checked.recorded = checked.forCaller = *defaultValue;
    // A rejected default leaves errorId alone, so only desired or last good values are reported as
    // bad.
    if (checked.errorId == 0) chosen = checked;
  }
  // With no usable value and no last good one, the actual set is left untouched, even if a desired
  // value was rejected. If a last good value exists but failed, the entry is still written with
  // its error and without a value, and the result is false.
  if (!chosen && !hasLastGood) return false;

  auto& param = ParamOfKind(actual, name, static_cast<T*>(nullptr));
  if (chosen) {
    param.setValue(chosen->recorded);
    value = chosen->forCaller;
  }
  // Written on success as well: with nothing rejected it records error 0 and an empty or zero bad
  // value.
  param.setErrorInfo(badValue, errorId);
  param.setNeedsRestartToChange(requiresRestart);
  return chosen.has_value();
}

template <class T>
Plain<T> PlainCheck(Validator<T> validator, void* context) {
  return Plain<T>{validator ? validator : &AcceptAll<T>, context};
}

Expanded PathCheck(const PlaceholderMap& placeholders, Validator<SWCharString> validator, void* context) {
  return Expanded{placeholders, validator ? validator : &AcceptAll<SWCharString>, context};
}

}  // namespace

bool GetParam(SWCharString name, const SIConfigParamSetUnion& params, SICABParamSet& actual, StringValidator validator,
              bool requiresRestart, void* context, SWCharString& value) {
  // T is spelled out because it cannot be deduced from nullptr. The overloads with a default
  // deduce it from the address of the default.
  return Resolve<SWCharString>(name, params, actual, PlainCheck(validator, context), requiresRestart, nullptr, value);
}

bool GetParam(SWCharString name, const SIConfigParamSetUnion& params, SICABParamSet& actual, StringValidator validator,
              bool requiresRestart, const SWCharString& defaultValue, void* context, SWCharString& value) {
  return Resolve(name, params, actual, PlainCheck(validator, context), requiresRestart, &defaultValue, value);
}

bool GetParam(SWCharString name, const SIConfigParamSetUnion& params, SICABParamSet& actual, LongValidator validator,
              bool requiresRestart, void* context, int32_t& value) {
  return Resolve<int32_t>(name, params, actual, PlainCheck(validator, context), requiresRestart, nullptr, value);
}

bool GetParam(SWCharString name, const SIConfigParamSetUnion& params, SICABParamSet& actual, LongValidator validator,
              bool requiresRestart, const int32_t& defaultValue, void* context, int32_t& value) {
  return Resolve(name, params, actual, PlainCheck(validator, context), requiresRestart, &defaultValue, value);
}

bool GetParam(SWCharString name, const SIConfigParamSetUnion& params, SICABParamSet& actual, DoubleValidator validator,
              bool requiresRestart, void* context, double& value) {
  return Resolve<double>(name, params, actual, PlainCheck(validator, context), requiresRestart, nullptr, value);
}

bool GetParam(SWCharString name, const SIConfigParamSetUnion& params, SICABParamSet& actual, DoubleValidator validator,
              bool requiresRestart, const double& defaultValue, void* context, double& value) {
  return Resolve(name, params, actual, PlainCheck(validator, context), requiresRestart, &defaultValue, value);
}

// The actual set receives the path as stored, while value receives the expanded one, so the two
// may differ after a successful call.
bool GetPathParam(SWCharString name, const SIConfigParamSetUnion& params, SICABParamSet& actual,
                  const PlaceholderMap& placeholders, StringValidator validator, bool requiresRestart, void* context,
                  SWCharString& value) {
  return Resolve<SWCharString>(name, params, actual, PathCheck(placeholders, validator, context), requiresRestart,
                               nullptr, value);
}

bool GetPathParam(SWCharString name, const SIConfigParamSetUnion& params, SICABParamSet& actual,
                  const PlaceholderMap& placeholders, StringValidator validator, bool requiresRestart,
                  const SWCharString& defaultValue, void* context, SWCharString& value) {
  return Resolve(name, params, actual, PathCheck(placeholders, validator, context), requiresRestart, &defaultValue,
                 value);
}

}  // namespace Zeplibhelper400::SIConfigHelper
