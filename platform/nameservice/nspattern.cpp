/*
 * Reads a search pattern into elements and matches texts against them. A pattern without "%" is
 * also kept as UTF-8, so excludes can reject raw bytes cheaply; what it lets through still has to
 * go to matches.
 */
#include "nspattern.h"

#include <dunlib/unicode.h>

namespace Zepnameservice {

Pattern::Pattern(std::u16string_view pattern) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == u'%') {
      elements_.push_back({true, 0});
    } else if (pattern[i] == u'\\' && i + 1 < pattern.size()) {
      elements_.push_back({false, pattern[++i]});
    } else {
      elements_.push_back({false, pattern[i]});
    }
  }
  std::u16string literal;
  for (const Element& element : elements_) {
    // Leaves literal_ unset, so excludes answers false for this pattern.
    if (element.anyRun) return;
    literal.push_back(element.literal);
  }
  std::string utf8;
  if (Dunlib400::Utf16ToUtf8(literal, utf8)) literal_ = std::move(utf8);
}

bool Pattern::excludes(std::string_view utf8, size_t capacity) const {
  // A text of capacity bytes or more may be cut when decoded and match after all, so it is not
  // excluded here.
  return literal_ && utf8.size() < capacity && utf8 != *literal_;
}

bool Pattern::matches(std::u16string_view text) const {
  const std::vector<Element>& p = elements_;
  // Greedy matching that backtracks only to the last run wild card: linear
  // in practice, at worst pattern length times text length.
  size_t pi = 0, ti = 0;
  size_t starP = std::u16string_view::npos, starT = 0;
  while (ti < text.size()) {
    if (pi < p.size() && !p[pi].anyRun && p[pi].literal == text[ti]) {
      ++pi;
      ++ti;
    } else if (pi < p.size() && p[pi].anyRun) {
      starP = pi++;
      starT = ti;
    } else if (starP != std::u16string_view::npos) {
      // The last "%" takes one more character and matching resumes after it. With "%ab" on "aab",
      // "b" fails at index 1, the run grows to "a", and "ab" then matches.
      pi = starP + 1;
      ti = ++starT;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi].anyRun) ++pi;
  return pi == p.size();
}

}  // namespace Zepnameservice
