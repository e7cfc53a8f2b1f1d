/*
 * Turns the JSON file into a Table and keeps the last one that was read, together with the file's
 * time and size. Current compares that stamp with the file's present one and reads again only when
 * they differ, all under one mutex. Failures travel as TableError: the constructor lets it
 * through, while Current turns it into text and goes on with the table it has.
 */
#include "cmstable.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include <dunlib/swcharstring.h>

namespace StandInCms {
namespace {

using nlohmann::json;

std::u16string Wide(const json& value) {
  Dunlib400::SWCharString wide;
  if (!wide.copyFrom(value.get<std::string>())) throw TableError("a text of the table is not UTF-8");
  return std::u16string(wide.view());
}

std::u16string TextMember(const json& object, const char* member) {
  return object.contains(member) ? Wide(object.at(member)) : std::u16string();
}

template <class T>
T Member(const json& object, const char* member, T fallback) {
  // The fallback stands in only for a missing member. One of the wrong type, null included, throws
  // a json::exception, which Read turns into a TableError.
  return object.contains(member) ? object.at(member).get<T>() : fallback;
}

const json& ListMember(const json& object, const char* member) {
  // Static, because the function returns a reference that has to outlive the call.
  static const json kEmpty = json::array();
  if (!object.contains(member)) return kEmpty;
  const json& list = object.at(member);
  if (!list.is_array()) throw TableError(std::string("\"") + member + "\" is not a list");
  return list;
}

PushMode ModeMember(const json& model) {
  const std::string mode = Member<std::string>(model, "mode", "normal");
  if (mode == "normal") return PushMode::Normal;
  if (mode == "stale") return PushMode::StaleVersion;
  if (mode == "update-first") return PushMode::UpdateFirst;
  if (mode == "part-missing") return PushMode::PartMissing;
  throw TableError("unknown push mode \"" + mode + "\"");
}

// Fills a local table, so a throw halfway leaves the caller's table as it was. Members read with
// at() are required.
Table FromJson(const json& document) {
  Table table;
  table.cluster = Wide(document.at("cluster"));
  for (const json& s : ListMember(document, "servers")) {
    ServerRecord server;
    server.id = s.at("id").get<int32_t>();
    server.name = TextMember(s, "name");
    server.serverName = TextMember(s, "server");
    server.kind = TextMember(s, "kind");
    server.ior = TextMember(s, "ior");
    server.alive = Member(s, "alive", true);
    server.disabled = Member(s, "disabled", false);
    table.servers.push_back(std::move(server));
  }
  for (const json& g : ListMember(document, "groups")) {
    GroupRecord group;
    group.id = g.at("id").get<int32_t>();
    group.name = TextMember(g, "name");
    for (const json& member : ListMember(g, "members")) group.members.push_back(Wide(member));
    for (const json& subgroup : ListMember(g, "subgroups")) group.subgroups.push_back(subgroup.get<int32_t>());
    table.groups.push_back(std::move(group));
  }
  for (const json& s : ListMember(document, "services")) {
    ServiceRecord service;
    service.id = s.at("id").get<int32_t>();
    service.name = TextMember(s, "name");
    service.cuid = TextMember(s, "cuid");
    table.services.push_back(std::move(service));
  }
  for (const json& m : ListMember(document, "models"))
    table.models.push_back({TextMember(m, "server"), m.at("rows").get<int32_t>(), ModeMember(m)});
  // Without this member the optional stays empty; an empty object still sets a script, with status
  // 0 and error 0.
  if (document.contains("logon")) {
    const json& logon = document.at("logon");
    table.logon = LogonScript{Member<uint32_t>(logon, "status", 0), Member<uint16_t>(logon, "error", 0),
                              TextMember(logon, "details")};
  }
  return table;
}

}  // namespace

TableFile::TableFile(std::filesystem::path path) : path_(std::move(path)) {
  // The stamp is taken before reading, so a change made during the read differs from it and the
  // next Current reads again.
  stamp_ = StampNow();
  table_ = Read();
}

Table TableFile::Current(std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  error.clear();
  try {
    const Stamp now = StampNow();
    if (!(now == stamp_)) {
      table_ = Read();
      // Set only after Read succeeded. After a failure the old stamp stays, so later calls try
      // again and report the error while the file's stamp differs.
      stamp_ = now;
    }
  } catch (const TableError& e) {
    error = e.what();
  }
  // Returns a copy made under the lock, so a caller's table does not change when another thread
  // reads the file again.
  return table_;
}

TableFile::Stamp TableFile::StampNow() const {
  std::error_code timeFailed, sizeFailed;
  Stamp stamp{std::filesystem::last_write_time(path_, timeFailed), std::filesystem::file_size(path_, sizeFailed)};
  if (timeFailed || sizeFailed) throw TableError(path_.string() + ": " + (timeFailed ? timeFailed : sizeFailed).message());
  return stamp;
}

Table TableFile::Read() const {
  // Checked before parsing, so an oversized file is not loaded; exactly 4194304 bytes still pass.
  if (StampNow().size > kMaxTableBytes) throw TableError(path_.string() + ": larger than the table's limit");
  std::ifstream in(path_, std::ios::binary);
  if (!in) throw TableError(path_.string() + ": cannot be opened");
  try {
    return FromJson(json::parse(in));
  } catch (const json::exception& e) {
    throw TableError(path_.string() + ": " + e.what());
  }
}

}  // namespace StandInCms
