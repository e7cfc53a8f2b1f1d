#ifndef ZEPLIBHELPER_OCICONFIG_SETTINGS_H
#define ZEPLIBHELPER_OCICONFIG_SETTINGS_H

// Reading one setting of the start-up stages: the command line held by
// VLE_CMDLINE, then the caller's arguments, then the registry view. An option
// found on a command line counts even when its value is empty; a registry
// value counts only when it is not empty. An unreadable registry counts as
// not found. Every read looks at the sources again.

#include <dunlib/paramlineargs.h>
#include <dunlib/registry.h>
#include <dunlib/swcharstring.h>

namespace Zeplibhelper400::detail {

enum class OciSetting {
#define OCI_SETTING(id, option, registryName) id,
#include "ociconfigsettings.def"
#undef OCI_SETTING
};

enum class OciSettingSource { NotFound, FromEnvironment, FromArgv, FromRegistry };

struct OciSettingValue {
  OciSettingSource source = OciSettingSource::NotFound;
  Dunlib400::SWCharString value;

  bool found() const noexcept { return source != OciSettingSource::NotFound; }
};

const char16_t* OciOptionName(OciSetting setting);

// `registry` may be null.
OciSettingValue ReadOciSetting(OciSetting setting, const Dunlib400::CParamLineArgs& args,
                               const Dunlib400::Registry* registry);

}  // namespace Zeplibhelper400::detail

#endif
