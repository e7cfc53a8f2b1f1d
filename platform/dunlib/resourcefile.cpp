/*
 * Reads resource text line by line into a table from id to UTF-16 text. A malformed line is noted
 * with its number and the rest is still read. Entries overwrite those already in the table, so a
 * caller can lay one content over another.
 */
#include "dunlib/resources_impl.h"

#include <optional>

#include "dunlib/unicode.h"

namespace Dunlib400 {
namespace detail {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::optional<uint32_t> ParseId(std::string_view digits) {
  // UINT32_MAX has ten digits, so the sum cannot overflow 64 bits; 4294967296 passes here and is
  // refused below.
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(value);
}

std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      char next = text[i + 1];
      if (next == 'n' || next == 't' || next == '\\') {
        out.push_back(next == 'n' ? '\n' : next == 't' ? '\t' : '\\');
        // Skips the second character, so two backslashes and an n give a backslash and an n, not a
        // line feed. An unknown escape or a last lone backslash is kept as written.
        ++i;
        continue;
      }
    }
    out.push_back(c);
  }
  return out;
}

}  // namespace

std::vector<ResourceFileProblem> ParseResourceFile(std::string_view content, ResourceTable& table) {
  std::vector<ResourceFileProblem> problems;
  if (content.substr(0, kUtf8Bom.size()) == kUtf8Bom) content.remove_prefix(kUtf8Bom.size());
  size_t number = 0;
  while (!content.empty()) {
    // Skipped lines count too, so the number matches what an editor shows.
    ++number;
    size_t end = content.find('\n');
    std::string_view line = content.substr(0, end);
    content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;

    // Only the first tab separates; later ones belong to the text.
    size_t tab = line.find('\t');
    std::optional<uint32_t> id = tab == std::string_view::npos ? std::nullopt : ParseId(line.substr(0, tab));
    if (!id) {
      problems.push_back({number, "expected a decimal id, a tab and the text"});
      continue;
    }
    std::u16string text;
    if (!Utf8ToUtf16(Unescape(line.substr(tab + 1)), text)) {
      problems.push_back({number, "the text is not UTF-8"});
      continue;
    }
    table[*id] = SWCharString(std::move(text));
  }
  return problems;
}

}  // namespace detail
}  // namespace Dunlib400
