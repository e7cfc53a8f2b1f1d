// ManagedSession: the re-logon with the failover token, on the session's CMS,
// a CMS that a refusal names, or the other members of the cluster.

#include <optional>

#include <dunlib/logger.h>
#include <dunlib/szepstring.h>

#include "failoverlogonservice.h"
#include "frameworkmessages.h"
#include "managedsession.h"
#include "../lock/mrwlockhelper.h"
#include "outofmemory.h"
#include "../manager/servicemgr.h"

namespace Zeplibhelper400 {

using Dunlib400::SWCharString;

namespace {

constexpr const char* kSource = "ManagedSession";
constexpr uint32_t kResNoMoreRetries = 42010;
constexpr const char16_t* kRelogonFailed = u"Failed to relogon to CMS using failover token";

using Lock = MRWLockHelper<ManagedSession>;

}  // namespace

// Returns the text between the last "try <" and the next ">": "refused, try <cmsB>" gives "cmsB".
// The result is empty when either mark is missing.
ManagedSession::String ManagedSession::parseRedirectTarget(const ZEP_zep_abuse& abuse) {
  const SWCharString details = Dunlib400::SZEPString::FromWire(abuse.details.in());
  const std::u16string_view marker = u"try <";
  const SWCharString::size_type start = details.rfind(marker);
  if (start == SWCharString::npos) return {};
  const SWCharString::size_type from = start + marker.size();
  const SWCharString::size_type end = details.find(u'>', from);
  if (end == SWCharString::npos) return {};
  return details.substr(from, end - from);
}

// reconnectCMS sends the session's token to the name returned here, so a target outside the
// cluster of spec is turned into an empty string, the same answer as for a refusal that names
// none.
ManagedSession::String ManagedSession::acceptedRedirectTarget(const ServerSpec::Ptr& spec,
                                                             const ZEP_zep_abuse& abuse) const {
  const String target = parseRedirectTarget(abuse);
  if (target.empty() || m_serviceMgr->isClusterCMS(spec, target)) return target;
  STRACE_SOURCE(kSource, 0, u"reconnectCMS(): %1 is not a central server of the cluster, not followed", target);
  return {};
}

// Returns true or throws. After a redirect answer it calls itself with one retry less, on the
// named CMS, else on the cluster's members, else on the same CMS. With retries 1, a redirect to
// "cmsB" still gets its logon at 0, but another redirect from there ends in kResNoMoreRetries.
bool ManagedSession::reconnectCMS(const ServerSpec::Ptr& spec, const String& cmsName, int32_t retries,
                                  bool tryMembers) {
  Lock write(this, Lock::WRITE);
  const FailoverLogonService::Ptr logon =
      detail::CallOrThrowOutOfMemory([] { return FailoverLogonService::Ptr(new FailoverLogonService()); });
  std::optional<String> target;  // set when the CMS answered 10521
  try {
    String uri;
    String token;
    if (!logon->logonWithToken(cmsName, getToken(), uri, token))
      throw ZEPFrameworkException(ZEPFrameworkException::SESSION_EXPIRED, kRelogonFailed, detail::kMsgSessionLost,
                                  spec->getName().c_str());
    STRACE_SOURCE(kSource, 0, u"Reconnecting using token");
    {
      // CMS, URI and token are replaced together, so a reader that takes m_identityLock never
      // pairs the new CMS with the old token.
      std::lock_guard<std::mutex> guard(m_identityLock);
      m_identity = Identity{cmsName, uri, token};
    }
    STRACE_SOURCE(kSource, 0, u"Reconnected");
    // The caller's spec changes only after a successful logon; a failed attempt leaves its name
    // and CMS alone.
    spec->setName(cmsName);
    spec->setCMS(cmsName);
    return true;
  } catch (const ZEPFrameworkException& e) {
    // A CMS that cannot be reached for the logon is failed for every session.
    if (e.errCode() == ZEPFrameworkException::CORBA_SYSTEM_EXCEPTION) {
      // Built from cmsName because spec may still name the server used before this attempt.
      const ServerSpec::Ptr failed = detail::CallOrThrowOutOfMemory(
          [&] { return ServerSpec::Ptr(new ServerSpec(cmsName, u"aps", cmsName, spec->getCluster())); });
      m_serviceMgr->invalidateServer(failed, getURI());
    }
    throw;
  } catch (const ZEP_zep_abuse& abuse) {
    if (abuse.errCode != FailoverLogonService::ERROR_REDIRECT)
      throw ZEPFrameworkException(ZEPFrameworkException::SESSION_EXPIRED, kRelogonFailed, detail::kMsgSessionLost,
                                  spec->getName().c_str());
    if (retries <= 0) {
      STRACE_SOURCE(kSource, 0, u"Warning: Failed to reconnectCMS, no more retries.  Error=%1",
                    Dunlib400::SZEPString::FromWire(abuse.details.in()));
      throw ZEPFrameworkException(ZEPFrameworkException::SESSION_EXPIRED, kRelogonFailed, kResNoMoreRetries);
    }
    target = acceptedRedirectTarget(spec, abuse);
  }
  // Every other path has returned or thrown, so target is set here. The next attempt runs after
  // the handler has ended, not inside it.
  if (!target->empty()) return reconnectCMS(spec, *target, retries - 1, tryMembers);
  if (tryMembers) {
    Dunlib400::SIArray<String> members;
    m_serviceMgr->getClusterMembers(spec, members);
    // Members are called with tryMembers false, so a member that redirects does not start another
    // walk through the cluster.
    for (const String& member : members)
      if (reconnectCMS(spec, member, retries - 1, false)) return true;
  }
  return reconnectCMS(spec, cmsName, retries - 1, tryMembers);
}

}  // namespace Zeplibhelper400
