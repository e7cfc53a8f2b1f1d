#ifndef ZEPLIBHELPER_UNREADABLESETTINGS_H
#define ZEPLIBHELPER_UNREADABLESETTINGS_H

// Start-up goes on without the settings of a registry file it cannot read,
// and says so in the event log: one record (level 1, category 29, message
// 35732: the file and the reason) per file and reason in the process's life,
// so that each setting read from the same broken file adds no record.

#include <dunlib/registryexception.h>

namespace Zeplibhelper400::detail {

void LogUnreadableSettings(const Dunlib400::SRegistryException& error);

}  // namespace Zeplibhelper400::detail

#endif
