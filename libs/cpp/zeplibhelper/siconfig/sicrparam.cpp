// The SICRParam family: typed reads of one desired parameter.

#include <zeplibhelper/sicrparam.h>

#include <utility>

#include "nestedset.h"
#include "siconfiglayout.h"

namespace Zeplibhelper400 {

using Dunlib400::CSmartRefCountPtr;
using Dunlib400::SWCharString;
namespace layout = detail::siconfig;

namespace {

// A null bag reads as a missing property. The type of out chooses which ReadValue is used, so the
// same property id serves longs, doubles and strings.
template <class T>
bool Read(const SIConfigParamBase::WireObjectPtr& param, int32_t id, T& out) {
  return param && layout::ReadValue(*param, id, out);
}

// The SI_TOTAL of a list property, the list stored as a bag or as its text.
unsigned CountOf(const SIConfigParamBase::WireObjectPtr& param, int32_t listId) {
  // Zero stands for a missing bag, an undecodable list and an empty list alike.
  if (!param) return 0;
  layout::BagPtr list = layout::DecodeBag(*param, listId, layout::StoredForm::BagOrText);
  return list ? static_cast<unsigned>(layout::ListCount(*list)) : 0;
}

// The list property (a bag property) and the id of its element n + 1.
layout::ConstBagPtr ListWithElement(const SIConfigParamBase::WireObjectPtr& param, int32_t listId, unsigned n,
                                    int32_t& elementId) {
  // Callers count from 0 while elements are numbered from 1, so n = 0 asks for element 1. Widening
  // before the addition keeps the largest unsigned n from wrapping round to 0.
  std::optional<int32_t> id = layout::ElementId(int64_t{n} + 1);
  if (!param || !id) return {};
  elementId = *id;
  return layout::NestedBag(*param, listId);
}

// False covers a missing list, an n without a usable element id and an element that does not read
// as T.
template <class T>
bool NthValue(const SIConfigParamBase::WireObjectPtr& param, unsigned n, T& value) {
  int32_t id = 0;
  layout::ConstBagPtr list = ListWithElement(param, layout::kValidValues, n, id);
  return list && layout::ReadValue(*list, id, value);
}

template <class T>
bool NthRange(const SIConfigParamBase::WireObjectPtr& param, unsigned n, T& minimum, T& maximum) {
  // Two levels are opened: the list of ranges, then the bag of the one range, which holds its two
  // bounds.
  int32_t id = 0;
  layout::ConstBagPtr list = ListWithElement(param, layout::kValidRanges, n, id);
  layout::ConstBagPtr range = list ? layout::NestedBag(*list, id) : layout::ConstBagPtr();
  // Both bounds are read into locals first, so a range with only one readable bound leaves the
  // caller's variables unchanged.
  T low{};
  T high{};
  if (!range || !layout::ReadValue(*range, layout::kMin, low) || !layout::ReadValue(*range, layout::kMax, high))
    return false;
  minimum = low;
  maximum = high;
  return true;
}

}  // namespace

SICRParam::~SICRParam() = default;

// Order and group belong to the base class, so they can be read for a parameter of any kind,
// including an unknown one.
bool SICRParam::getOrderNumber(int32_t& order) const { return Read(paramBag(), layout::kOrder, order); }
bool SICRParam::getGroupNumber(int32_t& group) const { return Read(paramBag(), layout::kGroup, group); }

SICRLongParam::SICRLongParam(const SWCharString& name, WireObjectPtr paramBag)
    : SICRParam(name, std::move(paramBag)) {}
// Reads the value property alone. A missing value gives false and does not turn into the default,
// which is a separate property with its own method.
bool SICRLongParam::getValue(int32_t& value) const { return Read(paramBag(), layout::kValue, value); }
bool SICRLongParam::getDefaultValue(int32_t& value) const { return Read(paramBag(), layout::kDefaultValue, value); }
// The count is meant as the upper limit for n in getNthRange: with 2 ranges, n runs over 0 and 1.
unsigned SICRLongParam::getNRanges() const { return CountOf(paramBag(), layout::kValidRanges); }
bool SICRLongParam::getNthRange(unsigned n, int32_t& minimum, int32_t& maximum) const {
  return NthRange(paramBag(), n, minimum, maximum);
}
unsigned SICRLongParam::getNValidValues() const { return CountOf(paramBag(), layout::kValidValues); }
bool SICRLongParam::getNthValidValue(unsigned n, int32_t& value) const { return NthValue(paramBag(), n, value); }

SICRDoubleParam::SICRDoubleParam(const SWCharString& name, WireObjectPtr paramBag)
    : SICRParam(name, std::move(paramBag)) {}
bool SICRDoubleParam::getValue(double& value) const { return Read(paramBag(), layout::kValue, value); }
bool SICRDoubleParam::getDefaultValue(double& value) const { return Read(paramBag(), layout::kDefaultValue, value); }
unsigned SICRDoubleParam::getNRanges() const { return CountOf(paramBag(), layout::kValidRanges); }
// Runs the same template as the long version. The type of minimum and maximum makes the bounds
// read as doubles.
bool SICRDoubleParam::getNthRange(unsigned n, double& minimum, double& maximum) const {
  return NthRange(paramBag(), n, minimum, maximum);
}
unsigned SICRDoubleParam::getNValidValues() const { return CountOf(paramBag(), layout::kValidValues); }
bool SICRDoubleParam::getNthValidValue(unsigned n, double& value) const { return NthValue(paramBag(), n, value); }

SICRStringParam::SICRStringParam(const SWCharString& name, WireObjectPtr paramBag)
    : SICRParam(name, std::move(paramBag)) {}
bool SICRStringParam::getValue(SWCharString& value) const { return Read(paramBag(), layout::kValue, value); }
bool SICRStringParam::getDefaultValue(SWCharString& value) const {
  return Read(paramBag(), layout::kDefaultValue, value);
}
unsigned SICRStringParam::getNValidValues() const { return CountOf(paramBag(), layout::kValidValues); }
// Valid values of a string parameter are read as strings, from the same list property that the
// number kinds use.
bool SICRStringParam::getNthValidValue(unsigned n, SWCharString& value) const {
  return NthValue(paramBag(), n, value);
}
// Length limits are kept in the same property as the ranges of numbers, so for a string that
// property bounds its length, not its content.
unsigned SICRStringParam::getNLengthLimits() const { return CountOf(paramBag(), layout::kValidRanges); }
// The bounds are read as int32_t though the parameter is a string, because they are lengths.
bool SICRStringParam::getNthLengthLimit(unsigned n, int32_t& minimum, int32_t& maximum) const {
  return NthRange(paramBag(), n, minimum, maximum);
}

SICRParamSetParam::SICRParamSetParam(const SWCharString& name, WireObjectPtr paramBag)
    : SICRParam(name, std::move(paramBag)) {}
// The nested set is made from this parameter's bag and given the parameter's own name.
CSmartRefCountPtr<SICRParamSet> SICRParamSetParam::getValue() const {
  return layout::NestedSetOf<SICRParamSet>(paramBag(), getName());
}

// Adds no typed read, so a parameter of an unrecognised kind can still be listed and asked for its
// name, order and group.
SICRUnknownTypeParam::SICRUnknownTypeParam(const SWCharString& name, WireObjectPtr paramBag)
    : SICRParam(name, std::move(paramBag)) {}

}  // namespace Zeplibhelper400
