// ManagedSessions::pulse: the interval work of the client side.

#include <map>
#include <set>
#include <vector>

#include <dunlib/logger.h>
#include <dunlib/stime.h>
#include <dunlib/szepstring.h>

#include "managedsessions.h"
#include "../lock/mrwlockhelper.h"
#include "outofmemory.h"
#include "../manager/servicemgr.h"

namespace Zeplibhelper400 {

using Dunlib400::SWCharString;

namespace {

constexpr const char* kSource = "ManagedSessions";
// The URI of server-to-server sessions, which have no session to keep alive.
constexpr const char16_t* kServerToServerUri = u"yorv:iiop://;S2SDSCVRY=true";

using Lock = MRWLockHelper<ManagedSessions>;

// True for the one caller that finds the pass due and moves its stamp to now.
bool TakeDuePass(std::atomic<int32_t>& stamp, int32_t now, int32_t interval) {
  int32_t last = stamp.load(std::memory_order_relaxed);
  while (static_cast<uint32_t>(now) - static_cast<uint32_t>(last) > static_cast<uint32_t>(interval))
    if (stamp.compare_exchange_weak(last, now, std::memory_order_relaxed)) return true;
  return false;
}

constexpr uint32_t kPingDue = 1;
constexpr uint32_t kCacheDue = 2;
constexpr uint32_t kServerPingDue = 4;

}  // namespace

void ManagedSessions::pulse() { runPasses(takeDuePasses()); }

uint32_t ManagedSessions::takeDuePasses() {
  const int32_t now = Dunlib400::STime::GetCoarseTime().GetTotalMilliseconds();
  uint32_t due = 0;
  if (TakeDuePass(m_cacheStamp, now, CACHEMGR_INTERVAL)) due |= kCacheDue;
  if (TakeDuePass(m_pingStamp, now, PING_INTERVAL)) due |= kPingDue;
  if (TakeDuePass(m_serverPingStamp, now, PINGSERVERS_INTERVAL)) due |= kServerPingDue;
  return due;
}

void ManagedSessions::runPasses(uint32_t due) {
  if (due & kPingDue) pingSessions();
  if (due & kCacheDue) m_serviceMgr->manageCache();
  if (due & kServerPingDue) m_serviceMgr->pingServers();
}

void ManagedSessions::pingSessions() {
  // CMS name to the ids of its live sessions, collected under the lock and
  // sent after it, so that a slow CMS holds up no failover.
  std::map<String, std::vector<String>> idsByCMS;
  detail::CallOrThrowOutOfMemory([&] {
    Lock read(this, Lock::READ);
    STRACE_SOURCE(kSource, 0, u"pinging ...");
    std::set<const ManagedSession*> seen;
    for (const auto& entry : m_sessions) {
      const ManagedSession& session = *entry.second;
      if (!session.isAlive() || !seen.insert(&session).second) continue;
      std::vector<String>& ids = idsByCMS[session.getCMS()];
      const String uri = session.getURI();
      if (uri.empty() || uri == kServerToServerUri) continue;
      const String::size_type equals = uri.rfind(u'=');
      ids.push_back(equals == String::npos ? uri : uri.substr(equals + 1));
    }
  });
  for (const auto& [cms, ids] : idsByCMS) {
    SeqSessionIds sequence(static_cast<CORBA::ULong>(ids.size()));
    sequence.length(static_cast<CORBA::ULong>(ids.size()));
    for (CORBA::ULong i = 0; i < ids.size(); ++i) sequence[i] = Dunlib400::SZEPString(ids[i]).wchar();
    m_serviceMgr->ping(cms, sequence);
  }
  STRACE_SOURCE(kSource, 0, u"ping done");
}

}  // namespace Zeplibhelper400
