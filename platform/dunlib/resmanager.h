#ifndef DUNLIB_RESMANAGER_H
#define DUNLIB_RESMANAGER_H

// SResManager: the message texts of the library by resource id and locale.
//
// The texts of each locale are built into the library from
// platform/dunlib/resources/<locale>.txt. A folder of files of the same form
// (ZEP_RESOURCE_DIR, or the folder given to Initialize) takes precedence, text
// by text. A lookup tries, in order: the folder's file of the locale, the
// built-in texts of the locale, then the same two for the default locale 1033;
// an id found nowhere gives the text "[message <id>]".
//
// Resource file form (UTF-8): one "<id><TAB><text>" per line; "\n", "\t" and
// "\\" in a text stand for a line feed, a tab and a backslash; empty lines
// and lines starting with '#' are ignored. A malformed line is skipped and
// reported as a level-0 trace. Files over 16 MiB are not read.
//
// All functions may be called from any thread, and without Initialize (the
// folder is then taken from ZEP_RESOURCE_DIR at the first lookup). The
// manager's lock is taken before the logger's.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dunlib/swcharstring.h"

namespace Dunlib400 {

class SResManager {
 public:
  static constexpr uint32_t DEFAULT_LOCALE = 1033;

  // Calls nest; the texts are read again after each Initialize. False when the
  // override folder is set but is not a readable folder (the built-in texts
  // are used then).
  static bool Initialize();
  static bool Initialize(const std::string& overrideFolder);  // "" for none
  // False when there was no Initialize to end.
  static bool Terminate();

  // Locale 0 is the default locale.
  static SWCharString LoadStringW(uint32_t id, uint32_t locale = 0);
  // The same lookup; nothing when the id has no text anywhere.
  static std::optional<SWCharString> FindStringW(uint32_t id, uint32_t locale = 0);

  // A value of the library's version information ("ProductVersion",
  // "FileVersion"); empty for any other name.
  static SWCharString LoadFileInfo(std::u16string_view name);
};

}  // namespace Dunlib400

#endif
