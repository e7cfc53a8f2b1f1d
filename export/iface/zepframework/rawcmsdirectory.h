#ifndef ZEPFRAMEWORK_RAWCMSDIRECTORY_H
#define ZEPFRAMEWORK_RAWCMSDIRECTORY_H

// RawCMSDirectory: finds servers by a query on the InfoStore of the spec's
// central server, asked for through the service manager under the discovery
// URI (AbstractServerHandler::TEMP_URI). The query selects the servers of
// the spec's kind and name; for the central-server kind also the cluster
// object (CLUSTER_INFO_OBJID), whose cluster name each row then carries as
// SI_CLUSTER_NAME "@<cluster>"; with a group mode, the members of the spec's
// group and its subgroups get SI_GROUP_ID. Names and kinds enter the query
// only as quoted literals.
//
// Failures are ZEPFrameworkException: 2 no server (or no cluster row), 0 a
// zep_abuse of the InfoStore, 10 a system exception, 11 no group, 13 out of
// memory, 20 (QUERY_TOO_LARGE) a query whose answer passes MAX_QUERY_ROWS
// rows, MAX_QUERY_BATCHES batches or MAX_QUERY_BYTES bytes of names (in
// UTF-16) and property texts. The InfoStore is freed on every way out, and
// a failed find leaves `out` as it was.

#include <cstdint>

#include <dunlib/containers.h>
#include <zepframework/idirectory.h>
#include <zepinames.h>

namespace Zeplibhelper400 {

class RawCMSDirectory : public IDirectory {
 public:
  static constexpr int32_t CLUSTER_INFO_OBJID = 4;
  // Leading arguments of queryEx3 and getNextBatchEx3.
  static constexpr CORBA::Long QUERY_FLAGS = 1200;
  // Bounds of one query's answer.
  static constexpr uint32_t MAX_QUERY_ROWS = 100000;
  static constexpr uint32_t MAX_QUERY_BATCHES = 10000;
  static constexpr uint64_t MAX_QUERY_BYTES = 32 * 1024 * 1024;

  void find(const Dunlib400::CSmartRefCountPtr<ServerSpec>& spec, const Dunlib400::SWCharString& uri,
            const Dunlib400::SWCharString& propertyList, int like, Rows& out) override;

 protected:
  ~RawCMSDirectory() override = default;

  // The central server's InfoStore; nil when it cannot be had.
  ZEP_ZEPi_InfoStoreEx3_ptr getInfoStore(const Dunlib400::CSmartRefCountPtr<ServerSpec>& spec,
                                         const Dunlib400::SWCharString& uri);
  void freeResource(ZEP_ZEPi_InfoStoreEx3_ptr store);
  // Runs the query and appends its rows, through the iterator's pages.
  void doQuery(ZEP_ZEPi_InfoStoreEx3_ptr store, const Dunlib400::SWCharString& query, Rows& out);
  void unpackToBag(const ZEP_ZEPi_InfoWireObjects3& objects, Rows& out);
  // Adds the members of the member list under id.
  void getManagedProperties(CPropWireObject& bag, int32_t id, Dunlib400::SISet<Dunlib400::SWCharString>& out);
  void getManagedProperties(CPropWireObject& bag, int32_t id, Dunlib400::SISet<int>& out);
  // The member server names of the groups and all their subgroups; groups
  // already in visited are not asked again.
  void buildServerGroupInfo(const Dunlib400::SISet<int>& groups, ZEP_ZEPi_InfoStoreEx3_ptr store,
                            Dunlib400::SISet<int>& visited, Dunlib400::SISet<Dunlib400::SWCharString>& members);
};

}  // namespace Zeplibhelper400

#endif
