// SICARParamSet: an actual set and its parameters by name.

#include <zeplibhelper/sicarparamset.h>

#include <utility>

#include <zeplibhelper/sicarparam.h>

#include "setwalk.h"

namespace Zeplibhelper400 {

using Dunlib400::CSmartRefCountPtr;
using Dunlib400::SWCharString;
namespace layout = detail::siconfig;

SICARParamSet::SICARParamSet(WireObjectPtr setBag, const SWCharString& setName, SIConfigHelper::EdgeType edgeType)
    : SIConfigParamSetBase(std::move(setBag), setName, edgeType) {}

SICARParamSet::~SICARParamSet() = default;

// Each call decodes the parameter's bag again, so two calls for one name do not share a bag.
CSmartRefCountPtr<SICARParam> SICARParamSet::getParam(const SWCharString& name) const {
  // AnyText also accepts a parameter stored as a string that holds a bag's text.
  layout::BagPtr bag = layout::FindParamBag(setBag().get(), name, layout::StoredForm::AnyText);
  if (!bag) return {};
  // ActualKind falls back to SI_BAD_VALUE, so a parameter with no SI_VALUE but a long bad value
  // still counts as Long. The classes are listed in the order of ParamKind and must stay in step
  // with it.
  return layout::ParamOfKind<SICARParam, SICARLongParam, SICARDoubleParam, SICARStringParam, SICARParamSetParam,
                             SICARUnknownTypeParam>(layout::ActualKind(*bag), name, bag);
}

}  // namespace Zeplibhelper400
