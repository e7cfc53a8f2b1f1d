#ifndef ZEPFRAMEWORK_SERVICEKEY_H
#define ZEPFRAMEWORK_SERVICEKEY_H

// ServiceKey: the nine-field key under which the session pool keeps its
// sessions and a session its managed services. A plain copyable value.
//
// Equality ignores the case of the strings. The order compares service id,
// service name, server name, cms, user URI (without case), group, group mode
// (signed), kind and criteria (without case); the first field that differs
// decides, and operator< is true when that field of the LEFT key is the
// greater one. Maps keyed by ServiceKey therefore hold their keys in
// descending order; the session pool and the sessions rely on that order.
//
//   ServiceKey key(u"", u"", u"", spec->getCMS(), uri, 0, 0, spec->getKind(), spec->getCriteria());

#include <cstdint>

#include <dunlib/swcharstring.h>

namespace Zeplibhelper400 {

class ManagedService;
class ManagedSession;
class ServerSpec;

class ServiceKey {
 public:
  using String = Dunlib400::SWCharString;

  // Note the order: the service id comes first here, fifth among the fields.
  ServiceKey(const String& serviceId, const String& serviceName, const String& serverName, const String& cms,
             const String& userUri, int32_t group, int32_t groupMode, const String& kind, const String& criteria);
  // A session's key of a service: the id, the name, and the spec's server
  // name, group, group mode, kind and criteria; CMS and URI empty.
  ServiceKey(const String& serviceId, const String& serviceName, const ServerSpec& spec);
  // That key of a managed service's own id, name and spec.
  explicit ServiceKey(const ManagedService& service);
  // The pool's key of a session object: its current CMS and URI, the rest empty.
  explicit ServiceKey(const ManagedSession& session);

  bool operator<(const ServiceKey& other) const;
  bool operator==(const ServiceKey& other) const;
  bool operator!=(const ServiceKey& other) const { return !(*this == other); }

 private:
  // Negative, zero or positive as this key's fields, in the key order, are below, equal or above other's.
  int compare(const ServiceKey& other) const;

  String m_serviceName;
  String m_serverName;
  String m_cms;
  String m_userUri;
  String m_serviceId;
  int32_t m_group;
  int32_t m_groupMode;
  String m_kind;
  String m_criteria;
};

}  // namespace Zeplibhelper400

#endif
