#ifndef ZEPLIBHELPER_SICABPARAMSET_H
#define ZEPLIBHELPER_SICABPARAMSET_H

// SICABParamSet: the actual parameters of one service or container (made by
// SIConfigActualBuilder), or of a set parameter (edge type NESTED_SET).
//
// setLongParam, setDoubleParam, setStringParam find the first parameter of
// the name (compared exactly) or append a new one, then apply the form:
//   (name)                          nothing more;
//   (name, value)                   the accepted value;
//   (name, badValue, errorId)       the rejected value and its error id;
//   (name, value, badValue, errorId) both.
// setParamSetParam finds or appends a set parameter. A name already used for
// another kind raises SICIncompatibleTypeException. Parameters live as long
// as the set.
//
// setParam copies a parameter from a reader:
//   - from the last good set (SICARParam): null gives null. A parameter of
//     the name here that needs a restart and has a value is kept as it is
//     (level-0 trace). Otherwise its value and rejected value, as far as
//     present, with its error id and restart flag; neither raises
//     SICNotFoundException, a set or unknown kind
//     SICIncompatibleTypeException.
//   - from the desired set (SICRParam): its value as the accepted value, or
//     with asError as the rejected value with errorId; the restart flag as
//     given. A desired parameter without a value records no value and no
//     error, only the flag. Null raises SICNotFoundException, a set or
//     unknown kind SICIncompatibleTypeException.
//
//   SICABParamSet& set = builder->setParamSet(u"InfoStore");
//   set.setStringParam(u"Root", u"/var/data").setNeedsRestartToChange(true);
//   set.setLongParam(u"Port", 8080, 70000, 3);  // runs with 8080, 70000 rejected (3)
//
// Writing (toPropertyBag) merges into the set bag: a parameter whose name an
// element 1 .. SI_TOTAL already carries is written into that element, the
// others into new elements after SI_TOTAL; SI_TOTAL is then the new count.
// False when a write failed (what was written before stays).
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

class SICABParam;
class SICABLongParam;
class SICABDoubleParam;
class SICABStringParam;
class SICABParamSetParam;
class SICARParam;
class SICRParam;

class SICABParamSet : public Dunlib400::CRefCount {
 public:
  SICABParamSet(const SICABParamSet&) = delete;
  SICABParamSet& operator=(const SICABParamSet&) = delete;

  const Dunlib400::SWCharString& getName() const noexcept { return m_name; }
  SIConfigHelper::EdgeType getEdgeType() const noexcept { return m_edgeType; }

  SICABLongParam& setLongParam(const Dunlib400::SWCharString& name);
  SICABLongParam& setLongParam(const Dunlib400::SWCharString& name, int32_t value);
  SICABLongParam& setLongParam(const Dunlib400::SWCharString& name, int32_t badValue, int32_t errorId);
  SICABLongParam& setLongParam(const Dunlib400::SWCharString& name, int32_t value, int32_t badValue, int32_t errorId);
  SICABDoubleParam& setDoubleParam(const Dunlib400::SWCharString& name);
  SICABDoubleParam& setDoubleParam(const Dunlib400::SWCharString& name, double value);
  SICABDoubleParam& setDoubleParam(const Dunlib400::SWCharString& name, double badValue, int32_t errorId);
  SICABDoubleParam& setDoubleParam(const Dunlib400::SWCharString& name, double value, double badValue, int32_t errorId);
  SICABStringParam& setStringParam(const Dunlib400::SWCharString& name);
  SICABStringParam& setStringParam(const Dunlib400::SWCharString& name, const Dunlib400::SWCharString& value);
  SICABStringParam& setStringParam(const Dunlib400::SWCharString& name, const Dunlib400::SWCharString& badValue,
                                   int32_t errorId);
  SICABStringParam& setStringParam(const Dunlib400::SWCharString& name, const Dunlib400::SWCharString& value,
                                   const Dunlib400::SWCharString& badValue, int32_t errorId);
  SICABParamSetParam& setParamSetParam(const Dunlib400::SWCharString& name);

  Dunlib400::CSmartRefCountPtr<SICABParam> setParam(Dunlib400::CSmartRefCountPtr<SICARParam> lastGood);
  Dunlib400::CSmartRefCountPtr<SICABParam> setParam(Dunlib400::CSmartRefCountPtr<SICRParam> desired,
                                                    bool requiresRestart, bool asError, int32_t errorId);

  bool toPropertyBag(CWireObject& setBag) const;

 protected:
  friend class SIConfigActualBuilder;

  SICABParamSet(const Dunlib400::SWCharString& name, SIConfigHelper::EdgeType edgeType);
  ~SICABParamSet() override;

  // The first parameter of the name, of any kind; null when there is none.
  Dunlib400::CSmartRefCountPtr<SICABParam> findParam(const Dunlib400::SWCharString& name) const;

 private:
  // Find or append a Param of the name, then apply what is given.
  template <class Param>
  Param& setTypedParam(const Dunlib400::SWCharString& name, const typename Param::ValueType* value,
                       const typename Param::ValueType* badValue, int32_t errorId);
  // The copies of setParam, by the source's kind.
  template <class Param, class Source>
  Param& copyLastGood(const Source& source, int32_t errorId);
  template <class Param, class Source>
  Param& copyDesired(const Source& source, bool asError, int32_t errorId);

  Dunlib400::SIArray<Dunlib400::CSmartRefCountPtr<SICABParam>> m_params;
  Dunlib400::SWCharString m_name;
  SIConfigHelper::EdgeType m_edgeType;
  mutable Dunlib400::JTCRecursiveMutex m_monitor;
};

}  // namespace Zeplibhelper400

#endif
