#ifndef ZEPFRAMEWORK_SERVERSPEC_H
#define ZEPFRAMEWORK_SERVERSPEC_H

// ServerSpec: which server a caller wants: name, kind (ServerKinds), the CMS
// it is found through, cluster, server group and group mode, selection
// criteria (queryparser.h), the service wanted on it, a cookie, and an
// optional bag of further settings.
//
// Normalisation: every constructor but the copy constructor, setName and
// setCMS drop a trailing ":6400" (DEFAULT_PORT) from the cms, and from the
// name when the kind is exactly "aps"; only the text after the FIRST ":" is
// compared, so "a:b:6400" and "h:6401" stay as they are.
//
// Copies: the copy constructor makes its own copy of the additional bag; the
// assignment shares it (and copies the deprecated replace-allowed flag,
// which starts false and is changed by nothing else). Both share the cached
// operator. equals compares cms, cluster, name, kind, group, group mode,
// criteria and service name exactly (case counts).
//
// Reference counted: held by CSmartRefCountPtr, created with one reference.
// Handlers change specs in place, so holders of a shared spec see the change.
//
// Thread safety: the string and number fields are plain values, changed only
// by the owner of the spec (under the service manager's write lock when the
// spec is shared). getOperator, setOperator and getAdditionalConfig may be
// called from many threads at once (the handlers do so under the service
// manager's shared read lock): a lock of the spec's own, taken after every
// other lock and around nothing else, guards the cached operator and the
// lazily created bag, which is created exactly once.
//
//   CSmartRefCountPtr<ServerSpec> spec(new ServerSpec(u"", ServerKinds::PJS, u"cms1:6400"));
//   spec->getCMS();                                         // "cms1"
//   spec->getAdditionalConfig()->SetPropShort(SI_SERVER_PREF, ServerSpec::SERVER_PREFERRED, 0);

#include <cstdint>
#include <mutex>

#include <dunlib/refcount.h>
#include <dunlib/swcharstring.h>
#include <zepframework/abstractoperator.h>
#include <zeplibhelper/wireob.h>

namespace Zeplibhelper400 {

class ServerSpec : public Dunlib400::CRefCount {
 public:
  using Ptr = Dunlib400::CSmartRefCountPtr<ServerSpec>;
  using String = Dunlib400::SWCharString;

  static constexpr int32_t DEFAULT_PORT = 6400;
  static constexpr int32_t GROUP_UNSPECIFIED = 0;
  static constexpr int32_t GROUP_PREFERRED = 1;
  static constexpr int32_t GROUP_FORCED = 2;
  // Values of SI_SERVER_PREF in the additional bag (16-bit).
  static constexpr int32_t SERVER_UNSPECIFIED = 0;
  static constexpr int32_t SERVER_PREFERRED = 1;
  static constexpr int32_t SERVER_UNPREFERRED = 2;
  static constexpr const char16_t* UNSPECIFIED = u"";
  static constexpr const char16_t* PORT_DELIMITER = u":";

  // Cluster "", replace allowed, group 0 and mode 0 unless given.
  ServerSpec(const String& name, const String& kind, const String& cms);
  ServerSpec(const String& name, const String& kind, const String& cms, bool replaceAllowed);
  ServerSpec(const String& name, const String& kind, const String& cms, const String& cluster);
  // A literal cluster would otherwise convert to the bool of the form above.
  ServerSpec(const String& name, const String& kind, const String& cms, const char16_t* cluster);
  ServerSpec(const String& name, const String& kind, const String& cms, const String& cluster, bool replaceAllowed);
  ServerSpec(const String& name, const String& kind, const String& cms, const String& cluster, bool replaceAllowed,
             int32_t group, int32_t groupMode);
  ServerSpec(const String& name, const String& kind, const String& cms, const String& cluster,
             const String& criteria, bool replaceAllowed);
  // No normalisation; the additional bag is copied (keeping its encoding).
  ServerSpec(const ServerSpec& other);
  // The reference count stays; operator and additional bag are shared.
  ServerSpec& operator=(const ServerSpec& other);

  String getName() const { return m_name; }
  String getKind() const { return m_kind; }
  String getCMS() const { return m_cms; }
  String getCluster() const { return m_cluster; }
  String getCookie() const { return m_cookie; }
  String getCriteria() const { return m_criteria; }
  String getServiceName() const { return m_serviceName; }
  int32_t getGroup() const { return m_group; }
  int32_t getGroupMode() const { return m_groupMode; }
  bool wasReplaceAllowed() const { return m_wasReplaceAllowed; }

  // Both normalise the spec again.
  void setName(const String& name);
  void setCMS(const String& cms);
  void setKind(const String& kind) { m_kind = kind; }
  void setCluster(const String& cluster) { m_cluster = cluster; }
  void setCriteria(const String& criteria) { m_criteria = criteria; }
  void setCookie(const String& cookie) { m_cookie = cookie; }
  void setServiceName(const String& serviceName) { m_serviceName = serviceName; }
  void setGroup(int32_t group) { m_group = group; }
  void setGroupMode(int32_t groupMode) { m_groupMode = groupMode; }

  // The parsed criteria, cached by the handler that parsed them (may be null).
  void setOperator(const AbstractOperator::Ptr& op);
  AbstractOperator::Ptr getOperator() const;
  // The bag of further settings, created empty (version 3) on the first call.
  Dunlib400::CSmartRefCountPtr<CWireObject> getAdditionalConfig();

  // Deprecated: both report an assertion (source "ServerSpec").
  bool isReplaceAllowed() const;          // the deprecated flag
  void setReplaceAllowed(bool allowed);   // changes nothing

  bool equals(const ServerSpec& other) const;
  bool operator==(const ServerSpec& other) const { return equals(other); }
  bool operator!=(const ServerSpec& other) const { return !equals(other); }

  // "cms:<cms> ,cluster:<cluster>, kind:<kind>, name:<name>, wasReplaceAllowed:  true|
  // false, criteria:<criteria>, service name:<service name>" (for traces).
  String toString() const;

 protected:
  ~ServerSpec() override = default;

 private:
  void validate();

  String m_name;
  String m_kind;
  String m_cms;
  String m_cluster;
  int32_t m_group = GROUP_UNSPECIFIED;
  int32_t m_groupMode = GROUP_UNSPECIFIED;
  bool m_replaceAllowed = false;
  bool m_wasReplaceAllowed = true;
  String m_criteria;
  String m_cookie;
  String m_serviceName;
  mutable std::mutex m_lazyLock;  // guards m_operator and m_additionalConfig
  AbstractOperator::Ptr m_operator;
  Dunlib400::CSmartRefCountPtr<CWireObject> m_additionalConfig;
};

}  // namespace Zeplibhelper400

#endif
