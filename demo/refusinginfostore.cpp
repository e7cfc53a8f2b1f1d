/*
 * Each operation here funnels into Refuse, which first lets the virtual RaiseRefusal throw and
 * otherwise raises a CORBA system exception. A derived servant can thus change the exception for
 * all refused operations in one place. No operation here touches its out parameters, since none of
 * them returns normally.
 */
#include "refusinginfostore.h"

namespace ZepDemo {

// Returning normally is what selects the fallback exception in Refuse; an override that throws
// replaces it.
void RefusingInfoStoreEx3::RaiseRefusal(const char16_t*) {}

// Never returns, which is why the operations with a result can end in this call without a return
// statement.
void RefusingInfoStoreEx3::Refuse(const char16_t* operation) {
  RaiseRefusal(operation);
  // COMPLETED_NO tells the client that the operation had not been carried out when the exception
  // was raised.
  throw CORBA::NO_IMPLEMENT(0, CORBA::COMPLETED_NO);
}

CORBA::Long RefusingInfoStoreEx3::query(CORBA::Long, const CORBA::WChar*, ZEP_ZEPi_InfoWireObjects_out) {
  Refuse(u"query");
}

CORBA::Long RefusingInfoStoreEx3::register_query(CORBA::Long, const CORBA::WChar*, CORBA::Long,
                                                 ZEP_ZEPi_InfoCollectionListener_ptr) {
  Refuse(u"register_query");
}

void RefusingInfoStoreEx3::unregister_query(CORBA::Long) { Refuse(u"unregister_query"); }

CORBA::Long RefusingInfoStoreEx3::commit(CORBA::Long, const ZEP_ZEPi_InfoWireObjects&, ZEP_ZEPi_InfoWireObjects_out) {
  Refuse(u"commit");
}

CORBA::Long RefusingInfoStoreEx3::prepare_commit(CORBA::Long, ZEP_ZEPi_InfoWireObjectIDs_out) {
  Refuse(u"prepare_commit");
}

// This is the service's own operation and has nothing to do with the C library's free.
void RefusingInfoStoreEx3::free() { Refuse(u"free"); }

CORBA::Long RefusingInfoStoreEx3::queryEx(CORBA::Long, const CORBA::WChar*, ZEP_ZEPi_InfoWireObjects_out,
                                          ZEP_ZEPi_InfoObjectWireIterator_out) {
  Refuse(u"queryEx");
}

CORBA::Long RefusingInfoStoreEx3::prepare_commitEx2(CORBA::Long, ZEP_ZEPi_InfoWireObjectIDExs_out) {
  Refuse(u"prepare_commitEx2");
}

void RefusingInfoStoreEx3::getUIDs(CORBA::Long, ZEP_ZEPi_UIDs_out) { Refuse(u"getUIDs"); }

CORBA::Long RefusingInfoStoreEx3::queryEx3(CORBA::Long, CORBA::Long, const CORBA::WChar*,
                                           ZEP_ZEPi_InfoWireObjects3_out, ZEP_ZEPi_InfoObjectWireIteratorEx3_out) {
  Refuse(u"queryEx3");
}

CORBA::Long RefusingInfoStoreEx3::commitEx3(CORBA::Long, CORBA::Long, const ZEP_ZEPi_InfoWireObjects3&,
                                            ZEP_ZEPi_InfoWireObjects3_out) {
  Refuse(u"commitEx3");
}

CORBA::Long RefusingInfoStoreEx3::prepare_commitEx3(CORBA::Long, CORBA::Long, ZEP_ZEPi_InfoWireObjectIDExs_out) {
  Refuse(u"prepare_commitEx3");
}

void RefusingInfoStoreEx3::freeEx3(CORBA::Long) { Refuse(u"freeEx3"); }

void RefusingInfoStoreEx3::getUIDsEx3(CORBA::Long, CORBA::Long, ZEP_ZEPi_UIDs_out) { Refuse(u"getUIDsEx3"); }

// Uses the Refuse inherited from RefusingInfoStoreEx3, so one override of RaiseRefusal covers the
// operations added here as well.
void RefusingInfoStoreEx4::batchQuery(CORBA::Long, const ZEP_ZEPi_QueryStringBatch3&,
                                      ZEP_ZEPi_InfoWireObjectsBatch3_out, ZEP_ZEPi_InfoObjectWireIteratorBatch3_out) {
  Refuse(u"batchQuery");
}

CORBA::Long RefusingInfoStoreEx4::commitEx4(CORBA::Long, CORBA::Long, const ZEP_ZEPi_InfoWireObjects3&,
                                            ZEP_ZEPi_InfoWireObjects3_out, ZEP_SeqAny_out, ZEP_SeqAny_out) {
  Refuse(u"commitEx4");
}

}  // namespace ZepDemo
