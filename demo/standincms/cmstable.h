#ifndef STANDINCMS_CMSTABLE_H
#define STANDINCMS_CMSTABLE_H

// The stand-in CMS's table: the system objects it answers queries with, read
// from a JSON file and read again whenever the file has changed since.
//
//   {
//     "cluster": "zepcluster",
//     "servers":  [{"id": 101, "name": "srv1.pjs", "server": "srv1", "kind": "pjs",
//                   "ior": "IOR:...", "alive": true, "disabled": false}],
//     "groups":   [{"id": 7, "name": "west", "members": ["srv1.pjs"], "subgroups": [8]}],
//     "services": [{"id": 501, "name": "InfoStore", "cuid": "AaBbCc"}],
//     "models":   [{"server": "zep.Rows", "rows": 20, "mode": "stale"}],
//     "logon":    {"status": 3}
//   }
//
// A model is what the CMS pushes to the configurable server of that name
// (cmsmodel.h): "rows" is the desired "Rows" parameter of its container,
// "mode" (left out: normal) a test mode of its pushes (PushMode).
//
// "logon" scripts the answer of every logon while it is in the table: a
// status other than granted (with an empty reply), or a zep_abuse with
// "error" as its code and "details" as its detail text:
//   "logon": {"error": 10521, "details": "going down, try <127.0.0.1:6401>"}
//
// Every member but "cluster" may be left out ("alive" is then true,
// "disabled" false, lists empty). The file is limited to kMaxTableBytes.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace StandInCms {

struct ServerRecord {
  int32_t id = 0;
  std::u16string name;        // SI_NAME
  std::u16string serverName;  // SI_SERVER_NAME
  std::u16string kind;        // SI_SERVER_KIND
  std::u16string ior;         // SI_SERVER_IOR
  bool alive = true;          // SI_SERVER_IS_ALIVE
  bool disabled = false;      // SI_DISABLED
};

struct GroupRecord {
  int32_t id = 0;
  std::u16string name;
  std::vector<std::u16string> members;  // SI_GROUP_MEMBERS
  std::vector<int32_t> subgroups;       // SI_SUBGROUPS
};

struct ServiceRecord {
  int32_t id = 0;
  std::u16string name;
  std::u16string cuid;  // SI_CUID
};

// How the CMS pushes a model: as it should, or in one of the test modes.
enum class PushMode {
  Normal,
  StaleVersion,  // "stale": each push goes at a version below the last one pushed
  UpdateFirst,   // "update-first": an update (with the model's parts) before the server answered a full message
  PartMissing,   // "part-missing": full messages lack the install
};

struct ModelRecord {
  std::u16string server;
  int32_t rows = 0;
  PushMode mode = PushMode::Normal;
};

// What every logon answers while the table holds it (nothing: the logon's own answer).
struct LogonScript {
  uint32_t status = 0;  // 0: not scripted
  uint16_t error = 0;   // 0: no zep_abuse
  std::u16string details;
};

struct Table {
  std::u16string cluster;
  std::vector<ServerRecord> servers;
  std::vector<GroupRecord> groups;
  std::vector<ServiceRecord> services;
  std::vector<ModelRecord> models;
  std::optional<LogonScript> logon;
};

class TableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TableFile {
 public:
  static constexpr std::uintmax_t kMaxTableBytes = 4 << 20;

  // Reads the file; throws TableError when it cannot.
  explicit TableFile(std::filesystem::path path);

  // The table as the file holds it now. When the file changed but cannot be
  // read, the table read before is kept and `error` tells why.
  Table Current(std::string& error);

 private:
  struct Stamp {
    std::filesystem::file_time_type time;
    std::uintmax_t size = 0;
    bool operator==(const Stamp& o) const { return time == o.time && size == o.size; }
  };

  Stamp StampNow() const;
  Table Read() const;

  const std::filesystem::path path_;
  std::mutex mutex_;
  Stamp stamp_;
  Table table_;
};

}  // namespace StandInCms

#endif
