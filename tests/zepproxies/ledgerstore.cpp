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
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, LedgerStore::kMaxPauseMs)));
}

[[noreturn]] void NotImplemented() { throw CORBA::NO_IMPLEMENT(0, CORBA::COMPLETED_NO); }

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
      std::ofstream(m_ledgerPath, std::ios::app) << (name + " " + m_server + "\n") << std::flush;
    }
  }
  Pause(options);
  committed = new ZEP_ZEPi_InfoWireObjects3(objects);
  return static_cast<CORBA::Long>(objects.length());
}

CORBA::Long LedgerStore::query(CORBA::Long, const CORBA::WChar*, ZEP_ZEPi_InfoWireObjects_out) { NotImplemented(); }
CORBA::Long LedgerStore::register_query(CORBA::Long, const CORBA::WChar*, CORBA::Long,
                                        ZEP_ZEPi_InfoCollectionListener_ptr) {
  NotImplemented();
}
void LedgerStore::unregister_query(CORBA::Long) { NotImplemented(); }
CORBA::Long LedgerStore::commit(CORBA::Long, const ZEP_ZEPi_InfoWireObjects&, ZEP_ZEPi_InfoWireObjects_out) {
  NotImplemented();
}
CORBA::Long LedgerStore::prepare_commit(CORBA::Long, ZEP_ZEPi_InfoWireObjectIDs_out) { NotImplemented(); }
CORBA::Long LedgerStore::queryEx(CORBA::Long, const CORBA::WChar*, ZEP_ZEPi_InfoWireObjects_out,
                                 ZEP_ZEPi_InfoObjectWireIterator_out) {
  NotImplemented();
}
CORBA::Long LedgerStore::prepare_commitEx2(CORBA::Long, ZEP_ZEPi_InfoWireObjectIDExs_out) { NotImplemented(); }
void LedgerStore::getUIDs(CORBA::Long, ZEP_ZEPi_UIDs_out) { NotImplemented(); }
CORBA::Long LedgerStore::prepare_commitEx3(CORBA::Long, CORBA::Long, ZEP_ZEPi_InfoWireObjectIDExs_out) {
  NotImplemented();
}
void LedgerStore::getUIDsEx3(CORBA::Long, CORBA::Long, ZEP_ZEPi_UIDs_out) { NotImplemented(); }
void LedgerStore::batchQuery(CORBA::Long, const ZEP_ZEPi_QueryStringBatch3&, ZEP_ZEPi_InfoWireObjectsBatch3_out,
                             ZEP_ZEPi_InfoObjectWireIteratorBatch3_out) {
  NotImplemented();
}
CORBA::Long LedgerStore::commitEx4(CORBA::Long, CORBA::Long, const ZEP_ZEPi_InfoWireObjects3&,
                                   ZEP_ZEPi_InfoWireObjects3_out, ZEP_SeqAny_out, ZEP_SeqAny_out) {
  NotImplemented();
}

}  // namespace proxytest
