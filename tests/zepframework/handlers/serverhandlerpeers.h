#ifndef TESTS_ZEPFRAMEWORK_SERVERHANDLERPEERS_H
#define TESTS_ZEPFRAMEWORK_SERVERHANDLERPEERS_H

// The handler tests that call demo servers in processes of their own:
// handlers whose calls time out after kShortTimeoutMs, so a hung server
// costs a test little, a service manager whose getServiceInfo answers a
// table of the test's, and filing rows through a directory of the test's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <dunlib/refcount.h>
#include <zepframework/abstractnewserverhandler.h>

#include "serverhandlertest.h"
#include "support/demoserver.h"
#include "support/orbfixture.h"
#include "support/testservicemgr.h"
#include "support/widetext.h"

namespace serverhandlertest {

constexpr uint32_t kShortTimeoutMs = 1500;

template <class Handler>
class ShortCalls : public Handler {
 public:
  using Handler::Handler;

 protected:
  uint32_t callTimeout() const override { return kShortTimeoutMs; }
};

// Adds the service ids of each server name from its table.
class SessionsServiceMgr : public ZepTest::TestServiceMgr {
 public:
  using TestServiceMgr::TestServiceMgr;

  void hold(const std::string& server, std::set<std::string> ids) {
    NameSet& set = m_sets[ZepTest::Wide(server)];
    for (const std::string& id : ids) set.insert(ZepTest::Wide(id));
  }
  void getServiceInfo(const ServiceInfo* info) override {
    for (const auto& [server, ids] : *info) {
      const auto held = m_sets.find(server);
      if (held != m_sets.end() && ids) ids->insert(held->second.begin(), held->second.end());
    }
  }

 private:
  std::map<Dunlib400::SWCharString, NameSet> m_sets;
};

inline ServerSpec::Ptr PeerSpec(const std::string& name, const std::string& kind, const std::string& service = "") {
  ServerSpec::Ptr spec(new ServerSpec(ZepTest::Wide(name), ZepTest::Wide(kind), u"cms1", u"@c1"));
  spec->setServiceName(ZepTest::Wide(service));
  return spec;
}

// Files the rows through handler and answers the validity of each server.
inline std::map<std::string, int> Build(AbstractServerHandler& handler, const std::vector<RowSpec>& rows,
                                        const std::string& kind = "pjs") {
  FakeDirectory::Ptr directory(new FakeDirectory());
  directory->rows = rows;
  IDirectory::Ptr asDirectory = directory;
  handler.buildServerInfo(PeerSpec("", kind), u"", asDirectory);
  QBSet::BagSet all;
  handler.getServers()->bags(all);
  std::map<std::string, int> validity;
  for (const QBSet::BagPtr& bag : all) validity[Text(*bag, SI_SERVER)] = Validity(*bag);
  return validity;
}

// The services filed for a server, sorted.
inline std::vector<std::string> Services(Zeplibhelper400::AbstractNewServerHandler& handler,
                                         const std::string& server) {
  QBSet::BagSet all;
  handler.getServices()->bags(all);
  std::vector<std::string> names;
  for (const QBSet::BagPtr& bag : all)
    if (Text(*bag, SI_SERVER) == server) names.push_back(Text(*bag, SI_SERVICE));
  std::sort(names.begin(), names.end());
  return names;
}

// A bag as a failed call left it, at the address of ior.
inline QBSet::BagPtr Failed(const std::string& name, const std::string& ior = "") {
  QBSet::BagPtr bag = Row(RowSpec(name, "pjs", 1, false, ior));
  bag->SetProperty(SI_SERVER, ZepTest::Wide(name));
  bag->SetProperty(SI_APS_NAME, Dunlib400::SWCharString(u"cms1"));
  bag->SetProperty(serverbags::SI_CLUSTER_NAME, Dunlib400::SWCharString(u"@c1"));
  bag->SetProperty(AbstractServerHandler::SERVER_VALID, static_cast<int32_t>(AbstractServerHandler::INVALID_FAILED));
  return bag;
}

// Each test installs a service manager over the test ORB.
class PeerHandlerTest : public ::testing::Test {
 protected:
  Dunlib400::CSmartRefCountPtr<SessionsServiceMgr> manager =
      Dunlib400::MakeRefCounted<SessionsServiceMgr>(ZepTest::TestOrb());
  ZepTest::ScopedServiceMgr installed{manager};
};

}  // namespace serverhandlertest

#endif
