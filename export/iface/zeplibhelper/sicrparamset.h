#ifndef ZEPLIBHELPER_SICRPARAMSET_H
#define ZEPLIBHELPER_SICRPARAMSET_H

// SICRParamSet: one desired parameter set (an SI_CONFIG bag, or the value
// of a set parameter), read-only.
//
// getParam: the first element whose SI_NAME equals the name exactly, read
// through its text into a new bag, as an object of its kind (SICRParam;
// the kind from SI_VALUE, else SI_DEFAULT_VALUE). Elements that are missing
// or not bags are skipped; one that does not read ends the lookup. Null when
// nothing matched. Every call decodes anew.
//
//   CSmartRefCountPtr<SICRParam> p = set->getParam(u"MaxThreads");
//   int32_t n;
//   if (p && p->isLong() && p->getLong()->getValue(n)) ...
//
// Thread safety: none; one thread at a time.

#include <zeplibhelper/siconfigparamsetbase.h>

namespace Zeplibhelper400 {

class SICRParam;

class SICRParamSet : public SIConfigParamSetBase {
 public:
  SICRParamSet(WireObjectPtr setBag, const Dunlib400::SWCharString& setName, SIConfigHelper::EdgeType edgeType);

  Dunlib400::CSmartRefCountPtr<SICRParam> getParam(const Dunlib400::SWCharString& name) const;

 protected:
  ~SICRParamSet() override;
};

}  // namespace Zeplibhelper400

#endif
