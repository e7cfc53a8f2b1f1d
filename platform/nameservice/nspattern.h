#ifndef NAMESERVICE_NSPATTERN_H
#define NAMESERVICE_NSPATTERN_H

// Private: search patterns. "%" matches any run of characters (none
// included), "\" makes the next character literal (a "\" at the end stands
// for itself); every other character matches itself exactly. A pattern is
// read once and then matched against many texts.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Zepnameservice {

class Pattern {
 public:
  explicit Pattern(std::u16string_view pattern);
  bool matches(std::u16string_view text) const;
  // True when the UTF-8 text cannot match, known without decoding it: the
  // pattern has no run wild card, the text is shorter than capacity bytes (a
  // key's field holds it whole) and its bytes differ from the pattern's.
  bool excludes(std::string_view utf8, size_t capacity) const;

 private:
  // A run wild card or one literal character.
  struct Element {
    bool anyRun;
    char16_t literal;
  };
  std::vector<Element> elements_;
  std::optional<std::string> literal_;  // UTF-8 of a pattern without a run wild card
};

}  // namespace Zepnameservice

#endif
