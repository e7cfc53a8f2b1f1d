#ifndef ZEPLIBHELPER_SICONFIG_PARAMLOOKUP_H
#define ZEPLIBHELPER_SICONFIG_PARAMLOOKUP_H

// Find or create a parameter of a builder set by name: the first parameter
// of the name (compared exactly) when it is a Param, else a new Param
// appended. A parameter of the name of another class raises
// SICIncompatibleTypeException. The caller holds the set's lock.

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

}  // namespace Zeplibhelper400::detail::siconfig

#endif
