#ifndef ZEPLIBHELPER_SICONFIGPARAMSETUNION_H
#define ZEPLIBHELPER_SICONFIGPARAMSETUNION_H

// SIConfigParamSetUnion: the joint view of one service's or container's
// desired set (SICRParamSet) and last good set (SICARParamSet); either may
// be null. A value class: copies share the two sets.
//
// Reads answer false or null for whatever is missing: a null set, no
// parameter of the name, a parameter of another kind, no value.
//   getParamValue: the desired value when the desired set has the
//     parameter with a value of the asked kind; a desired parameter of
//     another kind answers false at once; without a desired value, the last
//     good value in the same way.
//   getParamDesiredValue, getParamLastGoodValue, getParamDefaultValue: the
//     value (the desired default) of that set alone, of the asked kind only.
//   paramIsLong, ...: the desired parameter's kind, else the last good one's.
//   paramLastGoodAndDesiredDiffer: false only when both are long, double or
//     string and their values are equal (strings exactly).
//   getParamNames: the desired set's names, in set order.
//
// buildParamSetFromDesired / FromLastGood fill an actual set for every
// desired name: set parameters by recursing into their nested sets; the
// others with the desired value, or copied from the last good parameter
// (SICABParamSet::setParam). The first name without such a value, or of
// unknown kind, ends the build with false, and so does any exception; what
// was added before stays.
//
// buildParamSetFromDesiredAndInsertValue (for tests only; it reports an
// assertion at each call) copies the desired values into a declaration set
// and puts a value in place of one parameter: "PropertyBag" as a string,
// "Status" and "ImpersonationInteractive" as a long (1 for "1", else 0),
// in the set named targetSetName (insertHere for the top set).
//
//   SIConfigParamSetUnion params(reader->getServiceParams(u"InfoStore"),
//                                actualReader->getServiceParams(u"InfoStore"));
//   int32_t threads;
//   if (params.getParamValue(u"MaxThreads", threads)) ...
//
// Thread safety: none; a union and the readers under it are used by one
// thread at a time. The sets it fills lock themselves.

#include <cstdint>

#include <dunlib/containers.h>
#include <dunlib/refcount.h>
#include <dunlib/swcharstring.h>
#include <zeplibhelper/sicarparam.h>
#include <zeplibhelper/sicarparamset.h>
#include <zeplibhelper/sicrparam.h>
#include <zeplibhelper/sicrparamset.h>

namespace Zeplibhelper400 {

class SICABParamSet;
class SICBParamSet;

class SIConfigParamSetUnion {
 public:
  SIConfigParamSetUnion(Dunlib400::CSmartRefCountPtr<SICRParamSet> desired,
                        Dunlib400::CSmartRefCountPtr<SICARParamSet> lastGood);

  bool getParamValue(const Dunlib400::SWCharString& name, Dunlib400::SWCharString& value) const;
  bool getParamValue(const Dunlib400::SWCharString& name, int32_t& value) const;
  bool getParamValue(const Dunlib400::SWCharString& name, double& value) const;
  bool getParamDesiredValue(const Dunlib400::SWCharString& name, Dunlib400::SWCharString& value) const;
  bool getParamDesiredValue(const Dunlib400::SWCharString& name, int32_t& value) const;
  bool getParamDesiredValue(const Dunlib400::SWCharString& name, double& value) const;
  bool getParamLastGoodValue(const Dunlib400::SWCharString& name, Dunlib400::SWCharString& value) const;
  bool getParamLastGoodValue(const Dunlib400::SWCharString& name, int32_t& value) const;
  bool getParamLastGoodValue(const Dunlib400::SWCharString& name, double& value) const;
  bool getParamDefaultValue(const Dunlib400::SWCharString& name, Dunlib400::SWCharString& value) const;
  bool getParamDefaultValue(const Dunlib400::SWCharString& name, int32_t& value) const;
  bool getParamDefaultValue(const Dunlib400::SWCharString& name, double& value) const;

  Dunlib400::CSmartRefCountPtr<SICRParam> getParamDesired(const Dunlib400::SWCharString& name) const;
  Dunlib400::CSmartRefCountPtr<SICARParam> getParamLastGood(const Dunlib400::SWCharString& name) const;
  Dunlib400::CSmartRefCountPtr<SICRParamSet> getParamDesiredParamSetValue(const Dunlib400::SWCharString& name) const;
  Dunlib400::CSmartRefCountPtr<SICARParamSet> getParamLastGoodParamSetValue(const Dunlib400::SWCharString& name) const;

  bool paramHasDesiredValue(const Dunlib400::SWCharString& name) const;
  bool paramHasLastGoodValue(const Dunlib400::SWCharString& name) const;
  bool paramLastGoodAndDesiredDiffer(const Dunlib400::SWCharString& name) const;
  bool paramIsLong(const Dunlib400::SWCharString& name) const;
  bool paramIsDouble(const Dunlib400::SWCharString& name) const;
  bool paramIsString(const Dunlib400::SWCharString& name) const;
  bool paramIsParamSet(const Dunlib400::SWCharString& name) const;

  void getParamNames(Dunlib400::SIArray<Dunlib400::SWCharString>& names) const;

  bool buildParamSetFromDesired(SICABParamSet& set) const;
  bool buildParamSetFromLastGood(SICABParamSet& set) const;
  bool buildParamSetFromDesiredAndInsertValue(const Dunlib400::SWCharString& targetSetName,
                                              const Dunlib400::SWCharString& paramName,
                                              const Dunlib400::SWCharString& value, bool insertHere,
                                              SICBParamSet& set) const;

 private:
  enum class Source { Desired, LastGood };

  template <class T>
  bool getValue(const Dunlib400::SWCharString& name, T& value) const;
  // The union of the nested sets of a set parameter.
  SIConfigParamSetUnion nested(const Dunlib400::SWCharString& name) const;
  // The builds without their exception guard.
  bool build(SICABParamSet& set, Source source) const;
  bool buildAndInsert(const Dunlib400::SWCharString& targetSetName, const Dunlib400::SWCharString& paramName,
                      const Dunlib400::SWCharString& value, bool insertHere, SICBParamSet& set) const;

  Dunlib400::CSmartRefCountPtr<SICRParamSet> m_desired;
  Dunlib400::CSmartRefCountPtr<SICARParamSet> m_lastGood;
};

}  // namespace Zeplibhelper400

#endif
