#ifndef ZEPLIBHELPER_SICARPARAMSET_H
#define ZEPLIBHELPER_SICARPARAMSET_H

// SICARParamSet: one actual parameter set (an SI_CONFIG_ACTUAL bag, or the
// value of a set parameter), read-only.
//
// getParam: the first element whose SI_NAME equals the name exactly. Every
// element on the way is read through its text into a new bag, a bag
// property or not; one that does not read ends the lookup with null. The
// kind comes from SI_VALUE, else from SI_BAD_VALUE of SI_ERROR_DESCRIPTION.
//
// Thread safety: none; one thread at a time.

#include <zeplibhelper/siconfigparamsetbase.h>

namespace Zeplibhelper400 {

class SICARParam;

class SICARParamSet : public SIConfigParamSetBase {
 public:
  SICARParamSet(WireObjectPtr setBag, const Dunlib400::SWCharString& setName, SIConfigHelper::EdgeType edgeType);

  Dunlib400::CSmartRefCountPtr<SICARParam> getParam(const Dunlib400::SWCharString& name) const;

 protected:
  ~SICARParamSet() override;
};

}  // namespace Zeplibhelper400

#endif
