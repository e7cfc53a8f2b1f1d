#ifndef DUNLIB_REGISTRY_H
#define DUNLIB_REGISTRY_H

// Registry views. A view names one key of one hive; it is a plain value that
// touches no store until an operation runs, and every operation goes to the
// process-wide store (SRegistry, registrystore.h). Key paths use "/" (a "\"
// is taken as "/"); keys and value names are compared without case.
// Values are texts. Operations throw SRegistryException when the store
// cannot be read or written; a missing value or key is not an error.
//
//   OptionsRegistry options(u"");                       // .../Enterprise/Options
//   SWCharString interval = options.ReadValue(u"PingServerInterval");  // "" when unset
//
// Company key: "Software/Velmarch". Views below it:
//   CompanyRegistry(sub, machineWide)    Software/Velmarch[/sub]
//   UserCompanyRegistry(sub)             the same in the user's hive
//   EnterpriseRegistry(sub, machineWide) Software/Velmarch/Enterprise[/sub]
//   OptionsRegistry(sub)                 Software/Velmarch/Enterprise/Options[/sub], machine
//   InstallRootRegistry()                Software/Velmarch/Enterprise/InstallRoot, user

#include <functional>

#include "dunlib/containers.h"
#include "dunlib/registrydocument.h"
#include "dunlib/registrystore.h"
#include "dunlib/swcharstring.h"

namespace Dunlib400 {

// The values of one key inside one change of its hive (Registry::Modify).
// The same rules as the view's own operations; it lives only as long as the change.
class RegistryKeyEdit {
 public:
  RegistryKeyEdit(RegistryDocument& doc, const SWCharString& keyPath) : doc_(doc), keyPath_(keyPath) {}

  SWCharString ReadValue(const SWCharString& name) const;
  // Throws SRegistryException for text that cannot be stored.
  void WriteValue(const SWCharString& name, const SWCharString& data);
  bool DeleteValue(const SWCharString& name);
  RegistryValues EnumValues() const;
  // True once a write or a deletion changed something.
  bool changed() const noexcept { return changed_; }

 private:
  RegistryDocument& doc_;
  const SWCharString& keyPath_;
  bool changed_ = false;
};

class Registry {
 public:
  Registry(SRegistryHive hive, const SWCharString& keyPath);

  SRegistryHive getHive() const noexcept { return hive_; }
  const SWCharString& getKeyPath() const noexcept { return keyPath_; }
  // Moves the view to a sub-key of its key; an empty sub-key changes nothing.
  void appendKey(const SWCharString& subKey);

  // The value's text; "" when there is none.
  SWCharString ReadValue(const SWCharString& name) const;
  // Creates or replaces the value (creating the key).
  void WriteValue(const SWCharString& name, const SWCharString& data);
  // False when there was no such value.
  bool DeleteValue(const SWCharString& name);
  // The key's values in order of creation; empty when the key does not exist.
  RegistryValues EnumValues() const;
  // Reads and edits the key's values as one change of the hive: writers wait
  // for each other (threads and processes alike), so nothing another writer
  // stores comes between what `change` reads and what it writes. Stored, in
  // one write, when the edit changed something.
  void Modify(const std::function<void(RegistryKeyEdit&)>& change);

 protected:
  RegistryDocument LoadHive() const;

 private:
  SRegistryHive hive_;
  SWCharString keyPath_;
};

class CompanyRegistry : public Registry {
 public:
  static const char16_t COMPANY_KEY[];
  // machineWide false: the user's hive.
  explicit CompanyRegistry(const SWCharString& subKey = SWCharString(), bool machineWide = true);
};

class UserCompanyRegistry : public CompanyRegistry {
 public:
  explicit UserCompanyRegistry(const SWCharString& subKey = SWCharString()) : CompanyRegistry(subKey, false) {}
};

class EnterpriseRegistry : public CompanyRegistry {
 public:
  explicit EnterpriseRegistry(const SWCharString& subKey = SWCharString(), bool machineWide = true);
};

// Options of the platform's servers. Construction touches nothing and cannot fail.
class OptionsRegistry : public EnterpriseRegistry {
 public:
  explicit OptionsRegistry(const SWCharString& subKey = SWCharString());
};

// The installation's settings, such as "TempFiles".
class InstallRootRegistry : public EnterpriseRegistry {
 public:
  InstallRootRegistry() : EnterpriseRegistry(u"InstallRoot", false) {}
};

}  // namespace Dunlib400

#endif
