// SICRParamSet: a desired set and its parameters by name.

#include <zeplibhelper/sicrparamset.h>

#include <utility>

#include <zeplibhelper/sicrparam.h>

#include "setwalk.h"

namespace Zeplibhelper400 {

using Dunlib400::CSmartRefCountPtr;
using Dunlib400::SWCharString;
namespace layout = detail::siconfig;

// The set's bag is moved into the base class; getParam reaches it again through setBag().
SICRParamSet::SICRParamSet(WireObjectPtr setBag, const SWCharString& setName, SIConfigHelper::EdgeType edgeType)
    : SIConfigParamSetBase(std::move(setBag), setName, edgeType) {}

SICRParamSet::~SICRParamSet() = default;

// Looks the name up in the bag form of the stored set and picks the parameter class from the
// desired kind. An unknown name gives a null reference, so test the result before use.
CSmartRefCountPtr<SICRParam> SICRParamSet::getParam(const SWCharString& name) const {
  layout::BagPtr bag = layout::FindParamBag(setBag().get(), name, layout::StoredForm::Bag);
  if (!bag) return {};
  return layout::ParamOfKind<SICRParam, SICRLongParam, SICRDoubleParam, SICRStringParam, SICRParamSetParam,
                             SICRUnknownTypeParam>(layout::DesiredKind(*bag), name, bag);
}

}  // namespace Zeplibhelper400
