#ifndef TESTS_ZEPFRAMEWORK_SERVERCONTROLLERTEST_H
#define TESTS_ZEPFRAMEWORK_SERVERCONTROLLERTEST_H

// Helpers of the server-controller tests: a directory that answers rows from
// a table by kind (central servers for "aps"), counts its calls, can wait
// before it answers and can fail; central-server records as the CMS handler
// files them; specs.

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <zepframework/abstractserverhandler.h>
#include <zepframework/idirectory.h>
#include <zeplibhelper/zepframeworkexception.h>
#include <support/widetext.h>

#include "../handlers/serverhandlertest.h"

namespace servercontrollertest {

using Zeplibhelper400::AbstractServerHandler;
using Zeplibhelper400::CPropWireObject;
using Zeplibhelper400::IDirectory;
using Zeplibhelper400::QBSet;
using Zeplibhelper400::ServerSpec;
using Zeplibhelper400::ZEPFrameworkException;

constexpr int32_t SI_SERVER_NAME = 239;
constexpr int32_t SI_SERVER_IOR = 236;

struct TableRow {
  TableRow(std::string k, std::string n, std::string c = "", std::string i = "", std::optional<int> g = std::nullopt)
      : kind(std::move(k)), name(std::move(n)), cluster(std::move(c)), ior(std::move(i)), group(g) {}
  std::string kind;
  std::string name;     // SI_NAME of a server, SI_SERVER_NAME ("host:port") of a central server
  std::string cluster;  // central servers only
  std::string ior;
  std::optional<int> group;
  int alive = 1;
};

// Rows are set before the directory is shared; find may run on many threads.
class TableDirectory : public IDirectory {
 public:
  using Ptr = Dunlib400::CSmartRefCountPtr<TableDirectory>;

  std::vector<TableRow> rows;
  std::chrono::milliseconds delay{0};
  std::function<bool(const ServerSpec&)> failWhen;  // throws code 2 when true
  std::atomic<int> calls{0};

  void find(const ServerSpec::Ptr& spec, const Dunlib400::SWCharString&, const Dunlib400::SWCharString&, int,
            Rows& out) override {
    ++calls;
    if (delay.count() > 0) std::this_thread::sleep_for(delay);
    if (failWhen && failWhen(*spec))
      throw ZEPFrameworkException(ZEPFrameworkException::NOT_FOUND, u"directory down", 61303, spec->getCMS().c_str());
    const std::string kind = ZepTest::Narrow(spec->getKind());
    for (const TableRow& row : rows) {
      if (row.kind != kind) continue;
      CPropWireObject::Ptr bag = serverbags::NewBag();
      if (kind == "aps") {
        bag->SetProperty(SI_SERVER_NAME, ZepTest::Wide(row.name));
        bag->SetProperty(serverbags::SI_CLUSTER_NAME, ZepTest::Wide(row.cluster));
        bag->SetProperty(serverbags::SI_SERVER_IS_ALIVE, static_cast<int32_t>(row.alive));
        if (!row.ior.empty()) bag->SetProperty(SI_SERVER_IOR, ZepTest::Wide(row.ior));
      } else {
        serverhandlertest::RowSpec spec{row.name, row.kind, row.alive, false, row.ior};
        spec.group = row.group;
        bag = serverhandlertest::Row(spec);
      }
      out.push_back(bag);
    }
  }
};

// A central server as addCMSServers takes it: filed under cms, of cluster.
inline QBSet::BagPtr CMSRecord(const std::string& cms, const std::string& cluster, const std::string& pingIor = "") {
  QBSet::BagPtr bag = serverbags::NewBag();
  bag->SetProperty(serverhandlertest::SI_APS_NAME, ZepTest::Wide(cms));
  bag->SetProperty(serverhandlertest::SI_SERVER, ZepTest::Wide(cms));
  bag->SetProperty(serverbags::SI_CLUSTER_NAME, ZepTest::Wide(cluster));
  bag->SetProperty(AbstractServerHandler::SERVER_VALID, AbstractServerHandler::VALID);
  if (!pingIor.empty()) bag->SetProperty(serverhandlertest::SI_VALUE, ZepTest::Wide(pingIor));
  return bag;
}

inline ServerSpec::Ptr Spec(const std::string& name, const std::string& kind, const std::string& cms,
                            const std::string& cluster) {
  return ServerSpec::Ptr(
      new ServerSpec(ZepTest::Wide(name), ZepTest::Wide(kind), ZepTest::Wide(cms), ZepTest::Wide(cluster)));
}

}  // namespace servercontrollertest

#endif
