// ServerController: validateServer, the name of a valid server for a spec,
// through the replace rule and the handler's fallback specs.

#include "zepframework/servercontroller.h"

#include <dunlib/jtcthread.h>
#include <dunlib/logger.h>
#include <zepframework/serverkinds.h>
#include <zeplibhelper/genericclientexception.h>
#include <zeplibhelper/zepframeworkexception.h>

#include "../lock/escalatinglock.h"
#include "frameworkmessages.h"
#include "rebuildcanhelp.h"
#include "../records/serverbagproperties.h"

namespace Zeplibhelper400 {

using detail::EscalatingLock;

namespace {

constexpr const char* kSource = "ServerController";

// The kind as validateServer's messages show it: the CMS kind as "cms".
Dunlib400::SWCharString KindParam(const ServerSpec& spec) {
  // The messages name the CMS kind by this fixed word, and any other kind appears as the spec
  // gives it.
  const Dunlib400::SWCharString kind = spec.getKind();
  return kind == ServerKinds::CMS ? Dunlib400::SWCharString(u"cms") : kind;
}

}  // namespace

// Works in two passes. The first only asks the handler, under the READ lock: for the spec itself,
// then, when replacing is allowed, for its cluster and the fallback specs. When that yields no
// server, the second escalates the lock, asks again and has the handler rebuild its cluster info.
// A spec that forbids replacing is asked with queryServer alone, in both passes.
ServerController::String ServerController::validateServer(const SpecPtr& spec, const String& userUri) {
  Dunlib400::JTCAdoptCurrentThread adopted;
  IServerHandler::Ptr handler = getHandler(spec->getKind());
  IDirectory::Ptr defaultDirectory = directory();
  const bool replaceAllowed = spec->wasReplaceAllowed();
  EscalatingLock held(m_owner, EscalatingLock::READ);

  BagSet found;
  const auto query = [&](const SpecPtr& asked, bool cluster) {
    // Each query starts from an empty set, so found holds the answer of the last query alone and
    // never mixes servers of two specs.
    found.clear();
    return cluster ? handler->queryCluster(asked, true, found) : handler->queryServer(asked, true, found);
  };
  // The fallback specs are worked out on demand, so serversSpec is not called when the spec or its
  // cluster already answers.
  const auto fallbacks = [&] {
    IServerHandler::SpecArray specs;
    handler->serversSpec(spec, userUri, defaultDirectory, specs);
    return specs;
  };
  const auto nameOf = [](const QBSet::BagPtr& picked) { return detail::TextOf(*picked, AbstractServerHandler::SERVER_NAME); };

  if (!query(spec, false) && replaceAllowed && !query(spec, true)) {
    for (const SpecPtr& fallback : fallbacks())
      if (query(fallback, true)) break;
  }
  const auto noServer = [&] {
    return ZEPFrameworkException(ZEPFrameworkException::NO_SERVER, u"Cannot find a server", detail::kMsgNoServer,
                                 spec->getCMS().c_str(), spec->getCluster().c_str(), KindParam(*spec).c_str(),
                                 spec->getCriteria().c_str());
  };

  // Servers found but none selected is no error yet: the code falls through to the second pass.
  // With nothing found, the call ends here unless a rebuild can help.
  if (!found.empty()) {
    if (const QBSet::BagPtr picked = handler->selectServer(found)) return nameOf(picked);
  } else if (!detail::RebuildCanHelp(*handler, spec)) {
    throw noServer();
  }

  held.escalate();
  // The queries run again under the escalated lock, so an answer that is there by now saves the
  // rebuild.
  if (!query(spec, false) && !(replaceAllowed && query(spec, true) && !found.empty())) {
    try {
      handler->buildClusterInfo(spec, userUri, defaultDirectory);
    } catch (const ZEPFrameworkException& e) {
      // A failed rebuild is traced and not passed on, since the queries below may still find a
      // server.
      STRACE_SOURCE(kSource, 1, u"validateServer(): exception caught when building cluster info for spec= %1, reason:%2",
                    spec->toString(), e.toString());
    }
    if (replaceAllowed) {
      if (!query(spec, true)) {
        for (const SpecPtr& fallback : fallbacks()) {
          // The test comes before each fallback, so the first one that fills found ends the search
          // and later ones are neither asked nor rebuilt.
          if (!found.empty()) break;
          try {
            if (!query(fallback, true)) {
              handler->buildClusterInfo(fallback, userUri, defaultDirectory);
              // The result is not looked at here; found carries it to the next round and to the
              // check after the loop.
              query(fallback, true);
            }
          } catch (const ZEPFrameworkException& e) {
            STRACE_SOURCE(kSource, 1, u"validateServer(): exception caught when validating, spec=%1, querySpec=%2, reason:%3",
                          spec->toString(), fallback->toString(), e.toString());
          } catch (const CORBA::SystemException& e) {
            STRACE_SOURCE(kSource, 1,
                          u"validateServer(): system exception caught when validating, spec=%1, querySpec=%2, reason:%3",
                          spec->toString(), fallback->toString(), GenericClientException(e).get_Reason());
          }
        }
      }
    } else {
      query(spec, false);
    }
    if (found.empty()) throw noServer();
  }
  const QBSet::BagPtr picked = handler->selectServer(found);
  // Differs from NO_SERVER: here servers were found, but selectServer took none of them.
  if (!picked)
    throw ZEPFrameworkException(ZEPFrameworkException::CRITERION_NOT_MET, u"No server satisfied select criterion",
                                detail::kMsgNoServer, spec->getCMS().c_str(), spec->getCluster().c_str(),
                                KindParam(*spec).c_str());
  return nameOf(picked);
}

}  // namespace Zeplibhelper400
