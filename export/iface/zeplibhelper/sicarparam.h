#ifndef ZEPLIBHELPER_SICARPARAM_H
#define ZEPLIBHELPER_SICARPARAM_H

// The SICARParam family: one actual parameter (what the server last
// published), read-only, as an object of its kind.
//
//   hasErrorInfo: SI_ERROR_DESCRIPTION is present.
//   getErrorId: false without a parameter bag; else true, with the
//     SI_ERROR_ID of SI_ERROR_DESCRIPTION, or 0 when there is none.
//   getRequiresRestart: SI_REQUIRES_RESTART (false when absent or not a
//     boolean); true without a parameter bag.
//   getValue / getErroneousValue: SI_VALUE / SI_BAD_VALUE of
//     SI_ERROR_DESCRIPTION, only when stored as the getter's kind.
//   SICARParamSetParam::getValue: the nested actual set (NESTED_SET).
//   SICARUnknownTypeParam::getWireObject: the parameter bag itself, for a
//     kind the family does not model.
//
// Thread safety: none; one thread at a time.

#include <cstdint>

#include <zeplibhelper/sicarparamset.h>
#include <zeplibhelper/siconfigparambase.h>

namespace Zeplibhelper400 {

class SICARDoubleParam;
class SICARLongParam;
class SICARStringParam;
class SICARParamSetParam;

class SICARParam : public SIConfigParamBase {
 public:
  virtual bool isDouble() const { return false; }
  virtual const SICARDoubleParam* getDouble() const { return nullptr; }
  virtual bool isLong() const { return false; }
  virtual const SICARLongParam* getLong() const { return nullptr; }
  virtual bool isString() const { return false; }
  virtual const SICARStringParam* getString() const { return nullptr; }
  virtual bool isParamSet() const { return false; }
  virtual const SICARParamSetParam* getParamSet() const { return nullptr; }
  virtual bool isUnknownType() const { return false; }

  bool hasErrorInfo() const;
  bool getErrorId(int32_t& errorId) const;
  bool getRequiresRestart() const;

 protected:
  using SIConfigParamBase::SIConfigParamBase;
  ~SICARParam() override;
};

class SICARLongParam : public SICARParam {
 public:
  SICARLongParam(const Dunlib400::SWCharString& name, WireObjectPtr paramBag);
  bool isLong() const override { return true; }
  const SICARLongParam* getLong() const override { return this; }

  bool getValue(int32_t& value) const;
  bool getErroneousValue(int32_t& value) const;
};

class SICARDoubleParam : public SICARParam {
 public:
  SICARDoubleParam(const Dunlib400::SWCharString& name, WireObjectPtr paramBag);
  bool isDouble() const override { return true; }
  const SICARDoubleParam* getDouble() const override { return this; }

  bool getValue(double& value) const;
  bool getErroneousValue(double& value) const;
};

class SICARStringParam : public SICARParam {
 public:
  SICARStringParam(const Dunlib400::SWCharString& name, WireObjectPtr paramBag);
  bool isString() const override { return true; }
  const SICARStringParam* getString() const override { return this; }

  bool getValue(Dunlib400::SWCharString& value) const;
  bool getErroneousValue(Dunlib400::SWCharString& value) const;
};

class SICARParamSetParam : public SICARParam {
 public:
  SICARParamSetParam(const Dunlib400::SWCharString& name, WireObjectPtr paramBag);
  bool isParamSet() const override { return true; }
  const SICARParamSetParam* getParamSet() const override { return this; }

  Dunlib400::CSmartRefCountPtr<SICARParamSet> getValue() const;
};

class SICARUnknownTypeParam : public SICARParam {
 public:
  SICARUnknownTypeParam(const Dunlib400::SWCharString& name, WireObjectPtr paramBag);
  bool isUnknownType() const override { return true; }

  WireObjectPtr getWireObject() const { return paramBag(); }
};

}  // namespace Zeplibhelper400

#endif
