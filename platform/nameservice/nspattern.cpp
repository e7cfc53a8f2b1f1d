#include "nspattern.h"

#include <vector>

namespace Zepnameservice {
namespace {

// One element of a compiled pattern: a run wild card or one literal character.
struct Element {
  bool anyRun;
  char16_t literal;
};

std::vector<Element> Compile(std::u16string_view pattern) {
  std::vector<Element> elements;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == u'%') {
      elements.push_back({true, 0});
    } else if (pattern[i] == u'\\' && i + 1 < pattern.size()) {
      elements.push_back({false, pattern[++i]});
    } else {
      elements.push_back({false, pattern[i]});
    }
  }
  return elements;
}

}  // namespace

bool MatchesPattern(std::u16string_view pattern, std::u16string_view text) {
  const std::vector<Element> p = Compile(pattern);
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
