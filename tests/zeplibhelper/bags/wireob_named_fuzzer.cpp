// The reader of the named "2:" form: any input after the header reads without a
// fault and round-trips through the writer.

#include <cstdint>
#include <string>

#include "bagfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = "2:" + std::string(reinterpret_cast<const char*>(data), size);
  bagfuzz::CheckRoundTrip(text, Zeplibhelper400::TypeHolder::URL_VERSION_2);
  bagfuzz::CheckRoundTrip(text, Zeplibhelper400::TypeHolder::URL_VERSION_3);
  return 0;
}
