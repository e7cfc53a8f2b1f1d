// ServerController: getYORVFactoryIOR and redirectServer, the resolution of a
// spec's central server and cluster followed by the kind's lookup and build.

#include "zepframework/servercontroller.h"

#include <dunlib/logger.h>
#include <zepframework/serverkinds.h>
#include <zeplibhelper/genericclientexception.h>
#include <zeplibhelper/zepframeworkexception.h>

#include "../lock/escalatinglock.h"
#include "frameworkassert.h"
#include "rebuildcanhelp.h"
#include "frameworkmessages.h"
#include "outofmemory.h"
#include "../records/askedserver.h"
#include "../records/serverbagproperties.h"

namespace Zeplibhelper400 {

using detail::CallOrThrowOutOfMemory;
using detail::EscalatingLock;
using detail::QueryEscalateBuild;
using Dunlib400::SWCharString;

namespace {

constexpr const char* kSource = "ServerController";
// Shared by two failures, no pick in getYORVFactoryIOR and no server left in redirectServer. Both
// pass central server, cluster, kind and service name first, in that order, so the parameters keep
// their positions.
constexpr uint32_t kResNoneSelected = 65034;

// Used where a lookup needs a changed central server or group mode that must not show in the
// original spec.
ServerSpec::Ptr CopySpec(const ServerSpec& spec) {
  return CallOrThrowOutOfMemory([&] { return ServerSpec::Ptr(new ServerSpec(spec)); });
}

// The spec of the central server named by cms.
ServerSpec::Ptr CMSSpec(const SWCharString& cms) {
  return CallOrThrowOutOfMemory([&] { return ServerSpec::Ptr(new ServerSpec(cms, ServerKinds::CMS, cms)); });
}

// The empty string holds the place of %1, so the server name becomes %2 and the central server %3.
// A null there would not do, since parameters are taken only up to the first null and the two
// names would be lost.
[[noreturn]] void ThrowCMSDown(const char16_t* message, const ServerSpec& spec) {
  throw ZEPFrameworkException(ZEPFrameworkException::CMS_DOWN, message, detail::kMsgUnreachable, u"",
                              spec.getName().c_str(), spec.getCMS().c_str());
}

}  // namespace

// Works in two stages, first settling central server and cluster, then finding a server of the
// kind. The spec is both input and output: fillServerSpec writes the chosen records into it. With
// only a cluster given, a central server is picked from it; with no cluster, the central server is
// looked up by name; with both given, the first stage is skipped.
ServerController::String ServerController::getYORVFactoryIOR(SpecPtr& spec, const String& userUri) {
  // Kind, central server and cluster are copied before fillServerSpec can change the spec, so the
  // handler choice and the final error text use the values the caller asked for.
  const String kind = spec->getKind();
  const String cms = spec->getCMS();
  const String cluster = spec->getCluster();
  IDirectory::Ptr defaultDirectory = directory();
  EscalatingLock held(m_owner, EscalatingLock::READ);

  // This branch reads the cache only. A cluster with no cached central server fails at once with
  // CMS_DOWN, whereas redirectServer tries a build first.
  if (!cluster.isEmpty() && cms.isEmpty()) {
    BagSet found;
    if (!m_cmsHandler->queryCluster(spec, false, found))
      ThrowCMSDown(u"Failed to find a CMS using given cluster", *spec);
    if (const QBSet::BagPtr picked = m_cmsHandler->selectServer(found)) m_cmsHandler->fillServerSpec(picked, spec);
  } else if (cluster.isEmpty()) {
    SpecPtr temporary = CMSSpec(cms);
    BagSet found;
    QueryEscalateBuild(
        held,
        [&] {
          // The query can run again after a build, so it clears the set first; otherwise records
          // of an earlier run could remain or appear twice.
          found.clear();
          return m_cmsHandler->queryServer(temporary, false, found);
        },
        [&] { m_cmsHandler->buildServerInfo(temporary, userUri, defaultDirectory); });
    if (found.empty()) {
      STRACE_SOURCE(kSource, 1, u"getYORVFactoryIOR(): All the CMS are down via cms: %1, cluster name:%2",
                    temporary->getName(), temporary->getCluster());
      throw ZEPFrameworkException(ZEPFrameworkException::NO_SERVER, u"All CMS are down", detail::kMsgNoServer,
                                  temporary->getName().c_str(), temporary->getCluster().c_str(),
                                  temporary->getKind().c_str(), temporary->getCriteria().c_str());
    }
    m_cmsHandler->fillServerSpec(*found.begin(), spec);
  }

  IServerHandler::Ptr handler = getHandler(kind);
  if (spec->getCMS().isEmpty() || spec->getCluster().isEmpty())
    ZEP_FRAMEWORK_ASSERT(kSource,
                         u"(spec->getCMS().compare(ServerSpec::UNSPECIFIED) != 0 && "
                         u"spec->getCluster().compare(ServerSpec::UNSPECIFIED) != 0)",
                         u"getYORVFactoryIOR(): both cms and cluster must be specified at this point");

  BagSet found;
  const auto queryKind = [&] {
    found.clear();
    return handler->queryServer(spec, false, found);
  };
  // When a rebuild cannot change the answer, one cache lookup under the lock already held decides,
  // and a miss costs neither a write lock nor a directory request.
  if (detail::RebuildCanHelp(*handler, spec))
    QueryEscalateBuild(held, queryKind, [&] { handler->buildServerInfo(spec, userUri, defaultDirectory); });
  else
    queryKind();
  // A preferred group is a wish, not a condition: if the group has no server, the cache is
  // searched once more without regard to group, and no further build is made. The copy keeps
  // GROUP_PREFERRED in the caller's spec.
  if (found.empty() && spec->getGroupMode() == ServerSpec::GROUP_PREFERRED) {
    SpecPtr anyGroup = CopySpec(*spec);
    anyGroup->setGroupMode(ServerSpec::GROUP_UNSPECIFIED);
    handler->queryServer(anyGroup, false, found);
  }
  if (found.empty()) {
    STRACE_SOURCE(kSource, 1, u"getYORVFactoryIOR(): server IOR not found, spec=%1", spec->toString());
    throw ZEPFrameworkException(ZEPFrameworkException::NOT_FOUND, u"server not found", detail::kMsgNoReference,
                                detail::AskedServer(*spec).c_str());
  }
  const QBSet::BagPtr picked = handler->selectServer(found);
  // Distinct from the empty set above: candidates were found here, but selectServer accepted none
  // of them, so the code is CRITERION_NOT_MET instead of NOT_FOUND.
  if (!picked) {
    STRACE_SOURCE(kSource, 1, u"getYORVFactoryIOR(): server IOR not found after calling into selectServer, spec=%1",
                  spec->toString());
    throw ZEPFrameworkException(ZEPFrameworkException::CRITERION_NOT_MET, u"No server satisfied select criterion",
                                kResNoneSelected, cms.c_str(), cluster.c_str(), kind.c_str(),
                                spec->getServiceName().c_str());
  }
  // The spec is filled before the IOR is fetched because getServerIOR receives it too. If that
  // call throws, the caller's spec already names the picked server.
  handler->fillServerSpec(picked, spec);
  STRACE_SOURCE(kSource, 1, u"getYORVFactoryIOR(), pick server:%1", spec->getName());
  String ior;
  handler->getServerIOR(picked, spec, ior);
  return ior;
}

// Finds a valid server for the request and writes it into the spec, without fetching an IOR.
// Retries with another central server or a looser group mode run on copies, so those trial values
// do not reach the caller's spec.
void ServerController::redirectServer(SpecPtr& spec, const String& userUri) {
  SpecPtr working = CopySpec(*spec);
  const String kind = working->getKind();
  const String cms = working->getCMS();
  const String cluster = working->getCluster();
  IDirectory::Ptr defaultDirectory = directory();
  EscalatingLock held(m_owner, EscalatingLock::READ);

  if (!cluster.isEmpty() && cms.isEmpty()) {
    BagSet found;
    // A miss builds the cluster's records and queries again; CMS_DOWN is thrown only if that finds
    // nothing either.
    if (!QueryEscalateBuild(
            held,
            [&] {
              found.clear();
              return m_cmsHandler->queryCluster(spec, false, found);
            },
            [&] { m_cmsHandler->buildClusterInfo(spec, userUri, defaultDirectory); }))
      ThrowCMSDown(u"Failed to find a CMS using given cluster, give up", *spec);
    if (const QBSet::BagPtr picked = m_cmsHandler->selectServer(found)) m_cmsHandler->fillServerSpec(picked, spec);
  } else if (cluster.isEmpty()) {
    SpecPtr temporary = CMSSpec(cms);
    BagSet found;
    if (!QueryEscalateBuild(
            held,
            [&] {
              found.clear();
              return m_cmsHandler->queryServer(temporary, false, found);
            },
            [&] { m_cmsHandler->buildServerInfo(temporary, userUri, defaultDirectory); }))
      throw ZEPFrameworkException(ZEPFrameworkException::NO_SERVER, u"All cms are down", detail::kMsgNoServer,
                                  cms.c_str(), cluster.c_str(), temporary->getKind().c_str(),
                                  temporary->getCriteria().c_str());
    m_cmsHandler->fillServerSpec(*found.begin(), working);
    // Only the cluster goes back to the caller's spec at this point; the other values filled in
    // stay in the working copy.
    spec->setCluster(working->getCluster());
  }

  IServerHandler::Ptr handler = getHandler(kind);
  if (!handler) {
    ZEP_FRAMEWORK_ASSERT(kSource, u"handler != NULL", u"handler shouldn't be null");
    return;
  }
  BagSet found;
  // Asks for valid servers only and refreshes found on each call, so the tests of found below
  // reflect the latest lookup.
  const auto queryWorking = [&] {
    found.clear();
    return handler->queryCluster(working, true, found);
  };
  if (!queryWorking() && detail::RebuildCanHelp(*handler, working)) {
    // Another thread may have filled the cache while this one waited for the write lock, so the
    // query is repeated after escalating. If the lock was already a write lock, nothing can have
    // changed since the first query and the repeat is left out.
    if (!held.isWrite()) {
      held.escalate();
      queryWorking();
    }
    if (found.empty()) {
      try {
        handler->buildClusterInfo(working, userUri, defaultDirectory);
        queryWorking();
      } catch (const ZEPFrameworkException& e) {
        BagSet centralServers;
        m_cmsHandler->queryCluster(working, false, centralServers);
        for (const QBSet::BagPtr& record : centralServers) {
          const String other = detail::TextOf(*record, AbstractServerHandler::APS_NAME);
          if (!record->isStringProp(AbstractServerHandler::APS_NAME) || other == working->getCMS()) continue;
          SpecPtr attempt = CopySpec(*working);
          attempt->setCMS(other);
          try {
            handler->buildClusterInfo(attempt, userUri, defaultDirectory);
            // The first build that returns without an exception ends the search, even if it found
            // no server; the query after the loop judges the result.
            break;
          } catch (const ZEPFrameworkException& again) {
            STRACE_SOURCE(kSource, 1, u"redirectServer(): exception caught when validating %1 with error=%2",
                          attempt->toString(), again.toString());
          } catch (const CORBA::SystemException& again) {
            STRACE_SOURCE(kSource, 1,
                          u"redirectServer(): exception caught when validating %1 with CORBA_SystemException = %2",
                          attempt->toString(), GenericClientException(again).get_Reason());
          }
        }
        // The bare throw raises the first failure again, the one from the central server the spec
        // named. Errors from the alternatives appear only in the trace.
        if (!queryWorking()) {
          STRACE_SOURCE(kSource, 1, u"redirectServer(): failed to build cluster info: reason=%1, details=%2",
                        e.toString(), e.details());
          throw;
        }
      }
    }
  }
  // The working spec is already a copy, so its group mode is changed in place, and queryWorking
  // sees the change because it captures the spec by reference. As in getYORVFactoryIOR, this
  // second search uses the cache alone.
  if (found.empty() && working->getGroupMode() == ServerSpec::GROUP_PREFERRED) {
    working->setGroupMode(ServerSpec::GROUP_UNSPECIFIED);
    queryWorking();
  }
  // Reached with an empty set also when the builds succeeded but left no valid server. The message
  // shows the central server and cluster as they were on entry.
  if (found.empty())
    throw ZEPFrameworkException(ZEPFrameworkException::SERVICE_HOSTS_DOWN,
                                u"All servers hosting the specified service are down", kResNoneSelected, cms.c_str(),
                                cluster.c_str(), kind.c_str(), spec->getServiceName().c_str(),
                                spec->getCriteria().c_str());
  // If selectServer picks none, the call returns normally and this last fill is left out;
  // getYORVFactoryIOR throws in that case.
  if (const QBSet::BagPtr picked = handler->selectServer(found)) handler->fillServerSpec(picked, spec);
}

}  // namespace Zeplibhelper400
