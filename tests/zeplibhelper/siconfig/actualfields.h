#ifndef TESTS_ZEPLIBHELPER_SICONFIG_ACTUALFIELDS_H
#define TESTS_ZEPLIBHELPER_SICONFIG_ACTUALFIELDS_H

// What an actual set publishes, read back: the set written into a new bag
// and read by SICARParamSet, one parameter's fields as a comparable value;
// a set bag read as a desired set.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>

#include <zeplibhelper/sicabparamset.h>
#include <zeplibhelper/sicarparam.h>
#include <zeplibhelper/sicarparamset.h>
#include <zeplibhelper/sicrparamset.h>

#include "configbags.h"

namespace configtest {

// The fields of one published value parameter.
template <class T>
struct Fields {
  std::optional<T> value;
  std::optional<T> badValue;
  int32_t errorId = 0;
  bool restart = false;
  bool operator==(const Fields& o) const {
    return value == o.value && badValue == o.badValue && errorId == o.errorId && restart == o.restart;
  }
};

template <class T>
void PrintValue(std::ostream& out, const std::optional<T>& value) {
  if (!value) {
    out << "none";
  } else if constexpr (std::is_same_v<T, SWCharString>) {
    out << '"' << ZepTest::Narrow(*value) << '"';
  } else {
    out << *value;
  }
}

template <class T>
std::ostream& operator<<(std::ostream& out, const Fields<T>& f) {
  out << "{value ";
  PrintValue(out, f.value);
  out << ", bad ";
  PrintValue(out, f.badValue);
  return out << ", error " << f.errorId << ", restart " << f.restart << "}";
}

// The set as published, in a new bag.
inline BagPtr Published(const Zeplibhelper400::SICABParamSet& set) {
  BagPtr bag(new CWireObject());
  EXPECT_TRUE(set.toPropertyBag(*bag));
  return bag;
}

// A set bag read as an actual (last good) set, or as a desired set.
inline CSmartRefCountPtr<Zeplibhelper400::SICARParamSet> ReadBack(const BagPtr& setBag) {
  return CSmartRefCountPtr<Zeplibhelper400::SICARParamSet>(
      new Zeplibhelper400::SICARParamSet(setBag, u"set", Zeplibhelper400::SIConfigHelper::NESTED_SET));
}
inline CSmartRefCountPtr<Zeplibhelper400::SICRParamSet> DesiredSet(const BagPtr& setBag) {
  return CSmartRefCountPtr<Zeplibhelper400::SICRParamSet>(
      new Zeplibhelper400::SICRParamSet(setBag, u"set", Zeplibhelper400::SIConfigHelper::NESTED_SET));
}

template <class T>
auto TypedOf(const Zeplibhelper400::SICARParam& p) {
  if constexpr (std::is_same_v<T, int32_t>) return p.getLong();
  if constexpr (std::is_same_v<T, double>) return p.getDouble();
  if constexpr (std::is_same_v<T, SWCharString>) return p.getString();
}

// The fields of a parameter as published; nothing when it is missing or of
// another kind.
template <class T>
std::optional<Fields<T>> FieldsOf(const Zeplibhelper400::SICARParamSet& set, const SWCharString& name) {
  CSmartRefCountPtr<Zeplibhelper400::SICARParam> p = set.getParam(name);
  if (!p || !TypedOf<T>(*p)) return std::nullopt;
  Fields<T> f;
  T value{};
  if (TypedOf<T>(*p)->getValue(value)) f.value = value;
  if (TypedOf<T>(*p)->getErroneousValue(value)) f.badValue = value;
  p->getErrorId(f.errorId);
  f.restart = p->getRequiresRestart();
  return f;
}

template <class T>
std::optional<Fields<T>> PublishedFields(const Zeplibhelper400::SICABParamSet& set, const SWCharString& name) {
  return FieldsOf<T>(*ReadBack(Published(set)), name);
}

}  // namespace configtest

#endif
