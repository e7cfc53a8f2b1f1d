// Round trip: narrow -> UTF-16 -> narrow gives the input back whenever the
// first step accepts it, and UTF-16 -> UTF-32 -> UTF-16 likewise.

#include <dunlib/unicode.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view narrow(reinterpret_cast<const char*>(data), size);
  std::u16string wide;
  if (Dunlib400::Utf8ToUtf16(narrow, wide)) {
    std::string back;
    if (!Dunlib400::Utf16ToUtf8(wide, back) || back != narrow) std::abort();
  }
  std::u16string units(reinterpret_cast<const char16_t*>(data), size / 2);
  std::u32string points;
  if (Dunlib400::Utf16ToUtf32(units, points)) {
    std::u16string again;
    if (!Dunlib400::Utf32ToUtf16(points, again) || again != units) std::abort();
  }
  return 0;
}
