#ifndef TESTS_ZEPFRAMEWORK_SERVERHANDLERPEERS_H
#define TESTS_ZEPFRAMEWORK_SERVERHANDLERPEERS_H

// The handler tests that call real servers: handlers whose calls time out
// after kShortTimeoutMs, so a hung server costs a test little, and a
// service manager whose getServiceInfo answers a table of the test's.

#include <cstdint>
#include <map>
#include <set>
#include <string>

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

// Answers the service ids of each server name from its table.
class SessionsServiceMgr : public ZepTest::TestServiceMgr {
 public:
  using TestServiceMgr::TestServiceMgr;

  void hold(const std::string& server, std::set<std::string> ids) {
    NameSet& set = m_sets[server];
    for (const std::string& id : ids) set.insert(ZepTest::Wide(id));
    m_info[ZepTest::Wide(server)] = &set;
  }
  const ServiceInfo* getServiceInfo() override { return &m_info; }

 private:
  std::map<std::string, NameSet> m_sets;
  ServiceInfo m_info;
};

}  // namespace serverhandlertest

#endif
