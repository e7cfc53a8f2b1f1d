/*
 * Reads the configured SOCKS servers out of one loaded registry document. GetSocksServers walks
 * the sub-keys and gives each an EntryReader, which fetches values by name, checks them and throws
 * through Reject on the first bad one. A caller therefore gets the complete list or an exception,
 * never part of a list.
 */
#include "dunlib/socksserverregistry.h"

#include <optional>

#include "dunlib/registryexception.h"
#include "dunlib/unicode.h"

namespace Dunlib400 {
namespace {

std::optional<int64_t> ParseDecimal(const SWCharString& text, int64_t min, int64_t max) {
  std::u16string_view digits = text.trimmed().view();
  bool negative = !digits.empty() && digits[0] == u'-';
  if (negative) digits.remove_prefix(1);
  // At most 11 digits keep the value far inside int64_t, so the loop can't overflow before the
  // range check.
  if (digits.empty() || digits.size() > 11) return std::nullopt;
  int64_t value = 0;
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
  }
  if (negative) value = -value;
  if (value < min || value > max) return std::nullopt;
  return value;
}

std::optional<bool> ParseFlag(const SWCharString& text) {
  SWCharString flag = text.trimmed();
  // Empty text counts as false, so an absent flag and an empty one read the same.
  if (flag.empty() || flag == u"0" || flag.equalsNoCase(u"false")) return false;
  if (flag == u"1" || flag.equalsNoCase(u"true")) return true;
  return std::nullopt;
}

// Holds references only, so the document and the key must outlive the reader.
class EntryReader {
 public:
  EntryReader(const RegistryDocument& doc, const SWCharString& key) : doc_(doc), key_(key) {}

  // A missing value reads as empty text; Number then refuses it, while Flag takes it as false.
  SWCharString Text(const char16_t* name) const {
    const SWCharString* data = doc_.Find(key_.view(), name);
    return data ? *data : SWCharString();
  }
  int32_t Number(const char16_t* name, int64_t min, int64_t max) const {
    std::optional<int64_t> n = ParseDecimal(Text(name), min, max);
    // Reject doesn't return, so the dereference below is reached only with a value present.
    if (!n) Reject(name, "is not a number from " + std::to_string(min) + " to " + std::to_string(max));
    return static_cast<int32_t>(*n);
  }
  bool Flag(const char16_t* name) const {
    std::optional<bool> flag = ParseFlag(Text(name));
    if (!flag) Reject(name, "is not 1, 0, true or false");
    return *flag;
  }
  // The message names the value but leaves out its data.
  [[noreturn]] void Reject(const char16_t* name, const std::string& why) const {
    std::string key, value;
    Utf16ToUtf8(key_.view(), key);
    Utf16ToUtf8(name, value);
    throw SRegistryException(key, "SOCKS server value \"" + value + "\" " + why);
  }

 private:
  const RegistryDocument& doc_;
  const SWCharString& key_;
};

}  // namespace

SocksServerRegistry::SocksServerRegistry(const SWCharString& subKey) : CompanyRegistry(u"SocksServers", true) {
  appendKey(subKey);
}

Registry_SocksServers SocksServerRegistry::GetSocksServers() const {
  RegistryDocument doc = LoadHive();
  Registry_SocksServers servers;
  for (const SWCharString& child : doc.SubKeys(getKeyPath().view())) {
    SWCharString key = getKeyPath() + u"/";
    key += child;
    EntryReader entry(doc, key);
    Registry_SocksServer server;
    // Any 32-bit number passes here; whether the version is supported isn't checked.
    server.version = entry.Number(u"Version", INT32_MIN, INT32_MAX);
    server.host = entry.Text(u"Host").trimmed();
    if (server.host.empty()) entry.Reject(u"Host", "is empty");
    server.port = entry.Number(u"Port", 1, 65535);
    server.authentication = entry.Flag(u"Authentication");
    // User name and password are taken untrimmed, unlike the host, so blanks in them count.
    server.userName = entry.Text(u"UserName");
    server.password = entry.Text(u"Password");
    servers.push_back(std::move(server));
  }
  return servers;
}

}  // namespace Dunlib400
