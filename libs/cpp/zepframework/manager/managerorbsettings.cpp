/*
 * Turns the registry's text values into two property maps, replacing unusable values instead of
 * failing. The small readers return a usable number or flag and log a warning when they replace a
 * given value; an empty value takes its default silently, and so does an unusable ProbeTimeout.
 * ReadManagerOrbSettings must read the call time-out before the probe time-out, because the first
 * caps the second. It works the pool out itself, since the two pool properties can differ for the
 * same text.
 */
#include "managerorbsettings.h"

#include <cstdint>
#include <string>

#include <dunlib/logger.h>
#include <dunlib/stringconv.h>
#include <orb/obpropertynames.h>

#include "frameworkmessages.h"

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

// One warning for a value that was replaced or passed on unparsed.
void WarnReplaced(const char16_t* name, const SWCharString& value, const char16_t* used) {
  Dunlib400::SLogVisible(1, detail::kEventCategorySettings, detail::kEventKVRValueReplaced, SWCharString(name), value,
                         SWCharString(used));
}

// Only "false" in any case switches a flag off. Empty text counts as true without a warning, while
// a value such as "0" counts as true with one.
const char* Flag(const char16_t* name, const SWCharString& value) {
  if (Dunlib400::CompareNoCase(value.view(), u"false") == 0) return "false";
  if (!value.empty() && Dunlib400::CompareNoCase(value.view(), u"true") != 0)
    WarnReplaced(name, value, u"it is neither true nor false and counts as true");
  return "true";
}

void SetAcceptor(OBPropertyMap& properties, const char* property, const char16_t* name, const SWCharString& value) {
  // Flag would turn empty text into "true", so emptiness is tested first and leaves the property
  // unset.
  if (!value.empty()) properties[property] = Flag(name, value);
}

uint32_t ReadTimeout(const SWCharString& value) {
  constexpr const char16_t* kName = u"ConnectionTimeout";
  uint32_t timeout = 0;
  if (value.empty()) return kDefaultTimeoutMs;
  if (!SWCharStringConv::FromString(value.view(), timeout)) {
    WarnReplaced(kName, value, u"it is not a number of milliseconds and 600000 is used");
    return kDefaultTimeoutMs;
  }
  // Zero is let through because it means no time-out. 29999 becomes 600000, while 30000 is kept.
  if (timeout > 0 && timeout < kMinTimeoutMs) {
    WarnReplaced(kName, value, u"a time-out below 30000 ms becomes 600000");
    return kDefaultTimeoutMs;
  }
  return timeout;
}

uint32_t ReadProbeTimeout(const SWCharString& value, uint32_t callTimeout) {
  uint32_t probe = 0;
  if (!SWCharStringConv::FromString(value.view(), probe) || probe == 0)
    probe = ManagerOrbSettings::DEFAULT_PROBE_TIMEOUT_MS;
  // With a call time-out of 30000 a probe of 45000 is cut to 30000; with a call time-out of 0 it
  // stays 45000.
  return callTimeout > 0 && probe > callTimeout ? callTimeout : probe;
}

int32_t ReadThreadPool(const SWCharString& value) {
  constexpr const char16_t* kName = u"ThreadPoolSize";
  int32_t threads = 0;
  if (value.empty()) return 0;
  if (!SWCharStringConv::FromString(value.view(), threads)) {
    WarnReplaced(kName, value, u"it is not a number and the BOA uses a thread per request");
    return 0;
  }
  // Zero has to leave before the range check, which would turn it into 32. There, 11 and 151
  // become 32, while 12 and 150 are kept.
  if (threads == 0) return 0;
  if (threads < kMinThreads || threads > kMaxThreads) {
    WarnReplaced(kName, value, u"a pool below 12 or above 150 threads becomes 32");
    return kOutOfRangeThreads;
  }
  return threads;
}

}  // namespace

ManagerOrbSettings ReadManagerOrbSettings(const Dunlib400::Registry& kvr) {
  ManagerOrbSettings settings;
  OBPropertyMap& connection = settings.connection;
  connection[N::kBoaNumeric] = Flag(u"NumericIP", kvr.ReadValue(u"NumericIP"));
  SetAcceptor(connection, N::kIiopAcceptor, u"IPv4Server", kvr.ReadValue(u"IPv4Server"));
  SetAcceptor(connection, N::kIiopAcceptor6, u"IPv6Server", kvr.ReadValue(u"IPv6Server"));

  const SWCharString poolText = kvr.ReadValue(u"ConnectionPool");
  uint32_t pool = 0;
  const bool poolIsNumber = SWCharStringConv::FromString(poolText.view(), pool);
  // "200" gives 5 in both pool properties. "abc" and "0" take the other branch: the connection
  // property keeps the text, and only the policy becomes 5.
  if (poolText.empty() || (poolIsNumber && pool > kMaxPool)) {
    if (!poolText.empty()) WarnReplaced(u"ConnectionPool", poolText, u"a pool above 100 connections becomes 5");
    connection[N::kConnectionPool] = std::to_string(kDefaultPool);
  } else {
    if (!poolIsNumber)
      WarnReplaced(u"ConnectionPool", poolText, u"it is not a number: the ORB gets it unparsed and the pool policy 5");
    else if (pool == 0)
      WarnReplaced(u"ConnectionPool", poolText, u"with no connection a call would wait for ever: the pool policy is 5");
    connection[N::kConnectionPool] = Narrow(poolText);
  }
  // omniORB waits for a free connection without end when it may open none.
  if (!poolIsNumber || pool == 0 || pool > kMaxPool) pool = kDefaultPool;

  OBPropertyMap& policies = settings.policies;
  const uint32_t timeout = ReadTimeout(kvr.ReadValue(u"ConnectionTimeout"));
  if (timeout > 0) {
    // Dividing first drops part seconds: 30999 ms gives 30 * 2 = 60 seconds, and the default
    // 600000 gives 1200. ReadTimeout returns either 0 or at least 30000, so the result here is
    // never 0.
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
  // The pool size is set only together with the pool model; 0 from ReadThreadPool selects a thread
  // per request.
  if (threads > 0) {
    policies[N::kBoaConcModel] = "thread_pool";
    policies[N::kBoaThreadPool] = std::to_string(threads);
  } else {
    policies[N::kBoaConcModel] = "thread_per_request";
  }
  return settings;
}

}  // namespace Zeplibhelper400
