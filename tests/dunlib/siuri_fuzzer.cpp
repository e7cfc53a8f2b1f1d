// SIUri::makeURI on any CMS name, property name and value (the input's
// bytes, one character each, split at its first two 0x01 bytes): an empty answer
// (a refused part), or the URI whose parts read back as they went in: the
// CMS after "yorv:iiop://", the value after the last "=", the property name
// between the last ";" and that "=".

#include <dunlib/siuri.h>

#include <cstdint>
#include <cstdlib>
#include <string>

using Dunlib400::SWCharString;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string parts[3];
  size_t part = 0;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 1 && part < 2) {
      ++part;
      continue;
    }
    parts[part] += static_cast<char16_t>(data[i]);
  }
  const std::u16string& cms = parts[0];
  const std::u16string& name = parts[1];
  const std::u16string& value = parts[2];
  const SWCharString uri = Dunlib400::SIUri(SWCharString(cms), SWCharString(name), SWCharString(value)).makeURI();
  if (uri.isEmpty()) return 0;
  const std::u16string text(uri.view());
  const std::u16string head = u"yorv:iiop://";
  const size_t equals = text.rfind(u'=');
  const size_t semicolon = text.rfind(u';', equals);
  if (text.compare(0, head.size(), head) != 0 || equals == std::u16string::npos || semicolon == std::u16string::npos)
    std::abort();
  if (text.substr(head.size(), semicolon - head.size()) != cms) std::abort();
  if (text.substr(semicolon + 1, equals - semicolon - 1) != name || text.substr(equals + 1) != value) std::abort();
  return 0;
}
