/*
 * Finds message texts by id in one table per locale, built at the first lookup that needs it and
 * kept until Initialize or the last Terminate drops it. All state sits behind one mutex, which a
 * lookup holds even while it reads files. FindStringW does the search; LoadStringW adds a
 * placeholder for ids without a text.
 */
#include "dunlib/resmanager.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>

#include "dunlib/logger.h"
#include "dunlib/resources_impl.h"
#include "dunlib/szepstring.h"

namespace Dunlib400 {
namespace {

using detail::ResourceFileProblem;
using detail::ResourceTable;

// With 25 malformed lines, 10 are traced one by one and a last trace tells of 15 more.
constexpr size_t kMaxProblemsTraced = 10;

struct State {
  std::mutex mutex;
  int32_t initCount = 0;
  std::optional<std::string> folder;  // none: not yet taken from the environment
  std::map<uint32_t, ResourceTable> tables;
};

State& TheState() {
  // Never deleted, so that lookups made while static objects are destroyed at exit still find it.
  static State* state = new State;
  return *state;
}

std::string FolderFromEnvironment() {
  const char* folder = std::getenv("ZEP_RESOURCE_DIR");
  return folder ? folder : "";
}

SWCharString Wide(const std::string& narrow) { return SZEPString::FromNarrowWire(narrow.c_str()); }

void TraceProblems(const std::string& path, const std::vector<ResourceFileProblem>& problems) {
  for (size_t i = 0; i < problems.size() && i < kMaxProblemsTraced; ++i) {
    STRACE(0, u"SResManager: %1 line %2: %3; line skipped", Wide(path), problems[i].line, Wide(problems[i].what));
  }
  if (problems.size() > kMaxProblemsTraced) {
    STRACE(0, u"SResManager: %1: %2 more malformed lines skipped", Wide(path), problems.size() - kMaxProblemsTraced);
  }
}

void ReadOverride(const std::string& folder, uint32_t locale, ResourceTable& table) {
  std::string path = folder + "/" + std::to_string(locale) + ".txt";
  std::string content;
  switch (detail::ReadWholeFile(path, detail::kMaxResourceFileBytes, content)) {
    case detail::FileRead::Done:
      // Parsed into the table that already holds the built-in texts: ids in the file replace them,
      // the others stay.
      TraceProblems(path, detail::ParseResourceFile(content, table));
      break;
    case detail::FileRead::Refused:
      STRACE(0, u"SResManager: %1 is not a readable file of at most 16 MiB; its texts are not used", Wide(path));
      break;
    // Silent, as a folder need not have a file for each locale.
    case detail::FileRead::Missing:
      break;
  }
}

// Caller holds state.mutex.
const ResourceTable& TableOf(State& state, uint32_t locale) {
  auto found = state.tables.find(locale);
  if (found != state.tables.end()) return found->second;
  ResourceTable table;
  for (const detail::BuiltinResourceFile& file : detail::BuiltinResourceFiles()) {
    if (file.locale == locale) detail::ParseResourceFile(file.content, table);
  }
  // The folder must be set by now, which FindStringW sees to. The override is read last because
  // later entries win.
  if (!state.folder->empty()) ReadOverride(*state.folder, locale, table);
  // A locale without any texts is kept as an empty table, so its file is not sought again at each
  // lookup. Adding to the map leaves references to other tables valid.
  return state.tables.emplace(locale, std::move(table)).first->second;
}

}  // namespace

bool SResManager::Initialize() { return Initialize(FolderFromEnvironment()); }

bool SResManager::Initialize(const std::string& overrideFolder) {
  State& state = TheState();
  std::lock_guard<std::mutex> lock(state.mutex);
  // Counted even when the result is false, so that call needs its Terminate as well.
  ++state.initCount;
  state.folder = overrideFolder;
  state.tables.clear();
  if (overrideFolder.empty() || detail::IsReadableFolder(overrideFolder)) return true;
  STRACE(0, u"SResManager: the resource folder %1 is not a readable folder; built-in texts are used",
         Wide(overrideFolder));
  return false;
}

bool SResManager::Terminate() {
  State& state = TheState();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (state.initCount == 0) return false;
  // An inner Terminate only counts down and brings back no earlier folder: after Initialize("a"),
  // Initialize("b") and one Terminate, "b" stays in use.
  if (--state.initCount == 0) {
    state.folder.reset();
    state.tables.clear();
  }
  return true;
}

SWCharString SResManager::LoadStringW(uint32_t id, uint32_t locale) {
  if (std::optional<SWCharString> text = FindStringW(id, locale)) return std::move(*text);
  std::string placeholder = "[message " + std::to_string(id) + "]";
  // Widened char by char, which is right because the placeholder is plain ASCII.
  return SWCharString(std::u16string(placeholder.begin(), placeholder.end()));
}

std::optional<SWCharString> SResManager::FindStringW(uint32_t id, uint32_t locale) {
  if (locale == 0) locale = DEFAULT_LOCALE;
  State& state = TheState();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (!state.folder) state.folder = FolderFromEnvironment();
  // For the default locale both rounds use the same table; the second finds it already built.
  for (uint32_t candidate : {locale, DEFAULT_LOCALE}) {
    const ResourceTable& table = TableOf(state, candidate);
    auto found = table.find(id);
    if (found != table.end()) return found->second;
  }
  return std::nullopt;
}

SWCharString SResManager::LoadFileInfo(std::u16string_view name) {
  if (name != u"ProductVersion" && name != u"FileVersion") return SWCharString();
  std::string_view version(detail::kBuiltinProductVersion);
  return SWCharString(std::u16string(version.begin(), version.end()));
}

}  // namespace Dunlib400
