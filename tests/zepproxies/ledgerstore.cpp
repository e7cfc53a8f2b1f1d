/*
 * Answers queries out of their own arguments and records commits in a ledger file, with an
 * optional capped pause in both. A query pauses before it builds its answer, a commit only after
 * its lines are written.
 */
#include "ledgerstore.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>
#include <utility>

#include <dunlib/szepstring.h>

namespace proxytest {
namespace {

void Pause(CORBA::Long ms) {
  // An `ms` of 5000 waits 2000; zero or less does not wait.
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, LedgerStore::kMaxPauseMs)));
}

}  // namespace

LedgerStore::LedgerStore(std::string server, std::string ledgerPath)
    : m_server(std::move(server)), m_ledgerPath(std::move(ledgerPath)) {}

CORBA::Long LedgerStore::queryEx3(CORBA::Long flags, CORBA::Long options, const CORBA::WChar* queryText,
                                  ZEP_ZEPi_InfoWireObjects3_out objects,
                                  ZEP_ZEPi_InfoObjectWireIteratorEx3_out iterator) {
  Pause(options);
  ZEP_ZEPi_InfoWireObjects3_var answer = new ZEP_ZEPi_InfoWireObjects3(1);
  answer->length(1);
  answer[0].uid = static_cast<CORBA::ULong>(flags);
  answer[0].name = queryText ? queryText : L"";
  answer[0].propBag = m_server.c_str();
  objects = answer._retn();
  iterator = ZEP_ZEPi_InfoObjectWireIteratorEx3::_nil();
  return flags;
}

CORBA::Long LedgerStore::commitEx3(CORBA::Long, CORBA::Long options, const ZEP_ZEPi_InfoWireObjects3& objects,
                                   ZEP_ZEPi_InfoWireObjects3_out committed) {
  if (!m_ledgerPath.empty()) {
    std::lock_guard<std::mutex> guard(m_ledgerLock);
    for (CORBA::ULong i = 0; i < objects.length(); ++i) {
      std::string name;
      Dunlib400::SZEPString::FromWire(objects[i].name.in()).copyTo(name);
      // The line is built whole before it is appended, because other servers may write to the same
      // file; m_ledgerLock orders only this store's threads.
      std::ofstream(m_ledgerPath, std::ios::app) << (name + " " + m_server + "\n") << std::flush;
    }
  }
  // Pausing after the lock is released keeps waiting commits from holding up others.
  Pause(options);
  committed = new ZEP_ZEPi_InfoWireObjects3(objects);
  return static_cast<CORBA::Long>(objects.length());
}

}  // namespace proxytest
