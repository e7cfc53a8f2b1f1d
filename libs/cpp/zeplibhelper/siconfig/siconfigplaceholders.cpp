// Path placeholders: expansion, insertion, and the two separator forms.

#include <zeplibhelper/siconfigplaceholders.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <dunlib/dirpath.h>

#include "siconfiglayout.h"

namespace Zeplibhelper400::SIConfigHelper {

using Dunlib400::SWCharString;

namespace {

constexpr char16_t kPercent = u'%';

// A name that "%" + name + "%" reads back as.
bool ReadableName(std::u16string_view name) { return !name.empty() && name.find(kPercent) == name.npos; }

// Where a path found in the text stands, and the name it is written as.
struct Found {
  // A null name means that no claimed path starts at this position.
  std::size_t length = 0;
  const SWCharString* name = nullptr;
};

// The range must lie inside claimed, as it does for positions that find returned.
bool AnyClaimed(const std::vector<bool>& claimed, std::size_t at, std::size_t length) {
  for (std::size_t i = at; i < at + length; ++i)
    if (claimed[i]) return true;
  return false;
}

// Claims every occurrence of path, left to right, that overlaps nothing
// claimed before.
void ClaimOccurrences(std::u16string_view text, std::u16string_view path, const SWCharString& name,
                      std::vector<Found>& foundAt, std::vector<bool>& claimed) {
  // The path must not be empty: an empty one would match without moving at forward, and the loop
  // would not end.
  for (std::size_t at = text.find(path); at != text.npos;) {
    if (AnyClaimed(claimed, at, path.size())) {
      // Moves one character only, because a free occurrence may start inside the one just refused.
      at = text.find(path, at + 1);
      continue;
    }
    for (std::size_t i = at; i < at + path.size(); ++i) claimed[i] = true;
    foundAt[at] = Found{path.size(), &name};
    at = text.find(path, at + path.size());
  }
}

}  // namespace

// Works all or nothing: an unknown name or an unclosed percent sign returns the original text, not
// a half expanded one. With ROOT mapped to /srv, "%ROOT%/a%%b" becomes "/srv/a%b". With an empty
// map the text comes back untouched, doubled percent signs included.
SWCharString ReplacePlaceholders(const SWCharString& text, const PlaceholderMap& placeholders) {
  if (placeholders.empty() || text.isEmpty()) return text;
  const std::u16string_view in = text.view();
  std::u16string out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t percent = in.find(kPercent, at);
    out.append(in.substr(at, percent == in.npos ? in.npos : percent - at));
    if (percent == in.npos) return SWCharString(std::move(out));
    // Tested before the search for a closing sign, since a doubled sign would otherwise be read as
    // a placeholder with an empty name.
    if (percent + 1 < in.size() && in[percent + 1] == kPercent) {
      out += kPercent;
      at = percent + 2;
      continue;
    }
    const std::size_t close = in.find(kPercent, percent + 1);
    if (close == in.npos) {
      detail::siconfig::ReportAssertion(__LINE__, u"0");
      return text;
    }
    auto entry = placeholders.find(SWCharString(in.substr(percent + 1, close - percent - 1)));
    if (entry == placeholders.end()) return text;
    // The search goes on after the closing sign in the input, so percent signs inside an inserted
    // value are not expanded again.
    out.append(entry->second.view());
    at = close + 1;
  }
}

// First claims the paths, then writes the text once. Where paths overlap, the one that comes
// earlier in the map's order wins. With /srv mapped to ROOT, "/srv/a%b" becomes "%ROOT%/a%%b".
SWCharString InsertPlaceholders(const SWCharString& text, const PlaceholderMap& inverted) {
  const std::u16string_view in = text.view();
  std::vector<Found> foundAt(in.size());
  std::vector<bool> claimed(in.size(), false);
  for (const auto& [path, name] : inverted)
    if (!path.isEmpty() && ReadableName(name.view())) ClaimOccurrences(in, path.view(), name, foundAt, claimed);

  std::u16string out;
  out.reserve(in.size());
  for (std::size_t at = 0; at < in.size();) {
    if (const Found& found = foundAt[at]; found.name) {
      out += kPercent;
      out.append(found.name->view());
      out += kPercent;
      at += found.length;
      continue;
    }
    // A literal percent sign is doubled so that ReplacePlaceholders reads it back as one sign.
    if (in[at] == kPercent) out += kPercent;
    out += in[at++];
  }
  return SWCharString(std::move(out));
}

SWCharString NormalizeFilePath(const SWCharString& text) { return Dunlib400::ToSlashSeparators(text.view()); }

SWCharString DeNormalizeFilePath(const SWCharString& text) {
  std::u16string out(text.view());
  std::replace(out.begin(), out.end(), u'/', u'\\');
  return SWCharString(std::move(out));
}

}  // namespace Zeplibhelper400::SIConfigHelper
