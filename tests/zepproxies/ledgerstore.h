#ifndef TESTS_ZEPPROXIES_LEDGERSTORE_H
#define TESTS_ZEPPROXIES_LEDGERSTORE_H

// LedgerStore: the repository service of the proxies' process tests and
// benchmarks. queryEx3 answers one object whose name is the query text, whose
// uid is the flags and whose property bag is the server's name, and returns
// the flags. commitEx3 appends a line "<object name> <server>" per object to
// a ledger file (one write each, so servers may share the file), then waits
// `options` milliseconds (at most kMaxPauseMs) before it answers. A query
// also waits `options` milliseconds first. freeEx3 and free do nothing; the
// other operations raise NO_IMPLEMENT.

#include <mutex>
#include <string>

#include <zepinames.h>

namespace proxytest {

class LedgerStore : public ZEP_ZEPi_InfoStoreEx4_skel {
 public:
  static constexpr CORBA::Long kMaxPauseMs = 2000;

  // An empty ledger path makes commitEx3 write nothing.
  LedgerStore(std::string server, std::string ledgerPath);

  CORBA::Long queryEx3(CORBA::Long flags, CORBA::Long options, const CORBA::WChar* queryText,
                       ZEP_ZEPi_InfoWireObjects3_out objects,
                       ZEP_ZEPi_InfoObjectWireIteratorEx3_out iterator) override;
  CORBA::Long commitEx3(CORBA::Long flags, CORBA::Long options, const ZEP_ZEPi_InfoWireObjects3& objects,
                        ZEP_ZEPi_InfoWireObjects3_out committed) override;
  void freeEx3(CORBA::Long) override {}
  void free() override {}

  CORBA::Long query(CORBA::Long, const CORBA::WChar*, ZEP_ZEPi_InfoWireObjects_out) override;
  CORBA::Long register_query(CORBA::Long, const CORBA::WChar*, CORBA::Long,
                             ZEP_ZEPi_InfoCollectionListener_ptr) override;
  void unregister_query(CORBA::Long) override;
  CORBA::Long commit(CORBA::Long, const ZEP_ZEPi_InfoWireObjects&, ZEP_ZEPi_InfoWireObjects_out) override;
  CORBA::Long prepare_commit(CORBA::Long, ZEP_ZEPi_InfoWireObjectIDs_out) override;
  CORBA::Long queryEx(CORBA::Long, const CORBA::WChar*, ZEP_ZEPi_InfoWireObjects_out,
                      ZEP_ZEPi_InfoObjectWireIterator_out) override;
  CORBA::Long prepare_commitEx2(CORBA::Long, ZEP_ZEPi_InfoWireObjectIDExs_out) override;
  void getUIDs(CORBA::Long, ZEP_ZEPi_UIDs_out) override;
  CORBA::Long prepare_commitEx3(CORBA::Long, CORBA::Long, ZEP_ZEPi_InfoWireObjectIDExs_out) override;
  void getUIDsEx3(CORBA::Long, CORBA::Long, ZEP_ZEPi_UIDs_out) override;
  void batchQuery(CORBA::Long, const ZEP_ZEPi_QueryStringBatch3&, ZEP_ZEPi_InfoWireObjectsBatch3_out,
                  ZEP_ZEPi_InfoObjectWireIteratorBatch3_out) override;
  CORBA::Long commitEx4(CORBA::Long, CORBA::Long, const ZEP_ZEPi_InfoWireObjects3&, ZEP_ZEPi_InfoWireObjects3_out,
                        ZEP_SeqAny_out, ZEP_SeqAny_out) override;

 private:
  const std::string m_server;
  const std::string m_ledgerPath;
  std::mutex m_ledgerLock;
};

}  // namespace proxytest

#endif
