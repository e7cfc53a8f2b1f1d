// The SICARParam family: typed reads of one actual parameter.

#include <zeplibhelper/sicarparam.h>

#include <utility>

#include "nestedset.h"
#include "siconfiglayout.h"

namespace Zeplibhelper400 {

using Dunlib400::CSmartRefCountPtr;
using Dunlib400::SWCharString;
namespace layout = detail::siconfig;

namespace {

// The value under id, stored as the getter's kind.
bool ReadOwnKind(const CWireObject& bag, int32_t id, int32_t& out) { return layout::ReadValue(bag, id, out); }
bool ReadOwnKind(const CWireObject& bag, int32_t id, double& out) { return layout::ReadValue(bag, id, out); }
// A string value must be stored as a string: ReadString refuses other kinds, whereas the string
// overload of layout::ReadValue would take a stored long 5 as the text "5".
bool ReadOwnKind(const CWireObject& bag, int32_t id, SWCharString& out) {
  std::optional<SWCharString> text = layout::ReadString(bag, id);
  // out is left alone when there is no string, as the long and double overloads do.
  if (text) out = *text;
  return text.has_value();
}

// Null stands for a missing parameter bag, an absent SI_ERROR_DESCRIPTION and one that is not a
// bag property, so callers test one pointer.
layout::ConstBagPtr ErrorBag(const SIConfigParamBase::WireObjectPtr& param) {
  return param ? layout::NestedBag(*param, layout::kErrorDescription) : layout::ConstBagPtr();
}

template <class T>
bool Value(const SIConfigParamBase::WireObjectPtr& param, T& out) {
  // The pointer test must come first, since the parameter may have been built without a bag.
  return param && ReadOwnKind(*param, layout::kValue, out);
}

template <class T>
bool BadValue(const SIConfigParamBase::WireObjectPtr& param, T& out) {
  // The local pointer holds a reference to the error bag while its SI_BAD_VALUE is read.
  layout::ConstBagPtr error = ErrorBag(param);
  return error && ReadOwnKind(*error, layout::kBadValue, out);
}

}  // namespace

SICARParam::~SICARParam() = default;

// Tests presence alone, whatever the kind. An SI_ERROR_DESCRIPTION stored as a string gives true
// here, while getErroneousValue finds no error bag and returns false.
bool SICARParam::hasErrorInfo() const {
  return paramBag() && paramBag()->isExistingPropName(layout::kErrorDescription);
}

bool SICARParam::getErrorId(int32_t& errorId) const {
  // False means there is no parameter bag, and errorId is then untouched.
  if (!paramBag()) return false;
  layout::ConstBagPtr error = ErrorBag(paramBag());
  // A parameter without an error, or whose SI_ERROR_ID is absent or not a long, yields 0 and still
  // true, so a caller cannot tell these cases apart by the id.
  errorId = error ? layout::ReadLong(*error, layout::kErrorId).value_or(0) : 0;
  return true;
}

bool SICARParam::getRequiresRestart() const {
  // No bag at all answers true, but a bag without a boolean SI_REQUIRES_RESTART answers false.
  return !paramBag() || layout::ReadBool(*paramBag(), layout::kRequiresRestart).value_or(false);
}

SICARLongParam::SICARLongParam(const SWCharString& name, WireObjectPtr paramBag)
    : SICARParam(name, std::move(paramBag)) {}
bool SICARLongParam::getValue(int32_t& value) const { return Value(paramBag(), value); }
bool SICARLongParam::getErroneousValue(int32_t& value) const { return BadValue(paramBag(), value); }

SICARDoubleParam::SICARDoubleParam(const SWCharString& name, WireObjectPtr paramBag)
    : SICARParam(name, std::move(paramBag)) {}
bool SICARDoubleParam::getValue(double& value) const { return Value(paramBag(), value); }
bool SICARDoubleParam::getErroneousValue(double& value) const { return BadValue(paramBag(), value); }

SICARStringParam::SICARStringParam(const SWCharString& name, WireObjectPtr paramBag)
    : SICARParam(name, std::move(paramBag)) {}
bool SICARStringParam::getValue(SWCharString& value) const { return Value(paramBag(), value); }
bool SICARStringParam::getErroneousValue(SWCharString& value) const { return BadValue(paramBag(), value); }

SICARParamSetParam::SICARParamSetParam(const SWCharString& name, WireObjectPtr paramBag)
    : SICARParam(name, std::move(paramBag)) {}
CSmartRefCountPtr<SICARParamSet> SICARParamSetParam::getValue() const {
  return layout::NestedSetOf<SICARParamSet>(paramBag(), getName());
}

SICARUnknownTypeParam::SICARUnknownTypeParam(const SWCharString& name, WireObjectPtr paramBag)
    : SICARParam(name, std::move(paramBag)) {}

}  // namespace Zeplibhelper400
