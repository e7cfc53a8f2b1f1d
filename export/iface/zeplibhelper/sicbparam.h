#ifndef ZEPLIBHELPER_SICBPARAM_H
#define ZEPLIBHELPER_SICBPARAM_H

// The SICBParam family: one parameter declaration of a SICBParamSet, of one
// kind: SICBLongParam, SICBDoubleParam, SICBStringParam, or
// SICBParamSetParam (a nested set).
//
// A declaration holds a value and a default (each once set), valid values,
// ranges (long, double) or length limits (string, long bounds), and display
// data: order, group, description, display name, overridden, final. The
// list operations append as given and check nothing.
//
// Written into a parameter bag (SI_NAME and what is set; never a false
// flag, an empty text or an empty list): SI_VALUE, SI_DEFAULT_VALUE; for
// long and double SI_VALID_RANGES ({SI_MIN, SI_MAX} elements) then
// SI_VALID_VALUES; for strings SI_VALID_VALUES then the length limits as
// SI_VALID_RANGES; for a set SI_VALUE is the nested set, merged into the bag
// there. The two lists replace what the bag held; other properties are
// overwritten one by one and the rest stay.
//
//   SICBStringParam& dir = set.setStringParam(u"Dir", u"/var/data");
//   dir.addStringLengthLimits(1, 260);
//
// Thread safety: the value, default and list operations take the
// parameter's recursive lock (after its set's). The display setters
// (setOrder, setGroup, setDescription, setDisplayName, setOverridden,
// setFinal) take none: set them before the parameter is shared.

#include <cstdint>
#include <type_traits>
#include <utility>

#include <dunlib/containers.h>
#include <dunlib/jtc.h>
#include <dunlib/refcount.h>
#include <dunlib/swcharstring.h>
#include <zeplibhelper/sicbparamset.h>
#include <zeplibhelper/wireob.h>

namespace Zeplibhelper400 {

class SICBParam : public Dunlib400::CRefCount {
 public:
  virtual bool isLong() const { return false; }
  virtual SICBLongParam* getLong() { return nullptr; }
  virtual bool isDouble() const { return false; }
  virtual SICBDoubleParam* getDouble() { return nullptr; }
  virtual bool isString() const { return false; }
  virtual SICBStringParam* getString() { return nullptr; }
  virtual bool isParamSet() const { return false; }
  virtual SICBParamSetParam* getParamSet() { return nullptr; }

  const Dunlib400::SWCharString& getName() const noexcept { return m_name; }
  // True once a value (a default) is set.
  bool hasValidValue() const;
  bool hasDefaultValue() const;

  void setOrder(int32_t order);
  void setGroup(int32_t group);
  void setDescription(const Dunlib400::SWCharString& description);
  void setDisplayName(const Dunlib400::SWCharString& displayName);
  void setOverridden(bool overridden);
  void setFinal(bool final);

 protected:
  explicit SICBParam(const Dunlib400::SWCharString& name);
  ~SICBParam() override;

  // The kind's properties; called under the monitor, which it may take again.
  virtual bool addToPropertyBagHelper(CWireObject& paramBag) const = 0;
  // The whole declaration into a parameter bag; false when a write failed.
  bool addToPropertyBag(CWireObject& paramBag) const;

  mutable Dunlib400::JTCRecursiveMutex m_monitor;
  bool m_hasValue = false;    // under m_monitor
  bool m_hasDefault = false;  // under m_monitor

 private:
  friend class SICBParamSet;

  Dunlib400::SWCharString m_name;
  bool m_hasOrder = false;
  int32_t m_order = 0;
  bool m_hasGroup = false;
  int32_t m_group = 0;
  Dunlib400::SWCharString m_displayName;
  Dunlib400::SWCharString m_description;
  bool m_overridden = false;
  bool m_final = false;
};

// A declaration with a value, a default and valid values of one type.
template <class Value>
class SICBValueParam : public SICBParam {
 public:
  using ValueArg = std::conditional_t<std::is_arithmetic_v<Value>, Value, const Value&>;

  void setValue(ValueArg value);
  void setDefaultValue(ValueArg value);
  // The value (the default) into `value` when it is set; whether it is.
  bool getValue(Value& value) const;
  bool getDefaultValue(Value& value) const;
  bool addValidValue(ValueArg value);

 protected:
  explicit SICBValueParam(const Dunlib400::SWCharString& name);
  ~SICBValueParam() override;

  // SI_VALUE and SI_DEFAULT_VALUE as far as set, and SI_VALID_VALUES.
  bool writeValues(CWireObject& paramBag) const;
  bool writeValidValues(CWireObject& paramBag) const;

 private:
  Value m_value{};
  Value m_default{};
  Dunlib400::SIArray<Value> m_validValues;
};

// A numeric declaration, which adds ranges of its own type.
template <class Value>
class SICBRangedParam : public SICBValueParam<Value> {
 public:
  bool addRange(Value minimum, Value maximum);

 protected:
  explicit SICBRangedParam(const Dunlib400::SWCharString& name);
  ~SICBRangedParam() override;
  bool addToPropertyBagHelper(CWireObject& paramBag) const override;

 private:
  Dunlib400::SIArray<std::pair<Value, Value>> m_ranges;
};

extern template class SICBValueParam<int32_t>;
extern template class SICBValueParam<double>;
extern template class SICBValueParam<Dunlib400::SWCharString>;
extern template class SICBRangedParam<int32_t>;
extern template class SICBRangedParam<double>;

class SICBLongParam : public SICBRangedParam<int32_t> {
 public:
  explicit SICBLongParam(const Dunlib400::SWCharString& name);
  bool isLong() const override { return true; }
  SICBLongParam* getLong() override { return this; }
};

class SICBDoubleParam : public SICBRangedParam<double> {
 public:
  explicit SICBDoubleParam(const Dunlib400::SWCharString& name);
  bool isDouble() const override { return true; }
  SICBDoubleParam* getDouble() override { return this; }
};

class SICBStringParam : public SICBValueParam<Dunlib400::SWCharString> {
 public:
  explicit SICBStringParam(const Dunlib400::SWCharString& name);
  bool isString() const override { return true; }
  SICBStringParam* getString() override { return this; }

  bool addStringLengthLimits(int32_t minimum, int32_t maximum);

 protected:
  bool addToPropertyBagHelper(CWireObject& paramBag) const override;

 private:
  Dunlib400::SIArray<std::pair<int32_t, int32_t>> m_lengthLimits;
};

class SICBParamSetParam : public SICBParam {
 public:
  explicit SICBParamSetParam(const Dunlib400::SWCharString& name);
  bool isParamSet() const override { return true; }
  SICBParamSetParam* getParamSet() override { return this; }

  // The nested set, named like the parameter, edge type NESTED_SET.
  SICBParamSet& getValue() noexcept { return m_set; }

 protected:
  bool addToPropertyBagHelper(CWireObject& paramBag) const override;

 private:
  SICBParamSet m_set;
};

}  // namespace Zeplibhelper400

#endif
