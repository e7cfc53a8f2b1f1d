#ifndef ZEPTEST_STANDINCLUSTER_H
#define ZEPTEST_STANDINCLUSTER_H

// A cluster of real processes for the tests that fail over: one or more
// stand-in CMSs that know the user of a StandInLogon and share its token
// key, and demo servers of one kind, each filed in every stand-in's table
// (and every stand-in filed in the others' as a CMS of the cluster). A server
// killed by its PID can be started again under its name at a new address,
// and the tables are written again with its new record.
//
//   ZepTest::StandInCluster cluster({"demo.First", "demo.Second"});
//   ASSERT_EQ("", cluster.error());
//   ... log on to cluster.cms(0).name() with cluster.logon().Credentials() ...
//   cluster.server(0).Kill();
//   cluster.RestartServer(0);   // back, and in the tables again
//   cluster.RestartCms(0);      // a new stand-in in the first one's place

#include <memory>
#include <string>
#include <vector>

#include "demoserver.h"
#include "standincms.h"
#include "standinlogon.h"

namespace ZepTest {

class StandInCluster {
 public:
  static constexpr const char* kCluster = "democluster";
  static constexpr const char* kKind = "APSClassFactory";

  explicit StandInCluster(std::vector<std::string> serverNames, int cmsCount = 1) : names_(std::move(serverNames)) {
    for (const std::string& name : names_) {
      servers_.push_back(std::make_unique<DemoServer>(std::vector<std::string>{"--name", name, "--kind", kKind}));
      if (!servers_.back()->error().empty()) error_ = servers_.back()->error();
    }
    for (int i = 0; i < cmsCount && error_.empty(); ++i) {
      cmss_.push_back(std::make_unique<StandInCms>(Table(), logon_.Options()));
      error_ = cmss_.back()->error();
    }
    if (error_.empty()) WriteTables();
  }

  const std::string& error() const { return error_; }
  const StandInLogon& logon() const { return logon_; }
  StandInCms& cms(size_t i) { return *cmss_.at(i); }
  DemoServer& server(size_t i) { return *servers_.at(i); }
  const std::string& serverName(size_t i) const { return names_.at(i); }

  // Kills the server by its PID (when it still runs), starts it again under
  // its name and writes its new record into every table; false when it did not start.
  bool RestartServer(size_t i) {
    servers_.at(i)->Kill();
    servers_.at(i) = std::make_unique<DemoServer>(std::vector<std::string>{"--name", names_.at(i), "--kind", kKind});
    if (!servers_.at(i)->error().empty()) return false;
    WriteTables();
    return true;
  }

  // Kills stand-in i by its PID (when it still runs) and starts a new one in
  // its place, at a new address; every table is written again. False when
  // it did not start.
  bool RestartCms(size_t i) {
    cmss_.at(i)->Kill();
    cmss_.at(i) = std::make_unique<StandInCms>(Table(), logon_.Options());
    if (!cmss_.at(i)->error().empty()) return false;
    WriteTables();
    return true;
  }

  // Every stand-in's table: the servers, and the other stand-ins as CMSs.
  void WriteTables() {
    for (size_t i = 0; i < cmss_.size(); ++i) cmss_[i]->WriteTable(Table(i));
  }

 private:
  static std::string Row(int id, const std::string& name, const std::string& server, const std::string& kind,
                         const std::string& ior) {
    return R"({"id": )" + std::to_string(id) + R"(, "name": ")" + name + R"(", "server": ")" + server +
           R"(", "kind": ")" + kind + R"(", "ior": ")" + ior + R"("})";
  }

  // The table of stand-in `self` (none yet: the servers alone).
  std::string Table(size_t self = SIZE_MAX) const {
    std::string rows;
    for (size_t i = 0; i < servers_.size(); ++i)
      rows += (rows.empty() ? "" : ", ") +
              Row(201 + static_cast<int>(i), names_[i], servers_[i]->discovery(), kKind, servers_[i]->factoryIor());
    for (size_t i = 0; i < cmss_.size(); ++i)
      if (i != self)
        rows += ", " + Row(11 + static_cast<int>(i), cmss_[i]->name(), cmss_[i]->name(), "aps", cmss_[i]->factoryIor());
    return std::string(R"({"cluster": ")") + kCluster + R"(", "servers": [)" + rows + "]}";
  }

  StandInLogon logon_;
  std::vector<std::string> names_;
  std::vector<std::unique_ptr<DemoServer>> servers_;
  std::vector<std::unique_ptr<StandInCms>> cmss_;
  std::string error_;
};

}  // namespace ZepTest

#endif
