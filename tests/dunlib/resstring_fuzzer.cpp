// Filling a message text's placeholders on any text and parameters (one
// character a byte, 0xFF takes a second byte for a non-ASCII one; each 0x01
// byte starts the next parameter):
//   - the text grows by at most its markers times the longest parameter;
//   - without parameters it comes back as it is, and with the parameters
//     "%1" to "%99" it comes back as it is unless a "%0" precedes a digit;
//   - a nested message goes in as its filled text.

#include <dunlib/resstring.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using Dunlib400::SResString;
using Dunlib400::SWCharString;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

std::u16string Placeholder(size_t number) {
  const std::string digits = std::to_string(number);
  return u"%" + std::u16string(digits.begin(), digits.end());
}

bool ZeroBeforeADigit(const std::u16string& text) {
  for (size_t at = text.find(u"%0"); at != std::u16string::npos; at = text.find(u"%0", at + 1))
    if (at + 2 < text.size() && text[at + 2] >= u'0' && text[at + 2] <= u'9') return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::u16string> pieces(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 1) {
      pieces.emplace_back();
      continue;
    }
    pieces.back() += data[i] == 0xFF && i + 1 < size ? static_cast<char16_t>(0x100 + data[++i]) : char16_t(data[i]);
  }
  const std::u16string& text = pieces.front();
  const std::vector<std::u16string> params(pieces.begin() + 1, pieces.end());

  SResString message{SWCharString(text)};
  size_t longest = 0;
  for (const std::u16string& param : params) {
    message.AddParam(param);
    longest = std::max(longest, param.size());
  }
  const SWCharString filled = message.GetString();
  const auto markers = static_cast<size_t>(std::count(text.begin(), text.end(), u'%'));
  Check(filled.length() <= text.size() + markers * longest);

  Check(SResString(SWCharString(text)).GetString() == SWCharString(text));
  SResString own{SWCharString(text)};
  for (size_t number = 1; number <= 99; ++number) own.AddParam(Placeholder(number));
  Check(ZeroBeforeADigit(text) || own.GetString() == SWCharString(text));

  SResString outer(SWCharString(u"<%1>")), flat(SWCharString(u"<%1>"));
  outer.AddParam(message);
  flat.AddParam(filled.view());
  Check(outer.GetString() == flat.GetString());
  return 0;
}
