#ifndef ZEPLIBHELPER_SICRPARAM_H
#define ZEPLIBHELPER_SICRPARAM_H

// The SICRParam family: one desired parameter, read-only, as an object of
// its kind. A caller tests the kind and narrows without a cast:
//
//   if (p->isDouble()) p->getDouble()->getValue(d);
//
// Getters answer false (counts 0) for what is absent or of another kind:
//   getValue / getDefaultValue: SI_VALUE / SI_DEFAULT_VALUE; long and double
//     take only their kind, strings take any kind as its text.
//   getOrderNumber / getGroupNumber: SI_ORDER / SI_GROUP as a long; the
//     output is left alone when there is none.
//   getNRanges, getNLengthLimits, getNValidValues: the SI_TOTAL of
//     SI_VALID_RANGES or SI_VALID_VALUES (a bag, or a string holding one).
//   getNthRange, getNthLengthLimit, getNthValidValue: index n from 0 reads
//     element n + 1 of the list, which must be a bag property; a range needs
//     both SI_MIN and SI_MAX (longs for long parameters and length limits,
//     doubles for double parameters).
//   SICRParamSetParam::getValue: the nested set (edge type NESTED_SET, named
//     after the parameter), decoded anew; null without a bag SI_VALUE.
//
// Thread safety: none; one thread at a time.

#include <cstdint>

#include <zeplibhelper/siconfigparambase.h>
#include <zeplibhelper/sicrparamset.h>

namespace Zeplibhelper400 {

class SICRDoubleParam;
class SICRLongParam;
class SICRStringParam;
class SICRParamSetParam;

class SICRParam : public SIConfigParamBase {
 public:
  virtual bool isDouble() const { return false; }
  virtual const SICRDoubleParam* getDouble() const { return nullptr; }
  virtual bool isLong() const { return false; }
  virtual const SICRLongParam* getLong() const { return nullptr; }
  virtual bool isString() const { return false; }
  virtual const SICRStringParam* getString() const { return nullptr; }
  virtual bool isParamSet() const { return false; }
  virtual const SICRParamSetParam* getParamSet() const { return nullptr; }
  virtual bool isUnknownType() const { return false; }

  bool getOrderNumber(int32_t& order) const;
  bool getGroupNumber(int32_t& group) const;

 protected:
  using SIConfigParamBase::SIConfigParamBase;
  ~SICRParam() override;
};

class SICRLongParam : public SICRParam {
 public:
  SICRLongParam(const Dunlib400::SWCharString& name, WireObjectPtr paramBag);
  bool isLong() const override { return true; }
  const SICRLongParam* getLong() const override { return this; }

  bool getValue(int32_t& value) const;
  bool getDefaultValue(int32_t& value) const;
  unsigned getNRanges() const;
  bool getNthRange(unsigned n, int32_t& minimum, int32_t& maximum) const;
  unsigned getNValidValues() const;
  bool getNthValidValue(unsigned n, int32_t& value) const;
};

class SICRDoubleParam : public SICRParam {
 public:
  SICRDoubleParam(const Dunlib400::SWCharString& name, WireObjectPtr paramBag);
  bool isDouble() const override { return true; }
  const SICRDoubleParam* getDouble() const override { return this; }

  bool getValue(double& value) const;
  bool getDefaultValue(double& value) const;
  unsigned getNRanges() const;
  bool getNthRange(unsigned n, double& minimum, double& maximum) const;
  unsigned getNValidValues() const;
  bool getNthValidValue(unsigned n, double& value) const;
};

class SICRStringParam : public SICRParam {
 public:
  SICRStringParam(const Dunlib400::SWCharString& name, WireObjectPtr paramBag);
  bool isString() const override { return true; }
  const SICRStringParam* getString() const override { return this; }

  bool getValue(Dunlib400::SWCharString& value) const;
  bool getDefaultValue(Dunlib400::SWCharString& value) const;
  unsigned getNValidValues() const;
  bool getNthValidValue(unsigned n, Dunlib400::SWCharString& value) const;
  unsigned getNLengthLimits() const;
  bool getNthLengthLimit(unsigned n, int32_t& minimum, int32_t& maximum) const;
};

class SICRParamSetParam : public SICRParam {
 public:
  SICRParamSetParam(const Dunlib400::SWCharString& name, WireObjectPtr paramBag);
  bool isParamSet() const override { return true; }
  const SICRParamSetParam* getParamSet() const override { return this; }

  Dunlib400::CSmartRefCountPtr<SICRParamSet> getValue() const;
};

class SICRUnknownTypeParam : public SICRParam {
 public:
  SICRUnknownTypeParam(const Dunlib400::SWCharString& name, WireObjectPtr paramBag);
  bool isUnknownType() const override { return true; }
};

}  // namespace Zeplibhelper400

#endif
