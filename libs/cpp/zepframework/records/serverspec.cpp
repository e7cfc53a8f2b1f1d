/*
 * Describes a wanted server by name, kind, CMS, cluster, group and criteria. Every constructor
 * except the copy constructor ends in the one that calls validate, which drops the default port so
 * that host and host:6400 count as the same CMS. The operator and the additional config are
 * guarded by m_lazyLock, so threads may set and fetch them concurrently; the other fields are read
 * and written here without a lock.
 */
#include "zepframework/serverspec.h"

#include <dunlib/stringconv.h>

#include "frameworkassert.h"
#include "zepframework/serverkinds.h"

using Dunlib400::CSmartRefCountPtr;
using Dunlib400::SWCharString;

namespace Zeplibhelper400 {

namespace {

// text without a ":6400" that follows its first ":".
void DropDefaultPort(SWCharString& text) {
  // Only the text after the first colon counts: host:6400 becomes host, while host:6401 and
  // a:b:6400 stay as they are.
  static const SWCharString defaultPort = Dunlib400::SWCharStringConv::ToString(ServerSpec::DEFAULT_PORT);
  const size_t colon = text.find(ServerSpec::PORT_DELIMITER);
  if (colon != SWCharString::npos && text.view().substr(colon + 1) == defaultPort.view()) text = text.left(colon);
}

}  // namespace

ServerSpec::ServerSpec(const String& name, const String& kind, const String& cms)
    : ServerSpec(name, kind, cms, String(), UNSPECIFIED, true) {}

ServerSpec::ServerSpec(const String& name, const String& kind, const String& cms, bool replaceAllowed)
    : ServerSpec(name, kind, cms, String(), UNSPECIFIED, replaceAllowed) {}

ServerSpec::ServerSpec(const String& name, const String& kind, const String& cms, const String& cluster)
    : ServerSpec(name, kind, cms, cluster, UNSPECIFIED, true) {}

// Needed for literals: a character pointer converts to bool by a standard conversion, which would
// win over the conversion to String and select the replaceAllowed overload.
ServerSpec::ServerSpec(const String& name, const String& kind, const String& cms, const char16_t* cluster)
    : ServerSpec(name, kind, cms, String(cluster), UNSPECIFIED, true) {}

ServerSpec::ServerSpec(const String& name, const String& kind, const String& cms, const String& cluster,
                       bool replaceAllowed)
    : ServerSpec(name, kind, cms, cluster, UNSPECIFIED, replaceAllowed) {}

ServerSpec::ServerSpec(const String& name, const String& kind, const String& cms, const String& cluster,
                       bool replaceAllowed, int32_t group, int32_t groupMode)
    : ServerSpec(name, kind, cms, cluster, UNSPECIFIED, replaceAllowed) {
  // Set in the body because a delegating constructor cannot also initialise members.
  m_group = group;
  m_groupMode = groupMode;
}

ServerSpec::ServerSpec(const String& name, const String& kind, const String& cms, const String& cluster,
                       const String& criteria, bool replaceAllowed)
    : m_name(name),
      m_kind(kind),
      m_cms(cms),
      m_cluster(cluster),
      m_wasReplaceAllowed(replaceAllowed),
      m_criteria(criteria),
      m_cookie(UNSPECIFIED) {
  validate();
}

// The copy starts with a reference count and a mutex of its own, and makes its own config object
// instead of sharing the one in other.
ServerSpec::ServerSpec(const ServerSpec& other)
    : Dunlib400::CRefCount(),
      m_name(other.m_name),
      m_kind(other.m_kind),
      m_cms(other.m_cms),
      m_cluster(other.m_cluster),
      m_group(other.m_group),
      m_groupMode(other.m_groupMode),
      m_wasReplaceAllowed(other.m_wasReplaceAllowed),
      m_criteria(other.m_criteria),
      m_cookie(other.m_cookie),
      m_serviceName(other.m_serviceName) {
  // Another thread may be in setOperator or getAdditionalConfig of other while its two guarded
  // members are read.
  std::lock_guard<std::mutex> lock(other.m_lazyLock);
  m_operator = other.m_operator;
  if (other.m_additionalConfig)
    m_additionalConfig = Dunlib400::MakeRefCounted<CWireObject>(*other.m_additionalConfig, TypeHolder::URL_VERSION_0);
}

ServerSpec& ServerSpec::operator=(const ServerSpec& other) {
  if (this == &other) return *this;
  m_name = other.m_name;
  m_kind = other.m_kind;
  m_cms = other.m_cms;
  m_cluster = other.m_cluster;
  m_group = other.m_group;
  m_groupMode = other.m_groupMode;
  m_replaceAllowed = other.m_replaceAllowed;
  m_wasReplaceAllowed = other.m_wasReplaceAllowed;
  m_criteria = other.m_criteria;
  m_cookie = other.m_cookie;
  m_serviceName = other.m_serviceName;
  // The two locks are taken one after the other, never together, so a = b and b = a on two threads
  // cannot deadlock; the locals carry the values across. Unlike the copy constructor, this shares
  // the config object with other.
  AbstractOperator::Ptr op;
  CSmartRefCountPtr<CWireObject> config;
  {
    std::lock_guard<std::mutex> lock(other.m_lazyLock);
    op = other.m_operator;
    config = other.m_additionalConfig;
  }
  std::lock_guard<std::mutex> lock(m_lazyLock);
  m_operator = std::move(op);
  m_additionalConfig = std::move(config);
  return *this;
}

void ServerSpec::validate() {
  DropDefaultPort(m_cms);
  // Only for a CMS is the name treated as host and port; a name of another kind keeps its :6400.
  // The kind must therefore be set before this runs. Running it again changes nothing.
  if (m_kind == ServerKinds::CMS) DropDefaultPort(m_name);
}

void ServerSpec::setName(const String& name) {
  m_name = name;
  validate();
}

void ServerSpec::setCMS(const String& cms) {
  m_cms = cms;
  validate();
}

void ServerSpec::setOperator(const AbstractOperator::Ptr& op) {
  std::lock_guard<std::mutex> lock(m_lazyLock);
  m_operator = op;
}

AbstractOperator::Ptr ServerSpec::getOperator() const {
  std::lock_guard<std::mutex> lock(m_lazyLock);
  return m_operator;
}

CSmartRefCountPtr<CWireObject> ServerSpec::getAdditionalConfig() {
  std::lock_guard<std::mutex> lock(m_lazyLock);
  // Created on first use. Callers get the spec's own object, so their changes show up in the spec;
  // the lock guards the pointer, not the contents.
  if (!m_additionalConfig) m_additionalConfig = Dunlib400::MakeRefCounted<CWireObject>(TypeHolder::URL_VERSION_3);
  return m_additionalConfig;
}

bool ServerSpec::isReplaceAllowed() const {
  ZEP_FRAMEWORK_ASSERT("ServerSpec", u"false",
                       u"The method isReplaceAllowed() is deprecated.  Please use wasReplaceAllowed() only.");
  return m_replaceAllowed;
}

// The argument is ignored: a call is reported and changes no flag.
void ServerSpec::setReplaceAllowed(bool) {
  ZEP_FRAMEWORK_ASSERT("ServerSpec", u"false", u"The method setReplaceAllowed() is deprecated.");
}

// Ignores the replace flags, the cookie, the operator and the additional config, so specs that
// differ only there are equal.
bool ServerSpec::equals(const ServerSpec& other) const {
  return m_cms == other.m_cms && m_cluster == other.m_cluster && m_name == other.m_name &&
         m_kind == other.m_kind && m_group == other.m_group && m_groupMode == other.m_groupMode &&
         m_criteria == other.m_criteria && m_serviceName == other.m_serviceName;
}

// Group and group mode are left out, so two specs that print alike can still be unequal by equals.
SWCharString ServerSpec::toString() const {
  SWCharString text(u"cms:");
  text += m_cms;
  text += u" ,cluster:";
  text += m_cluster;
  text += u", kind:";
  text += m_kind;
  text += u", name:";
  text += m_name;
  text += u", wasReplaceAllowed:";
  text += m_wasReplaceAllowed ? u"  true" : u" false";
  text += u", criteria:";
  text += m_criteria;
  text += u", service name:";
  text += m_serviceName;
  return text;
}

}  // namespace Zeplibhelper400
