/*
 * Implements registry views as a hive plus a normalized key path, with the work done on a
 * RegistryDocument obtained from the process-wide store. Reads load the hive and look into that
 * document; writes and deletions all go through Modify, which wraps the document in a
 * RegistryKeyEdit and tells the store whether anything changed. The derived views differ only in
 * the hive and path they build during construction.
 */
#include "dunlib/registry.h"

#include "dunlib/registryexception.h"
#include "dunlib/unicode.h"

namespace Dunlib400 {
namespace {

// Lets an exception name a key that itself has no UTF-8 form.
std::string ForMessage(const SWCharString& text) {
  std::string out;
  if (!Utf16ToUtf8(text.view(), out)) return "(not valid text)";
  return out;
}

// Only the success of the conversion matters; the converted text is dropped.
void CheckText(const SWCharString& key, const SWCharString& text, const char* what) {
  std::string ignored;
  if (!Utf16ToUtf8(text.view(), ignored))
    throw SRegistryException(ForMessage(key), std::string(what) + " is not valid UTF-16 text");
}

SWCharString JoinKey(const SWCharString& key, const SWCharString& subKey) {
  SWCharString path = key;
  path += u'/';
  path += subKey;
  return RegistryDocument::NormalizeKeyPath(path.view());
}

}  // namespace

// Initialized at compile time, so views built during static initialization can already use it.
const char16_t CompanyRegistry::COMPANY_KEY[] = u"Software/Velmarch";

Registry::Registry(SRegistryHive hive, const SWCharString& keyPath)
    : hive_(hive), keyPath_(RegistryDocument::NormalizeKeyPath(keyPath.view())) {}

void Registry::appendKey(const SWCharString& subKey) { keyPath_ = JoinKey(keyPath_, subKey); }

RegistryDocument Registry::LoadHive() const { return SRegistry::Store()->Load(hive_); }

// Copies the text out, since the pointer found refers into the document; null means there is no
// such value.
SWCharString RegistryKeyEdit::ReadValue(const SWCharString& name) const {
  const SWCharString* data = doc_.Find(keyPath_.view(), name.view());
  return data ? *data : SWCharString();
}

// All checks come before Set, so refused text leaves the document and the changed flag as they
// were.
void RegistryKeyEdit::WriteValue(const SWCharString& name, const SWCharString& data) {
  if (keyPath_.empty()) throw SRegistryException("(root)", "values cannot be written at the root");
  CheckText(keyPath_, keyPath_, "the key path");
  CheckText(keyPath_, name, "the value name");
  CheckText(keyPath_, data, "the value data");
  if (doc_.Set(keyPath_, name, data)) changed_ = true;
}

bool RegistryKeyEdit::DeleteValue(const SWCharString& name) {
  const bool found = doc_.Erase(keyPath_.view(), name.view());
  if (found) changed_ = true;
  return found;
}

RegistryValues RegistryKeyEdit::EnumValues() const { return doc_.Values(keyPath_.view()); }

// The document needs a name of its own because RegistryKeyEdit keeps only a reference to it.
SWCharString Registry::ReadValue(const SWCharString& name) const {
  RegistryDocument doc = LoadHive();
  return RegistryKeyEdit(doc, keyPath_).ReadValue(name);
}

void Registry::WriteValue(const SWCharString& name, const SWCharString& data) {
  Modify([&](RegistryKeyEdit& key) { key.WriteValue(name, data); });
}

bool Registry::DeleteValue(const SWCharString& name) {
  bool found = false;
  Modify([&](RegistryKeyEdit& key) { found = key.DeleteValue(name); });
  return found;
}

RegistryValues Registry::EnumValues() const { return LoadHive().Values(keyPath_.view()); }

// The edit borrows the document and this view's path, so `change` must not keep it. If `change`
// throws, the exception leaves before any result reaches the store.
void Registry::Modify(const std::function<void(RegistryKeyEdit&)>& change) {
  SRegistry::Store()->Modify(hive_, [&](RegistryDocument& doc) {
    RegistryKeyEdit key(doc, keyPath_);
    change(key);
    return key.changed();
  });
}

// The base is built first with the fixed key, then the sub-key is appended; each derived view
// repeats this one level down. OptionsRegistry(u"Mail") thus ends at Enterprise/Options/Mail below
// the company key.
CompanyRegistry::CompanyRegistry(const SWCharString& subKey, bool machineWide)
    : Registry(machineWide ? SRegistryHive::Machine : SRegistryHive::User, COMPANY_KEY) {
  appendKey(subKey);
}

EnterpriseRegistry::EnterpriseRegistry(const SWCharString& subKey, bool machineWide)
    : CompanyRegistry(u"Enterprise", machineWide) {
  appendKey(subKey);
}

OptionsRegistry::OptionsRegistry(const SWCharString& subKey) : EnterpriseRegistry(u"Options") { appendKey(subKey); }

}  // namespace Dunlib400
