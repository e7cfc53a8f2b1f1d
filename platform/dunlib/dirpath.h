#ifndef DUNLIB_DIRPATH_H
#define DUNLIB_DIRPATH_H

// Folder texts. The separator is "/"; these helpers take a "\" as one too.
//
//   AppendSlashToDir(u"/var/tmp")   -> "/var/tmp/"   ("/var/tmp/" stays as it is)
//   StripSlashOffDirBegin(u"\\sub") -> "sub"
//   ToSlashSeparators(u"a\\b")      -> "a/b"
//   MakePath(u"/etc/certs", u"me.pem") -> "/etc/certs/me.pem"

#include <string_view>

#include "dunlib/swcharstring.h"

namespace Dunlib400 {

inline bool IsDirSeparator(char16_t c) noexcept { return c == u'/' || c == u'\\'; }

// `dir` with one "/" appended unless it is empty or already ends in a separator.
SWCharString AppendSlashToDir(const SWCharString& dir);
// `dir` without the separators it begins with.
SWCharString StripSlashOffDirBegin(const SWCharString& dir);
// `path` with every "\" replaced by "/".
SWCharString ToSlashSeparators(std::u16string_view path);
// `name` below `dir`: one separator between them; an empty `dir` gives `name`.
SWCharString MakePath(const SWCharString& dir, const SWCharString& name);

}  // namespace Dunlib400

#endif
