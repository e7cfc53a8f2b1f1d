// Path placeholders on any text and placeholder map (the map's entries
// first: a count, then each name and path, then the text; see fuzzinput.h;
// the inverted map maps each path to its first name):
//   - expanding with a non-empty map, then inserting with its inverted map
//     and expanding again gives the same text (parse, write, parse);
//   - expanding what was inserted gives the text back;
//   - an expansion grows the text by at most one path per two characters;
//   - the two separator forms undo each other on a text without "\".

#include <zeplibhelper/siconfigplaceholders.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include <dunlib/logcapture.h>

#include "support/fuzzinput.h"

namespace {

using Dunlib400::SWCharString;
using namespace Zeplibhelper400::SIConfigHelper;

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ZepTest::FuzzInput input(data, size);
  PlaceholderMap map, inverted;
  size_t longest = 0;
  for (uint8_t n = input.byte() % 6; n > 0; --n) {
    const SWCharString name(input.text(0x0F)), path(input.text(0x1F));
    map.emplace(name, path);
    longest = std::max<size_t>(longest, path.length());
  }
  for (const auto& [name, path] : map) inverted.emplace(path, name);
  const SWCharString text(input.text(0xFF));
  Dunlib400::SLogCapture capture;  // an unclosed "%" is reported

  const SWCharString expanded = ReplacePlaceholders(text, map);
  Check(expanded.length() <= text.length() + text.length() / 2 * longest);
  if (!map.empty()) {
    Check(ReplacePlaceholders(InsertPlaceholders(text, inverted), map) == text);
    const SWCharString written = InsertPlaceholders(expanded, inverted);
    Check(ReplacePlaceholders(written, map) == expanded);
  }
  if (text.find(u'\\') == SWCharString::npos) Check(NormalizeFilePath(DeNormalizeFilePath(text)) == text);
  return 0;
}
