/*
 * Finds the value of one start-up setting by asking its sources in turn and stopping at the first
 * that has it. The result carries the text together with its source, which is what found() goes
 * by.
 */
#include "ociconfig_settings.h"

#include <dunlib/env.h>
#include <dunlib/registryexception.h>

#include "unreadablesettings.h"

namespace Zeplibhelper400::detail {

namespace {

struct SettingNames {
  const char16_t* option;
  const char16_t* registryName;
};

// The OciSetting enum is expanded from the same .def file, so an entry's position here equals its
// enum value and NamesOf can index directly.
constexpr SettingNames kSettings[] = {
#define OCI_SETTING(id, option, registryName) {option, registryName},
#include "ociconfigsettings.def"
#undef OCI_SETTING
};

const SettingNames& NamesOf(OciSetting setting) { return kSettings[static_cast<int>(setting)]; }

}  // namespace

const char16_t* OciOptionName(OciSetting setting) { return NamesOf(setting).option; }

OciSettingValue ReadOciSetting(OciSetting setting, const Dunlib400::CParamLineArgs& args,
                               const Dunlib400::Registry* registry) {
  const SettingNames& names = NamesOf(setting);
  OciSettingValue result;
  const Dunlib400::CParamLineArgs environment(Dunlib400::SEnv::GetEnv(u"VLE_CMDLINE"));
  if (environment.Lookup(names.option, result.value)) {
    result.source = OciSettingSource::FromEnvironment;
  } else if (args.Lookup(names.option, result.value)) {
    result.source = OciSettingSource::FromArgv;
  } else if (registry) {
    try {
      result.value = registry->ReadValue(names.registryName);
    } catch (const Dunlib400::SRegistryException& error) {
      LogUnreadableSettings(error);
      // Clearing the value keeps the source at NotFound in the test below.
      result.value.clear();
    }
    if (!result.value.isEmpty()) result.source = OciSettingSource::FromRegistry;
  }
  return result;
}

}  // namespace Zeplibhelper400::detail
