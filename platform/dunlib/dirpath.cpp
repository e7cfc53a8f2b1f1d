/*
 * Joins and normalises folder texts by looking at the separators at their ends; MakePath is built
 * from the two slash helpers.
 */
#include "dunlib/dirpath.h"

#include <algorithm>
#include <string>

namespace Dunlib400 {

SWCharString AppendSlashToDir(const SWCharString& dir) {
  if (dir.isEmpty() || IsDirSeparator(dir[dir.length() - 1])) return dir;
  return dir + u"/";
}

SWCharString StripSlashOffDirBegin(const SWCharString& dir) {
  SWCharString::size_type start = 0;
  while (start < dir.length() && IsDirSeparator(dir[start])) ++start;
  return dir.substr(start);
}

SWCharString ToSlashSeparators(std::u16string_view path) {
  std::u16string text(path);
  std::replace(text.begin(), text.end(), u'\\', u'/');
  return SWCharString(std::move(text));
}

SWCharString MakePath(const SWCharString& dir, const SWCharString& name) {
  if (dir.isEmpty()) return name;
  // Both sides are normalised first, so "/" and "/x" give "/x". With an empty folder the name
  // keeps its leading separators.
  return AppendSlashToDir(dir) + StripSlashOffDirBegin(name).view();
}

}  // namespace Dunlib400
