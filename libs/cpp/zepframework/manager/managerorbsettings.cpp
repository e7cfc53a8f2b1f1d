#include "managerorbsettings.h"

#include <cstdint>
#include <string>

#include <dunlib/stringconv.h>
#include <orb/obpropertynames.h>

namespace Zeplibhelper400 {

namespace {

namespace N = OBPropertyNames;
using Dunlib400::SWCharString;
using Dunlib400::SWCharStringConv;

constexpr uint32_t kDefaultPool = 5;
constexpr uint32_t kMaxPool = 100;
constexpr uint32_t kDefaultTimeoutMs = 600000;
constexpr uint32_t kMinTimeoutMs = 30000;
constexpr int32_t kMinThreads = 12;
constexpr int32_t kMaxThreads = 150;
constexpr int32_t kOutOfRangeThreads = 32;

std::string Narrow(const SWCharString& wide) {
  std::string narrow;
  return wide.copyTo(narrow) ? narrow : std::string("?");
}

const char* Flag(const SWCharString& value) {
  return Dunlib400::CompareNoCase(value.view(), u"false") == 0 ? "false" : "true";
}

void SetAcceptor(OBPropertyMap& properties, const char* name, const SWCharString& value) {
  if (!value.empty()) properties[name] = Flag(value);
}

uint32_t ReadTimeout(const SWCharString& value) {
  uint32_t timeout = 0;
  if (!SWCharStringConv::FromString(value.view(), timeout)) return kDefaultTimeoutMs;
  return timeout > 0 && timeout < kMinTimeoutMs ? kDefaultTimeoutMs : timeout;
}

uint32_t ReadProbeTimeout(const SWCharString& value, uint32_t callTimeout) {
  uint32_t probe = 0;
  if (!SWCharStringConv::FromString(value.view(), probe) || probe == 0)
    probe = ManagerOrbSettings::DEFAULT_PROBE_TIMEOUT_MS;
  return callTimeout > 0 && probe > callTimeout ? callTimeout : probe;
}

int32_t ReadThreadPool(const SWCharString& value) {
  int32_t threads = 0;
  if (!SWCharStringConv::FromString(value.view(), threads) || threads == 0) return 0;
  return threads < kMinThreads || threads > kMaxThreads ? kOutOfRangeThreads : threads;
}

}  // namespace

ManagerOrbSettings ReadManagerOrbSettings(const Dunlib400::Registry& kvr) {
  ManagerOrbSettings settings;
  OBPropertyMap& connection = settings.connection;
  connection[N::kBoaNumeric] = Flag(kvr.ReadValue(u"NumericIP"));
  SetAcceptor(connection, N::kIiopAcceptor, kvr.ReadValue(u"IPv4Server"));
  SetAcceptor(connection, N::kIiopAcceptor6, kvr.ReadValue(u"IPv6Server"));

  const SWCharString poolText = kvr.ReadValue(u"ConnectionPool");
  uint32_t pool = 0;
  const bool poolIsNumber = SWCharStringConv::FromString(poolText.view(), pool);
  if (poolText.empty() || (poolIsNumber && pool > kMaxPool)) {
    connection[N::kConnectionPool] = std::to_string(kDefaultPool);
  } else {
    connection[N::kConnectionPool] = Narrow(poolText);
  }
  // omniORB waits for a free connection without end when it may open none.
  if (!poolIsNumber || pool == 0 || pool > kMaxPool) pool = kDefaultPool;

  OBPropertyMap& policies = settings.policies;
  const uint32_t timeout = ReadTimeout(kvr.ReadValue(u"ConnectionTimeout"));
  if (timeout > 0) {
    const std::string idle = std::to_string(timeout / 1000 * 2);
    policies[N::kServerTimeout] = idle;
    policies[N::kClientTimeout] = idle;
    policies[N::kTimeoutPolicy] = std::to_string(timeout);
  }
  settings.probeTimeoutMs = ReadProbeTimeout(kvr.ReadValue(u"ProbeTimeout"), timeout);
  // omniORB gives a call that opens a connection the connect time-out in
  // place of a shorter call time-out; bounded by P, a probe's connect never
  // outlasts the probe.
  policies[N::kConnectTimeoutPolicy] = std::to_string(settings.probeTimeoutMs);
  policies[N::kConnectionPoolPolicy] = std::to_string(pool);
  const int32_t threads = ReadThreadPool(kvr.ReadValue(u"ThreadPoolSize"));
  if (threads > 0) {
    policies[N::kBoaConcModel] = "thread_pool";
    policies[N::kBoaThreadPool] = std::to_string(threads);
  } else {
    policies[N::kBoaConcModel] = "thread_per_request";
  }
  return settings;
}

}  // namespace Zeplibhelper400
