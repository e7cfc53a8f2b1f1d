#ifndef ZEPLIBHELPER_SICONFIG_PARAMLOOKUP_H
#define ZEPLIBHELPER_SICONFIG_PARAMLOOKUP_H

// Find or create by name (compared exactly), for the builders:
//   - FindOrCreateParam: the first parameter of a set of the name when it
//     is a Param, else a new Param appended; a parameter of the name of
//     another class raises SICIncompatibleTypeException;
//   - FindOrCreateSet: the first set of a builder of the name, else the one
//     make() creates, appended.
// The caller holds the set's (the builder's) lock.

#include <dunlib/containers.h>
#include <dunlib/refcount.h>
#include <dunlib/swcharstring.h>
#include <zeplibhelper/siconfigexception.h>

namespace Zeplibhelper400::detail::siconfig {

template <class Param, class Base>
Param& FindOrCreateParam(Dunlib400::SIArray<Dunlib400::CSmartRefCountPtr<Base>>& params,
                         const Dunlib400::SWCharString& name) {
  for (const Dunlib400::CSmartRefCountPtr<Base>& param : params) {
    if (param->getName() != name) continue;
    if (auto* typed = dynamic_cast<Param*>(param.get())) return *typed;
    throw SICIncompatibleTypeException();
  }
  auto* created = new Param(name);
  Dunlib400::CSmartRefCountPtr<Base> held(created);
  params.push_back(std::move(held));
  return *created;
}

template <class Set, class Make>
Set& FindOrCreateSet(Dunlib400::SIArray<Dunlib400::CSmartRefCountPtr<Set>>& sets, const Dunlib400::SWCharString& name,
                     Make&& make) {
  for (const Dunlib400::CSmartRefCountPtr<Set>& set : sets)
    if (set->getName() == name) return *set;
  sets.push_back(Dunlib400::CSmartRefCountPtr<Set>(make()));
  return *sets.back();
}

}  // namespace Zeplibhelper400::detail::siconfig

#endif
