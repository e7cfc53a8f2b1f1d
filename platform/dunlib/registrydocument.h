#ifndef DUNLIB_REGISTRYDOCUMENT_H
#define DUNLIB_REGISTRYDOCUMENT_H

// The contents of one registry hive: keys named by paths ("Software/A/B"),
// each holding named text values. Key paths and value names are compared
// without case and keep the spelling of their first writer. Keys and values
// keep their order of creation, which is the enumeration order.
//
// File form (UTF-8 JSON): one object whose members are the keys, each an
// object of value names to strings:
//   { "Software/Velmarch/Enterprise/Options": { "PingServerInterval": "60" } }

#include <optional>
#include <string>
#include <string_view>

#include "dunlib/containers.h"
#include "dunlib/swcharstring.h"

namespace Dunlib400 {

struct RegistryValue {
  SWCharString name;
  SWCharString data;
};
using RegistryValues = SIArray<RegistryValue>;

class RegistryDocument {
 public:
  // "\" and "/" both separate; empty segments are dropped: "\A//B/" -> "A/B".
  static SWCharString NormalizeKeyPath(std::u16string_view path);

  // Keys given to the operations below are normalized paths.
  const SWCharString* Find(std::u16string_view key, std::u16string_view name) const;
  RegistryValues Values(std::u16string_view key) const;
  // Names of the keys directly below `key`, in order of creation.
  SIArray<SWCharString> SubKeys(std::u16string_view key) const;
  // Each returns false when nothing changed. A key without values is removed.
  bool Set(const SWCharString& key, const SWCharString& name, const SWCharString& data);
  bool Erase(std::u16string_view key, std::u16string_view name);

  // The file form. Blank text is an empty hive; anything else that is not the
  // form above (also keys or names repeated without regard to case) gives
  // nothing, with the reason.
  static std::optional<RegistryDocument> Parse(std::string_view text, std::string& reason);
  std::string Serialize() const;

 private:
  struct Key {
    SWCharString path;
    RegistryValues values;
  };
  const Key* FindKey(std::u16string_view key) const;
  Key* FindKey(std::u16string_view key);

  class Parser;

  SIArray<Key> keys_;
};

}  // namespace Dunlib400

#endif
