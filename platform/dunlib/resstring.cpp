/*
 * Builds the final message text: AddParam collects parameters in order, and GetString hands views
 * of them to Substitute, which makes one left-to-right pass and appends to a separate output, so
 * inserted text is never scanned again.
 */
#include "dunlib/resstring.h"

#include <utility>

namespace Dunlib400 {
namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

SResString::SResString(SWCharString text, char16_t marker) : text_(std::move(text)), marker_(marker) {}

SResString& SResString::AddParam(std::u16string_view param) {
  params_.emplace_back(param);
  return *this;
}

SResString& SResString::AddParam(const SResString& nested) {
  // Formatted now, so later changes to nested do not reach this message.
  params_.push_back(nested.GetString());
  return *this;
}

SWCharString SResString::GetString() const {
  std::vector<std::u16string_view> views(params_.begin(), params_.end());
  return Substitute(text_.view(), views.data(), views.size(), marker_);
}

SWCharString SResString::Substitute(std::u16string_view text, const std::u16string_view* params, size_t count,
                                    char16_t marker) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != marker || i + 1 >= text.size() || !IsDigit(text[i + 1])) {
      out.push_back(text[i++]);
      continue;
    }
    size_t digits = (i + 2 < text.size() && IsDigit(text[i + 2])) ? 2 : 1;
    size_t number = 0;
    for (size_t k = 1; k <= digits; ++k) number = number * 10 + static_cast<size_t>(text[i + k] - u'0');
    // With one parameter, "%10" has number 10 and is kept whole, not read as "%1" and "0"; "%01"
    // gives number 1 and takes the first parameter.
    if (number >= 1 && number <= count) {
      out.append(params[number - 1]);
    } else {
      out.append(text.substr(i, digits + 1));
    }
    i += digits + 1;
  }
  return SWCharString(std::move(out));
}

}  // namespace Dunlib400
