/*
 * Identifies a service or a session by nine values, as a key that can be ordered. Keys are built
 * from a managed service, a server spec or a session, with the values that do not apply left empty
 * or 0, and compare gives the ordering on which both operators rest. Text is compared without
 * regard to case, so ABC and abc make the same key.
 */
#include "zepframework/servicekey.h"

#include <utility>

#include <zepframework/managedservice.h>
#include <zepframework/serverspec.h>

#include "../sessions/managedsession.h"

namespace Zeplibhelper400 {

namespace {

// Compared rather than subtracted, since a - b can overflow, for example with INT32_MIN and 1.
int CompareNumbers(int32_t a, int32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

ServiceKey::ServiceKey(const String& serviceId, const String& serviceName, const String& serverName,
                       const String& cms, const String& userUri, int32_t group, int32_t groupMode,
                       const String& kind, const String& criteria)
    : m_serviceName(serviceName),
      m_serverName(serverName),
      m_cms(cms),
      m_userUri(userUri),
      m_serviceId(serviceId),
      m_group(group),
      m_groupMode(groupMode),
      m_kind(kind),
      m_criteria(criteria) {}

// The spec's CMS is not taken over, so specs that differ only there give equal keys.
ServiceKey::ServiceKey(const String& serviceId, const String& serviceName, const ServerSpec& spec)
    : ServiceKey(serviceId, serviceName, spec.getName(), String(), String(), spec.getGroup(), spec.getGroupMode(),
                 spec.getKind(), spec.getCriteria()) {}

// The service must have a server spec, as the result of getSvr() is dereferenced.
ServiceKey::ServiceKey(const ManagedService& service) : ServiceKey(service.getID(), service.getSvc(), *service.getSvr()) {}

ServiceKey::ServiceKey(const ManagedSession& session)
    : ServiceKey(String(), String(), String(), session.getCMS(), session.getURI(), 0, 0, String(), String()) {}

int ServiceKey::compare(const ServiceKey& other) const {
  // The first difference decides, so the order of these pairs is the sort order. Pointers avoid
  // copying the strings.
  const std::pair<const String*, const String*> leading[] = {{&m_serviceId, &other.m_serviceId},
                                                             {&m_serviceName, &other.m_serviceName},
                                                             {&m_serverName, &other.m_serverName},
                                                             {&m_cms, &other.m_cms},
                                                             {&m_userUri, &other.m_userUri}};
  for (const auto& [mine, theirs] : leading)
    if (int c = mine->compareNoCase(*theirs)) return c;
  if (int c = CompareNumbers(m_group, other.m_group)) return c;
  if (int c = CompareNumbers(m_groupMode, other.m_groupMode)) return c;
  if (int c = m_kind.compareNoCase(other.m_kind)) return c;
  return m_criteria.compareNoCase(other.m_criteria);
}

// The key with the greater compare result sorts first, so ordered containers run in descending
// order. This is still a strict ordering and agrees with ==.
bool ServiceKey::operator<(const ServiceKey& other) const { return compare(other) > 0; }

bool ServiceKey::operator==(const ServiceKey& other) const { return compare(other) == 0; }

}  // namespace Zeplibhelper400
