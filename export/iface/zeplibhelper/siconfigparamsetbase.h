#ifndef ZEPLIBHELPER_SICONFIGPARAMSETBASE_H
#define ZEPLIBHELPER_SICONFIGPARAMSETBASE_H

// SIConfigParamSetBase: what a desired and an actual parameter set
// (SICRParamSet, SICARParamSet) share: the set bag (may be null: no
// parameters), the set name (the service's or container's, or that of the
// parameter holding a nested set) and the edge type.
//
// getParamList appends the SI_NAME of every element in list order, skipping
// elements that are missing, not bags or without a name; true also without
// a set bag.
//
// Thread safety: none; one thread at a time. Copies share the bag.

#include <dunlib/containers.h>
#include <dunlib/refcount.h>
#include <dunlib/swcharstring.h>
#include <zeplibhelper/siconfigedgetype.h>
#include <zeplibhelper/wireob.h>

namespace Zeplibhelper400 {

class SIConfigParamSetBase : public Dunlib400::CRefCount {
 public:
  using WireObjectPtr = Dunlib400::CSmartRefCountPtr<const CWireObject>;

  const Dunlib400::SWCharString& getSetName() const noexcept { return m_setName; }
  // SERVICE_EDGE, CONTAINER_EDGE, or NESTED_SET for the value of a set parameter.
  SIConfigHelper::EdgeType getEdgeType() const noexcept { return m_edgeType; }
  bool getParamList(Dunlib400::SIArray<Dunlib400::SWCharString>& names) const;

 protected:
  SIConfigParamSetBase(WireObjectPtr setBag, const Dunlib400::SWCharString& setName,
                       SIConfigHelper::EdgeType edgeType);
  ~SIConfigParamSetBase() override;

  const WireObjectPtr& setBag() const noexcept { return m_setBag; }

 private:
  WireObjectPtr m_setBag;
  Dunlib400::SWCharString m_setName;
  SIConfigHelper::EdgeType m_edgeType;
};

}  // namespace Zeplibhelper400

#endif
