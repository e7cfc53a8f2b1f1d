#ifndef ZEPLIBHELPER_SICONFIG_TYPEDPARAM_H
#define ZEPLIBHELPER_SICONFIG_TYPEDPARAM_H

// A reader's parameter as the class of one value type (int32_t, double,
// SWCharString): null when it is of another kind.

#include <cstdint>
#include <type_traits>

#include <dunlib/swcharstring.h>
#include <zeplibhelper/sicarparam.h>
#include <zeplibhelper/sicrparam.h>

namespace Zeplibhelper400::detail::siconfig {

template <class T, class Param>
auto TypedParam(const Param& param) {
  if constexpr (std::is_same_v<T, int32_t>) return param.getLong();
  if constexpr (std::is_same_v<T, double>) return param.getDouble();
  if constexpr (std::is_same_v<T, Dunlib400::SWCharString>) return param.getString();
}

// f(value) with the desired value of a long, double or string parameter;
// false, without a call, for no value or another kind.
template <class F>
bool WithDesiredValue(const SICRParam& param, F&& f) {
  if (const SICRDoubleParam* typed = param.getDouble()) {
    double value = 0;
    return typed->getValue(value) && (f(value), true);
  }
  if (const SICRLongParam* typed = param.getLong()) {
    int32_t value = 0;
    return typed->getValue(value) && (f(value), true);
  }
  if (const SICRStringParam* typed = param.getString()) {
    Dunlib400::SWCharString value;
    return typed->getValue(value) && (f(value), true);
  }
  return false;
}

}  // namespace Zeplibhelper400::detail::siconfig

#endif
