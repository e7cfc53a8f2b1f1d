// ParseIOR on arbitrary octets (hex-encoded behind "IOR:") and on the raw
// input as text: it lists addresses or throws INV_OBJREF or MARSHAL, and a
// throw leaves the list as it was. The seeds are the octets of references
// written by omniORB.

#include <zeplibhelper/parseior.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void ParseOrAbort(const std::string& text) {
  std::list<Dunlib400::CSISocket::Address> addresses(1);
  try {
    Zeplibhelper400::ParseIOR(text.c_str(), addresses);
  } catch (const CORBA::INV_OBJREF&) {
    if (addresses.size() != 1) std::abort();
    return;
  } catch (const CORBA::MARSHAL&) {
    if (addresses.size() != 1) std::abort();
    return;
  }
  for (auto it = std::next(addresses.begin()); it != addresses.end(); ++it)
    if (it->port <= 0 || it->port > 65535) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char kHex[] = "0123456789abcdef";
  std::string encoded = "IOR:";
  for (size_t i = 0; i < size; ++i) {
    encoded += kHex[data[i] >> 4];
    encoded += kHex[data[i] & 15];
  }
  ParseOrAbort(encoded);
  ParseOrAbort(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
