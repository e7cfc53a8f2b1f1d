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

#include "refusinginfostore.h"

namespace proxytest {

class LedgerStore : public ZepDemo::RefusingInfoStoreEx4 {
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

 private:
  const std::string m_server;
  const std::string m_ledgerPath;
  std::mutex m_ledgerLock;
};

}  // namespace proxytest

#endif
