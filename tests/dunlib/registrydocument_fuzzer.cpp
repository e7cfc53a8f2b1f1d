// The registry file reader. Round trip: a document that parses serializes to
// a text that parses to the same document. A syntax error is told by its
// place alone, never by the text found there (it may be a password).

#include <dunlib/registrydocument.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <string_view>

namespace {

const std::regex kSyntaxReason("not valid JSON at line [0-9]+, column [0-9]+");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string reason;
  const std::optional<Dunlib400::RegistryDocument> doc = Dunlib400::RegistryDocument::Parse(text, reason);
  if (!doc) {
    if (reason.empty()) std::abort();
    if (reason.rfind("not valid JSON", 0) == 0 && !std::regex_match(reason, kSyntaxReason)) std::abort();
    return 0;
  }
  const std::string once = doc->Serialize();
  std::string again;
  const std::optional<Dunlib400::RegistryDocument> back = Dunlib400::RegistryDocument::Parse(once, again);
  if (!back || back->Serialize() != once) std::abort();
  return 0;
}
