#ifndef DUNLIB_RESSTRING_H
#define DUNLIB_RESSTRING_H

// SResString: fills the numbered placeholders of a message text.
// A placeholder is the marker followed by one or two decimal digits ("%1" to
// "%99", read greedily, so "%10" is the tenth parameter); it takes the
// parameter of that number in the order they were added. A placeholder without
// a parameter, "%0" and a marker not followed by a digit stay as they are.
// Parameters are inserted verbatim: a "%1" inside a parameter is not replaced.
//
//   SResString outer(SResManager::LoadStringW(42154, locale));
//   SResString inner(SResManager::LoadStringW(42159, locale));
//   outer.AddParam(u"InfoStore").AddParam(inner.AddParam(host));
//   SWCharString text = outer.GetString();
//
// A plain value; not to be used from two threads at once.

#include <cstddef>
#include <string_view>
#include <vector>

#include "dunlib/swcharstring.h"

namespace Dunlib400 {

class SResString {
 public:
  explicit SResString(SWCharString text, char16_t marker = u'%');

  SResString& AddParam(std::u16string_view param);
  // A nested message is added as its formatted text.
  SResString& AddParam(const SResString& nested);

  size_t ParamCount() const noexcept { return params_.size(); }
  SWCharString GetString() const;

  // The substitution itself, for callers that hold their parameters already.
  static SWCharString Substitute(std::u16string_view text, const std::u16string_view* params, size_t count,
                                 char16_t marker = u'%');

 private:
  SWCharString text_;
  char16_t marker_;
  std::vector<SWCharString> params_;
};

}  // namespace Dunlib400

#endif
