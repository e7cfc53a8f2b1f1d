// The server factory's port specification ("<n>", "<n>:<service>") on any
// text, and on decimal numbers written from the input: a plain number is its
// own port when it lies in 1 to 65535, every other text gives a port or 0,
// and the same text always gives the same port.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "../../../libs/cpp/zeplibhelper/serverfactory/factoryaddressing.h"
#include "support/fuzzinput.h"

using Dunlib400::SWCharString;
using Zeplibhelper400::detail::PortFromSpecification;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ZepTest::FuzzInput input(data, size);
  const uint32_t number = input.word() % 70000;
  const std::string digits = std::to_string(number);
  const uint16_t plain = PortFromSpecification(SWCharString(std::u16string(digits.begin(), digits.end())));
  if (plain != (number >= 1 && number <= 65535 ? number : 0)) std::abort();
  const SWCharString text(input.text(0x3F));
  if (PortFromSpecification(text) != PortFromSpecification(text)) std::abort();
  return 0;
}
