#ifndef ZEPLIBHELPER_SICABPARAM_H
#define ZEPLIBHELPER_SICABPARAM_H

// The SICABParam family: one parameter of an actual set (SICABParamSet), as
// the server will publish it: SICABLongParam, SICABDoubleParam,
// SICABStringParam, or SICABParamSetParam (a nested actual set).
//
// A value parameter holds the accepted value (once set, hasValidValue), the
// rejected value with its error id (0: no error), and whether a change
// needs a restart. Written into a parameter bag (merged into what the bag
// holds): SI_VALUE when there is a value; SI_ERROR_DESCRIPTION =
// {SI_BAD_VALUE, SI_ERROR_ID} when the error id is not 0, and no
// SI_ERROR_DESCRIPTION when it is 0 (also one an earlier write left);
// SI_NAME; SI_REQUIRES_RESTART. A set parameter writes its nested set into
// SI_VALUE and has no SI_REQUIRES_RESTART.
//
//   SICABLongParam& threads = set.setLongParam(u"MaxThreads", 8);
//   threads.setNeedsRestartToChange(true);
//
// Thread safety: every operation takes the parameter's recursive lock,
// which comes after its set's (and before a nested set's).

#include <cstdint>
#include <type_traits>

#include <dunlib/jtc.h>
#include <dunlib/refcount.h>
#include <dunlib/swcharstring.h>
#include <zeplibhelper/sicabparamset.h>
#include <zeplibhelper/wireob.h>

namespace Zeplibhelper400 {

class SICABParam : public Dunlib400::CRefCount {
 protected:
  // The kind's properties; called under the lock, which it may take again.
  virtual bool addToPropertyBagHelper(CWireObject& paramBag) const = 0;

 public:
  virtual bool isLong() const { return false; }
  virtual SICABLongParam* getLong() { return nullptr; }
  virtual bool isDouble() const { return false; }
  virtual SICABDoubleParam* getDouble() { return nullptr; }
  virtual bool isString() const { return false; }
  virtual SICABStringParam* getString() { return nullptr; }
  virtual bool isParamSet() const { return false; }
  virtual SICABParamSetParam* getParamSet() { return nullptr; }

  const Dunlib400::SWCharString& getName() const noexcept { return m_name; }
  int32_t getErrorId() const;
  // True once a value is set.
  bool hasValidValue() const;
  void setNeedsRestartToChange(bool needsRestart);
  bool getNeedsRestartToChange() const;

 protected:
  explicit SICABParam(const Dunlib400::SWCharString& name);
  ~SICABParam() override;

  // The whole parameter into a parameter bag; false when a write failed.
  bool addToPropertyBag(CWireObject& paramBag) const;

  mutable Dunlib400::JTCRecursiveMutex m_monitor;
  bool m_hasValue = false;  // under m_monitor
  int32_t m_errorId = 0;    // under m_monitor

 private:
  friend class SICABParamSet;

  Dunlib400::SWCharString m_name;
  bool m_needsRestart = false;  // under m_monitor
};

// A parameter with an accepted and a rejected value of one type.
template <class Value>
class SICABValueParam : public SICABParam {
 public:
  using ValueType = Value;
  using ValueArg = std::conditional_t<std::is_arithmetic_v<Value>, Value, const Value&>;

  void setValue(ValueArg value);
  void setErrorInfo(ValueArg badValue, int32_t errorId);

 protected:
  explicit SICABValueParam(const Dunlib400::SWCharString& name);
  SICABValueParam(const Dunlib400::SWCharString& name, ValueArg value);
  ~SICABValueParam() override;
  bool addToPropertyBagHelper(CWireObject& paramBag) const override;

 private:
  Value m_value{};     // under m_monitor
  Value m_badValue{};  // under m_monitor
};

extern template class SICABValueParam<int32_t>;
extern template class SICABValueParam<double>;
extern template class SICABValueParam<Dunlib400::SWCharString>;

class SICABLongParam : public SICABValueParam<int32_t> {
 public:
  explicit SICABLongParam(const Dunlib400::SWCharString& name);
  SICABLongParam(const Dunlib400::SWCharString& name, int32_t value);
  bool isLong() const override { return true; }
  SICABLongParam* getLong() override { return this; }
};

class SICABDoubleParam : public SICABValueParam<double> {
 public:
  explicit SICABDoubleParam(const Dunlib400::SWCharString& name);
  SICABDoubleParam(const Dunlib400::SWCharString& name, double value);
  bool isDouble() const override { return true; }
  SICABDoubleParam* getDouble() override { return this; }
};

class SICABStringParam : public SICABValueParam<Dunlib400::SWCharString> {
 public:
  explicit SICABStringParam(const Dunlib400::SWCharString& name);
  SICABStringParam(const Dunlib400::SWCharString& name, const Dunlib400::SWCharString& value);
  bool isString() const override { return true; }
  SICABStringParam* getString() override { return this; }
};

class SICABParamSetParam : public SICABParam {
 public:
  // The nested set, owned by its parameter.
  class StackSICABParamSet : public SICABParamSet {
   public:
    StackSICABParamSet(const Dunlib400::SWCharString& name, SIConfigHelper::EdgeType edgeType);
    ~StackSICABParamSet() override;
  };

  explicit SICABParamSetParam(const Dunlib400::SWCharString& name);
  bool isParamSet() const override { return true; }
  SICABParamSetParam* getParamSet() override { return this; }

  // The nested set, named like the parameter, edge type NESTED_SET.
  SICABParamSet& getValue() noexcept { return m_set; }

 protected:
  bool addToPropertyBagHelper(CWireObject& paramBag) const override;

 private:
  StackSICABParamSet m_set;
};

}  // namespace Zeplibhelper400

#endif
