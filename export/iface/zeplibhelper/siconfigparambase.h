#ifndef ZEPLIBHELPER_SICONFIGPARAMBASE_H
#define ZEPLIBHELPER_SICONFIGPARAMBASE_H

// SIConfigParamBase: what a desired and an actual parameter (SICRParam,
// SICARParam) share: the name asked for and the parameter bag, a private
// copy read from the set (may be null). hasValue: SI_VALUE is present.
//
// Thread safety: none; one thread at a time. Copies share the bag.

#include <dunlib/refcount.h>
#include <dunlib/swcharstring.h>
#include <zeplibhelper/wireob.h>

namespace Zeplibhelper400 {

class SIConfigParamBase : public Dunlib400::CRefCount {
 public:
  using WireObjectPtr = Dunlib400::CSmartRefCountPtr<const CWireObject>;

  const Dunlib400::SWCharString& getName() const noexcept { return m_name; }
  bool hasValue() const;

 protected:
  SIConfigParamBase(const Dunlib400::SWCharString& name, WireObjectPtr paramBag);
  ~SIConfigParamBase() override;

  const WireObjectPtr& paramBag() const noexcept { return m_paramBag; }

 private:
  Dunlib400::SWCharString m_name;
  WireObjectPtr m_paramBag;
};

}  // namespace Zeplibhelper400

#endif
