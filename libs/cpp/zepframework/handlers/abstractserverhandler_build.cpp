// AbstractServerHandler: filing a directory's rows, validity and ageing.

#include "zepframework/abstractserverhandler.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <dunlib/jtcthread.h>
#include <dunlib/logger.h>
#include <dunlib/stime.h>
#include <zeplibhelper/remotetimeout.h>

#include "failedprobes.h"
#include "outofmemory.h"
#include "remoteserverobjects.h"
#include "../records/serverbagproperties.h"

namespace Zeplibhelper400 {

using detail::CallOrThrowOutOfMemory;
using detail::TextOf;

void AbstractServerHandler::stampRow(CPropWireObject& row, const SpecPtr& spec, int32_t now) {
  row.SetProperty(detail::kPropServerTimestamp, now);
  row.SetProperty(detail::kPropClusterName, spec->getCluster());
  row.SetProperty(detail::kPropApsName, spec->getCMS());
  row.SetProperty(detail::kPropServer, TextOf(row, detail::kPropName));
}

// Rows of servers that failed before are probed last: a restarted one
// (another IOR) always, first; one still at its failed address only while no
// row of the build is valid, so that a hung server is asked when no other
// server could answer in its place.
void AbstractServerHandler::buildServerInfo(const SpecPtr& spec, const String& /*userUri*/,
                                            IDirectory::Ptr& directory) {
  if (!directory) return;
  IDirectory::Rows rows;
  directory->find(spec, TEMP_URI, m_queryIds, 0, rows);
  const int32_t now = Dunlib400::STime::GetCurrentTime().GetTotalMilliseconds();
  std::vector<std::pair<CPropWireObject::Ptr, bool>> failedBefore;  // the row, whether its IOR is new
  bool anyValid = false;
  const auto file = [&](const CPropWireObject::Ptr& row, int32_t validity) {
    anyValid = anyValid || validity == VALID;
    row->SetProperty(detail::kPropServerValid, validity);
    SpecPtr rowSpec = CallOrThrowOutOfMemory([&] {
      return SpecPtr(new ServerSpec(TextOf(*row, detail::kPropServer), TextOf(*row, detail::kPropServerKind),
                                    spec->getCMS(), spec->getCluster()));
    });
    clearServerInfo(rowSpec);
    addServer(row);
  };
  for (const CPropWireObject::Ptr& row : rows) {
    // A row without a name would clear every server of the kind.
    if (!row || TextOf(*row, detail::kPropName).isEmpty()) continue;
    stampRow(*row, spec, now);
    const bool alive = detail::IsReportedAlive(*row);
    const bool disabled = detail::BoolOf(*row, detail::kPropDisabled, true);
    bool newAddress = false;
    const int32_t validity = alive && !disabled ? knownAliveness(row, newAddress) : INVALID;
    if (validity == PROBE_NEEDED)
      CallOrThrowOutOfMemory([&] { failedBefore.emplace_back(row, newAddress); });
    else
      file(row, validity);
  }
  std::stable_partition(failedBefore.begin(), failedBefore.end(), [](const auto& row) { return row.second; });
  for (const auto& [row, newAddress] : failedBefore)
    file(row, newAddress || !anyValid ? probeServer(row) : INVALID_FAILED);
}

void AbstractServerHandler::buildClusterInfo(const SpecPtr& spec, const String& userUri, IDirectory::Ptr& directory) {
  buildServerInfo(getClusterSpec(spec), userUri, directory);
}

int32_t AbstractServerHandler::checkServerAliveness(const BagPtr& server) {
  bool newAddress = false;
  const int32_t known = knownAliveness(server, newAddress);
  return known == PROBE_NEEDED ? probeServer(server) : known;
}

// A server's failure is its own, whichever CMS filed the failed bag: a
// session that moved to another CMS does not take the server back for sound.
int32_t AbstractServerHandler::knownAliveness(const BagPtr& server, bool& newAddress) {
  Dunlib400::JTCAdoptCurrentThread adopt;
  SpecPtr spec = CallOrThrowOutOfMemory([&] {
    return SpecPtr(new ServerSpec(TextOf(*server, detail::kPropServer), TextOf(*server, detail::kPropServerKind),
                                  String(), TextOf(*server, detail::kPropClusterName)));
  });
  BagSet cached;
  queryServer(spec, false, cached);
  filterServers(cached, INVALID_FAILED);
  if (cached.empty()) return VALID;
  const String ior = TextOf(*server, detail::kPropServerIor);
  if (ior.isEmpty() || detail::FailedProbesScope::contains(ior)) return INVALID_FAILED;
  newAddress = std::none_of(cached.begin(), cached.end(),
                            [&](const BagPtr& failed) { return TextOf(*failed, detail::kPropServerIor) == ior; });
  return PROBE_NEEDED;
}

// The probe, bounded by P, runs outside the manager's lock where the caller
// may give it back; only its result is filed under the lock.
int32_t AbstractServerHandler::probeServer(const BagPtr& server) {
  Dunlib400::JTCAdoptCurrentThread adopt;
  const String ior = TextOf(*server, detail::kPropServerIor);
  try {
    bool answered = false;
    detail::OutsideManagerLock([&] {
      detail::RunProbe(std::min(callTimeout(), detail::ProbeTimeout()), [&](uint32_t timeoutMs) {
        CORBA::Object_var object = detail::BoundedObject(ior, timeoutMs);
        answered = !object->_non_existent();
      });
    });
    if (answered) return VALID;
  } catch (const CORBA::SystemException& e) {
    STRACE(1, u"buildServerInfo(): server probably has crashed, cms=%1, name=%2, reason:%3",
           TextOf(*server, detail::kPropApsName), TextOf(*server, detail::kPropServer), detail::ReasonOf(e));
  }
  detail::FailedProbesScope::add(ior);
  return INVALID_FAILED;
}

void AbstractServerHandler::clearServerInfo(const SpecPtr& spec) {
  BagSet found;
  if (getServerPropertyBag(spec, found)) CallOrThrowOutOfMemory([&] { m_servers->removeAll(found); });
}

// A failed bag's stamp is the time it failed; the re-validation under way
// does not probe it again.
void AbstractServerHandler::invalidateServer(const SpecPtr& spec) {
  BagSet found;
  getServerPropertyBag(spec, found);
  markFailed(found);
}

void AbstractServerHandler::markFailed(const BagSet& servers) {
  const int32_t now = Dunlib400::STime::GetCurrentTime().GetTotalMilliseconds();
  for (const BagPtr& server : servers) {
    server->SetProperty(detail::kPropServerValid, INVALID_FAILED);
    server->SetProperty(detail::kPropServerTimestamp, now);
    detail::FailedProbesScope::add(TextOf(*server, detail::kPropServerIor));
  }
}

// Stamps are compared by their unsigned difference, so entries filed before
// the tick wraps age like any other.
void AbstractServerHandler::manageCache() {
  BagSet servers;
  CallOrThrowOutOfMemory([&] { m_servers->bags(servers); });
  const auto now = static_cast<uint32_t>(Dunlib400::STime::GetCurrentTime().GetTotalMilliseconds());
  for (const BagPtr& server : servers) {
    if (!server->isLongProp(detail::kPropServerValid) || detail::LongOf(*server, detail::kPropServerValid, -1) != VALID)
      continue;
    const auto stamp = static_cast<uint32_t>(detail::LongOf(*server, detail::kPropServerTimestamp, 0));
    if (now - stamp > CACHE_AGE_IN_MILLISECONDS) server->SetProperty(detail::kPropServerValid, INVALID);
  }
}

void AbstractServerHandler::setTimeoutPolicy(unsigned int milliseconds, CORBA::Object_var& object) {
  if (CORBA::is_nil(object) || milliseconds == 0) return;
  CORBA::ORB_var orb = detail::ManagerOrb();
  object = SetTimeoutOnRemoteObject(object, orb, milliseconds);
}

}  // namespace Zeplibhelper400
