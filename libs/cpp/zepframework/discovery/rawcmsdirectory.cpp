// RawCMSDirectory: the central server's InfoStore, the server query, the
// cluster row and the group marks.

#include <zepframework/rawcmsdirectory.h>

#include <dunlib/jtcthread.h>
#include <dunlib/logger.h>
#include <zepframework/abstractserverhandler.h>
#include <zepframework/iservicemgr.h>
#include <zepframework/serverkinds.h>
#include <zepframework/servicemgrfactory.h>
#include <zeplibhelper/genericclientexception.h>
#include <zeplibhelper/servicenames.h>

#include "directoryfailures.h"
#include "directoryproperties.h"
#include "directoryquerytext.h"
#include "frameworkassert.h"
#include "frameworkmessages.h"
#include "../records/askedserver.h"
#include "outofmemory.h"

namespace Zeplibhelper400 {

using Dunlib400::SISet;
using Dunlib400::SWCharString;

namespace {

constexpr const char* kSource = "RawCMSDirectory";

// The exception's text is the query itself, and the name fills the message's parameter.
[[noreturn]] void ThrowNotFound(const SWCharString& query, const SWCharString& name) {
  throw ZEPFrameworkException(ZEPFrameworkException::NOT_FOUND, query.c_str(), detail::kMsgNoReference, name.c_str());
}

// Takes the cluster object's row out of the rows: its cluster name, empty
// when there is no such row.
SWCharString TakeClusterRow(IDirectory::Rows& rows) {
  for (auto row = rows.begin(); row != rows.end(); ++row) {
    int32_t id = 0, flags = 0;
    // A row without a readable numeric id is passed over, as it cannot be told to be the cluster
    // object.
    if (!(*row)->isLongProp(detail::kPropId) || !(*row)->GetProperty(detail::kPropId, id, flags) ||
        id != RawCMSDirectory::CLUSTER_INFO_OBJID)
      continue;
    SWCharString cluster;
    (*row)->GetProperty(detail::kPropClusterName, cluster, flags);
    // The name is copied out before the row goes. Erasing invalidates the iterator, so the
    // function returns at once instead of looping on.
    rows.erase(row);
    return cluster;
  }
  return SWCharString();
}

}  // namespace

// Asks the service manager for the InfoStore under a spec of the CMS kind that uses the CMS name
// as its server name too. A missing service or a failed narrow gives nil, not an exception, so
// callers must test for it. The caller owns the returned reference; find keeps it in a _var.
ZEP_ZEPi_InfoStoreEx3_ptr RawCMSDirectory::getInfoStore(const ServerSpec::Ptr& spec, const SWCharString& /*uri*/) {
  const ServerSpec::Ptr cmsSpec = detail::CallOrThrowOutOfMemory([&] {
    return ServerSpec::Ptr(new ServerSpec(spec->getCMS(), ServerKinds::CMS, spec->getCMS(), spec->getCluster()));
  });
  CORBA::Object_var object;
  if (const Dunlib400::CSmartRefCountPtr<IServiceMgr> manager = ServiceMgrFactory::getServiceMgr())
    object = manager->getUnmanagedService(NativeChar_Services::ZEPi_IInfoStore, cmsSpec, AbstractServerHandler::TEMP_URI);
  // Also true when there is no service manager, since object then keeps its initial nil.
  if (CORBA::is_nil(object)) {
    ZEP_FRAMEWORK_ASSERT(kSource, u"false", u"Failed to get InfoStore service from cms");
    return ZEP_ZEPi_InfoStoreEx3::_nil();
  }
  try {
    return ZEP_ZEPi_InfoStoreEx3::_narrow(object);
  } catch (const CORBA::SystemException& e) {
    STRACE_SOURCE(kSource, 0, u"Failed to narrow the object to the InfoStore interface, reason:%1",
                  GenericClientException(e).get_Reason());
  } catch (...) {
    STRACE_SOURCE(kSource, 0, u"Failed to narrow the object to the InfoStore interface");
  }
  return ZEP_ZEPi_InfoStoreEx3::_nil();
}

// Runs from the destructor of find's scope guard, where an escaping exception would end the
// process, so every failure is traced and swallowed.
void RawCMSDirectory::freeResource(ZEP_ZEPi_InfoStoreEx3_ptr store) {
  if (CORBA::is_nil(store)) return;
  try {
    store->free();
  } catch (const CORBA::SystemException& e) {
    STRACE_SOURCE(kSource, 0, u"Warning - find(): failed to release resource, reason:%1",
                  GenericClientException(e).get_Reason());
  } catch (...) {
    STRACE_SOURCE(kSource, 0, u"Warning - find(): failed to release resource, unknown exception");
  }
}

// Gathers the group's member names, runs the server query, takes out the cluster row and marks
// each remaining row with its group. Without a store, out is emptied and the call returns
// normally. On an exception from the query steps, out keeps what it held before.
void RawCMSDirectory::find(const ServerSpec::Ptr& spec, const SWCharString& uri, const SWCharString& propertyList,
                           int like, Rows& out) {
  Dunlib400::JTCAdoptCurrentThread adopt;
  const SWCharString cms = spec->getCMS();
  const SWCharString name = spec->getName();
  const SWCharString kind = spec->getKind();
  SISet<SWCharString> members;

  ZEP_ZEPi_InfoStoreEx3_var store = getInfoStore(spec, uri);
  if (CORBA::is_nil(store)) {
    ZEP_FRAMEWORK_ASSERT(kSource, u"false", u"Failed to narrow down the infoStore stub");
    out.clear();
    return;
  }
  // Declared after store, so it is destroyed first and frees the InfoStore while the reference is
  // still held.
  const detail::AtScopeEnd freeStore([&] { freeResource(store.in()); });
  Rows rows;  // out takes them once all is well
  try {
    // The members must be known before the rows are marked below. The visited set keeps a group
    // that is reachable by two ways, or through a cycle, from being asked twice.
    if (spec->getGroupMode() != ServerSpec::GROUP_UNSPECIFIED) {
      SISet<int> visited;
      buildServerGroupInfo(SISet<int>{spec->getGroup()}, store.in(), visited, members);
    }
    // An empty kind asks for servers of all kinds, CMS included, so it is treated like a query for
    // the CMS kind.
    const bool centralServerQuery = kind.isEmpty() || kind == ServerKinds::CMS;
    const SWCharString query = detail::ServerQueryText(propertyList, centralServerQuery, kind, name, like != 0);
    doQuery(store.in(), query, rows);
    if (rows.empty()) {
      STRACE_SOURCE(kSource, 0, u"find(): none of this kind: %1 at the CMS %2", kind, spec->getCMS());
      ThrowNotFound(query, detail::AskedServer(*spec));
    }
    if (centralServerQuery) {
      const SWCharString cluster = TakeClusterRow(rows);
      // The cluster row does not count as a server: if it was the sole row, rows is empty now and
      // the search counts as not found. A missing cluster name ends the same way.
      if (cluster.isEmpty() || rows.empty()) ThrowNotFound(query, detail::AskedServer(*spec));
      const SWCharString clusterName = SWCharString(u"@") + cluster;
      // A cluster named main is stored as @main in every row, replacing what the query returned.
      for (const CPropWireObject::Ptr& row : rows) row->SetProperty(detail::kPropClusterName, clusterName);
    }
    for (const CPropWireObject::Ptr& row : rows) {
      SWCharString rowName;
      int32_t flags = 0;
      // With group 7 and members {srv1}, the row srv1 gets 7 and srv2 gets 0. When the spec names
      // no group mode, members is empty and every row gets 0.
      const bool member = row->GetProperty(detail::kPropName, rowName, flags) && members.count(rowName) != 0;
      row->SetProperty(detail::kPropGroupId, static_cast<int32_t>(member ? spec->getGroup() : 0));
    }
  } catch (const ZEP_zep_abuse& e) {
    detail::ThrowServerError(kSource, u"Warning - find(): server error, errorCode:%1, details:%2, server:%3", e, cms);
  } catch (const CORBA::SystemException& e) {
    detail::ThrowSystemException(kSource, u"Warning - find(): system exception, reason:%1, server: %2", e, cms);
  } catch (const std::bad_alloc&) {
    detail::ThrowOutOfMemory();
  }
  out.swap(rows);
}

}  // namespace Zeplibhelper400
