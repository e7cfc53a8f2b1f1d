#ifndef DUNLIB_RESOURCES_IMPL_H
#define DUNLIB_RESOURCES_IMPL_H

// Inside the resource manager: the resource-file reader, the files built into
// the library (resources_builtin.cpp, generated from resources/*.txt) and the
// file-system access it needs (resources_posix.cpp).

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dunlib/swcharstring.h"

namespace Dunlib400 {
namespace detail {

using ResourceTable = std::map<uint32_t, SWCharString>;

struct ResourceFileProblem {
  size_t line = 0;  // 1-based
  std::string what;
};

// Reads the "<id><TAB><text>" lines of `content` into `table`; a later line
// replaces an earlier one of the same id. Malformed lines are skipped.
std::vector<ResourceFileProblem> ParseResourceFile(std::string_view content, ResourceTable& table);

struct BuiltinResourceFile {
  uint32_t locale;
  std::string_view content;
};

// The resource files built in, sorted by locale.
const std::vector<BuiltinResourceFile>& BuiltinResourceFiles();
// The version of the library's build.
extern const char kBuiltinProductVersion[];

constexpr size_t kMaxResourceFileBytes = 16u << 20;

enum class FileRead { Done, Missing, Refused };
// Reads a whole regular file. Refused: it exists but is not a regular file,
// cannot be read, or is larger than `maxBytes`.
FileRead ReadWholeFile(const std::string& path, size_t maxBytes, std::string& content);
bool IsReadableFolder(const std::string& path);

}  // namespace detail
}  // namespace Dunlib400

#endif
