/*
 * Parses a query by matching fixed pieces from left to right, and compares texts for whoever
 * evaluates it. ParseQuery reads the property list, then picks the form by the table name and the
 * first condition; a mismatch anywhere gives no query at all, never a partial one. The Cursor's
 * position is the only parsing state. The comparisons share Fold, so equality, order and patterns
 * agree on letter case.
 */
#include "cmsquery.h"

#include <cwctype>

#include <dunlib/swcharstring.h>
#include <zeplibhelper/wireob.h>

namespace StandInCms {
namespace {

constexpr int32_t kFirstDynamicId = 0x10000001;

// Works on single UTF-16 units, so a surrogate pair is compared as two separate units.
char16_t Fold(char16_t c) { return static_cast<char16_t>(std::towlower(static_cast<wint_t>(c))); }

// Reads a text from left to right; every Take either consumes its piece or nothing.
class Cursor {
 public:
  explicit Cursor(std::u16string_view text) : text_(text) {}

  bool Take(std::u16string_view piece) {
    // substr cuts off at the end of the text, so a piece longer than the rest compares unequal.
    // at_ never passes the end, which would make substr throw.
    if (text_.substr(at_, piece.size()) != piece) return false;
    at_ += piece.size();
    return true;
  }
  bool AtEnd() const { return at_ == text_.size(); }

  // The text up to the next `stop`, consumed with it.
  std::optional<std::u16string_view> Until(std::u16string_view stop) {
    const size_t found = text_.find(stop, at_);
    if (found == std::u16string_view::npos) return std::nullopt;
    const std::u16string_view taken = text_.substr(at_, found - at_);
    at_ = found + stop.size();
    return taken;
  }

  // '...' with '' for an inner quote.
  std::optional<std::u16string> Literal() {
    if (!Take(u"'")) return std::nullopt;
    std::u16string value;
    while (at_ < text_.size()) {
      const char16_t c = text_[at_++];
      if (c != u'\'') {
        value.push_back(c);
      } else if (Take(u"'")) {
        // A quote directly after a quote is an inner one: 'a''b' gives a'b. A single quote
        // followed by anything else closes the literal.
        value.push_back(u'\'');
      } else {
        return value;
      }
    }
    // The closing quote is missing and the cursor stands at the end, so a caller has to give up
    // instead of trying another piece.
    return std::nullopt;
  }

 private:
  std::u16string_view text_;
  size_t at_ = 0;
};

std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  return text;
}

bool IsNameCharacter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// Property ids of a comma-separated list; nothing for an empty or unknown name.
std::optional<std::vector<int32_t>> PropertyList(std::u16string_view list) {
  std::vector<int32_t> ids;
  while (true) {
    const size_t comma = list.find(u',');
    // Without a further comma, substr takes the whole rest as the last name. An empty list, "A,,B"
    // and "A," all lead to an empty name and are refused.
    const std::u16string_view name = Trim(list.substr(0, comma));
    if (name.empty()) return std::nullopt;
    for (char16_t c : name)
      if (!IsNameCharacter(c)) return std::nullopt;
    const int32_t id = Zeplibhelper400::CWireObject::LookupProperty(Dunlib400::SWCharStringCI(Dunlib400::SWCharString(name)));
    // An id outside this range does not count as a property of the table, and one such name fails
    // the whole list.
    if (id <= 0 || id >= kFirstDynamicId) return std::nullopt;
    ids.push_back(id);
    if (comma == std::u16string_view::npos) return ids;
    list.remove_prefix(comma + 1);
  }
}

// Decimal ids separated by commas, up to ")".
std::optional<std::vector<int32_t>> IdList(std::u16string_view list) {
  std::vector<int32_t> ids;
  // -1 means that no digit has come since the last comma, which tells a missing number from 0. It
  // makes "", ",5" and "5," fail.
  int64_t value = -1;
  for (char16_t c : list) {
    if (c >= u'0' && c <= u'9') {
      value = (value < 0 ? 0 : value) * 10 + (c - u'0');
      // Checked after each digit, so the 64-bit value cannot overflow: 2147483647 passes,
      // 2147483648 is refused.
      if (value > INT32_MAX) return std::nullopt;
    } else if (c == u',' && value >= 0) {
      ids.push_back(static_cast<int32_t>(value));
      value = -1;
    } else {
      return std::nullopt;
    }
  }
  if (value < 0) return std::nullopt;
  ids.push_back(static_cast<int32_t>(value));
  return ids;
}

// Takes the optional pieces in their one permitted order. On failure the query may be half filled;
// ParseQuery then drops it.
bool ParseServerConditions(Cursor& cursor, Query& query) {
  query.form = Query::Form::Servers;
  query.clusterRow = cursor.Take(u"(SI_ID=4) OR ");
  if (!cursor.Take(u"(SI_PARENTID=16")) return false;
  if (cursor.Take(u" AND SI_SERVER_KIND = ")) {
    query.kind = cursor.Literal();
    if (!query.kind) return false;
  }
  if (cursor.Take(u" AND SI_NAME like ")) {
    query.like = true;
    query.name = cursor.Literal();
  } else if (cursor.Take(u" AND SI_NAME = ")) {
    query.name = cursor.Literal();
    if (!query.name) return false;
  }
  // The like branch leaves its literal unchecked until here. Without this test, "SI_NAME like )
  // ORDER BY SI_NAME ASC" would pass as a pattern query without a pattern.
  if (query.like && !query.name) return false;
  return cursor.Take(u")") && cursor.Take(u" ORDER BY SI_NAME ASC") && cursor.AtEnd();
}

}  // namespace

std::optional<Query> ParseQuery(std::u16string_view text) {
  Cursor cursor(text);
  if (!cursor.Take(u"SELECT ")) return std::nullopt;
  const std::optional<std::u16string_view> list = cursor.Until(u" FROM ");
  if (!list) return std::nullopt;
  Query query;
  std::optional<std::vector<int32_t>> properties = PropertyList(*list);
  if (!properties) return std::nullopt;
  query.properties = std::move(*properties);

  // Matched as one piece, so a miss leaves the cursor before the table name, ready for the other
  // two forms.
  if (cursor.Take(u"KX_SYSTEMOBJECTS WHERE SI_OBTYPE = 17 AND SI_ID in (")) {
    query.form = Query::Form::Groups;
    const std::optional<std::u16string_view> ids = cursor.Until(u")");
    // Nothing may follow the closing bracket; the groups form has no ORDER BY.
    if (!ids || !cursor.AtEnd()) return std::nullopt;
    std::optional<std::vector<int32_t>> groupIds = IdList(*ids);
    if (!groupIds) return std::nullopt;
    query.groupIds = std::move(*groupIds);
    return query;
  }
  if (!cursor.Take(u"KX_SYSTEMOBJS WHERE ")) return std::nullopt;
  if (cursor.Take(u"SI_PARENTID = 52 ORDER BY SI_NAME ASC")) {
    query.form = Query::Form::Services;
    return cursor.AtEnd() ? std::optional<Query>(query) : std::nullopt;
  }
  return ParseServerConditions(cursor, query) ? std::optional<Query>(query) : std::nullopt;
}

bool SameText(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

// The first differing character decides; otherwise the shorter text comes first, as "ab" before
// "abc". Equal texts give false, as a sort's ordering requires.
bool LessText(std::u16string_view a, std::u16string_view b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return Fold(a[i]) < Fold(b[i]);
  return a.size() < b.size();
}

// Greedy matching with one back-track point: linear in practice, never recursive.
bool MatchesLike(std::u16string_view text, std::u16string_view pattern) {
  // starP is the last "%" seen and starT the end of the run it covers so far. For "abcbd" and
  // "a%bd", the first "b" matches but "c" does not match "d"; the run grows to "b", then to "bc",
  // and "bd" matches the rest.
  size_t t = 0, p = 0, starP = std::u16string_view::npos, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == u'%') {
      starP = p++;
      starT = t;
    } else if (p < pattern.size() && Fold(pattern[p]) == Fold(text[t])) {
      ++p;
      ++t;
    } else if (starP != std::u16string_view::npos) {
      // Lengthens the run by one character and retries what follows the "%". Only the last "%"
      // needs this, as it can take up whatever an earlier one would.
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'%') ++p;
  // Trailing "%" signs match an empty run; any other pattern left over means the text ended too
  // soon.
  return p == pattern.size();
}

}  // namespace StandInCms
