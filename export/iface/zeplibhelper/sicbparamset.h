#ifndef ZEPLIBHELPER_SICBPARAMSET_H
#define ZEPLIBHELPER_SICBPARAMSET_H

// SICBParamSet: one set of parameter declarations, made by SIConfigBuilder
// (a service's or the container's set) or held by a SICBParamSetParam (a
// nested set, edge type NESTED_SET).
//
// setLongParam, setDoubleParam, setStringParam: the first parameter of that
// name (compared exactly), created on first use, with its value set (and,
// in the overloads with a default, then its default). setParamSetParam
// finds or creates a set parameter. A name already used for another kind
// raises SICIncompatibleTypeException. Parameters live as long as the set.
//
//   SICBParamSet& set = builder->newParamSet(u"InfoStore");
//   set.setLongParam(u"MaxThreads", 8, 4).addRange(1, 64);
//
// Writing (toPropertyBag, for SIConfigBuilder and the nested sets) merges
// into the set bag: a parameter whose name an element 1 .. SI_TOTAL already
// carries is written into that element, the others into new elements after
// SI_TOTAL; SI_TOTAL is then the new count.
//
// Thread safety: any number of threads may fill one set. Its recursive lock
// is taken after the builder's and before its parameters' locks.

#include <cstdint>

#include <dunlib/containers.h>
#include <dunlib/jtc.h>
#include <dunlib/refcount.h>
#include <dunlib/swcharstring.h>
#include <zeplibhelper/siconfigedgetype.h>
#include <zeplibhelper/wireob.h>

namespace Zeplibhelper400 {

class SICBParam;
class SICBLongParam;
class SICBDoubleParam;
class SICBStringParam;
class SICBParamSetParam;

class SICBParamSet : public Dunlib400::CRefCount {
 public:
  ~SICBParamSet() override;
  SICBParamSet(const SICBParamSet&) = delete;
  SICBParamSet& operator=(const SICBParamSet&) = delete;

  const Dunlib400::SWCharString& getName() const noexcept { return m_name; }

  SICBLongParam& setLongParam(const Dunlib400::SWCharString& name, int32_t value);
  SICBLongParam& setLongParam(const Dunlib400::SWCharString& name, int32_t value, int32_t defaultValue);
  SICBDoubleParam& setDoubleParam(const Dunlib400::SWCharString& name, double value);
  SICBDoubleParam& setDoubleParam(const Dunlib400::SWCharString& name, double value, double defaultValue);
  SICBStringParam& setStringParam(const Dunlib400::SWCharString& name, const Dunlib400::SWCharString& value);
  SICBStringParam& setStringParam(const Dunlib400::SWCharString& name, const Dunlib400::SWCharString& value,
                                  const Dunlib400::SWCharString& defaultValue);
  SICBParamSetParam& setParamSetParam(const Dunlib400::SWCharString& name);

 private:
  friend class SIConfigBuilder;
  friend class SICBParamSetParam;

  SICBParamSet(const Dunlib400::SWCharString& name, SIConfigHelper::EdgeType edgeType);

  // False when a write failed; what was written before stays.
  bool toPropertyBag(CWireObject& setBag) const;

  Dunlib400::SIArray<Dunlib400::CSmartRefCountPtr<SICBParam>> m_params;
  Dunlib400::SWCharString m_name;
  SIConfigHelper::EdgeType m_edgeType;
  mutable Dunlib400::JTCRecursiveMutex m_monitor;
};

}  // namespace Zeplibhelper400

#endif
