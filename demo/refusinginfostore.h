#ifndef ZEPDEMO_REFUSINGINFOSTORE_H
#define ZEPDEMO_REFUSINGINFOSTORE_H

// Repository services (InfoStoreEx3, InfoStoreEx4) whose every operation is
// refused: it calls RaiseRefusal with the operation's name, and raises
// NO_IMPLEMENT if that returns. A servant derives from one, may raise its
// own exception in RaiseRefusal, and overrides only the operations it serves.

#include <zepinames.h>

namespace ZepDemo {

class RefusingInfoStoreEx3 : public virtual ZEP_ZEPi_InfoStoreEx3_skel {
 public:
  CORBA::Long query(CORBA::Long, const CORBA::WChar*, ZEP_ZEPi_InfoWireObjects_out) override;
  CORBA::Long register_query(CORBA::Long, const CORBA::WChar*, CORBA::Long,
                             ZEP_ZEPi_InfoCollectionListener_ptr) override;
  void unregister_query(CORBA::Long) override;
  CORBA::Long commit(CORBA::Long, const ZEP_ZEPi_InfoWireObjects&, ZEP_ZEPi_InfoWireObjects_out) override;
  CORBA::Long prepare_commit(CORBA::Long, ZEP_ZEPi_InfoWireObjectIDs_out) override;
  void free() override;
  CORBA::Long queryEx(CORBA::Long, const CORBA::WChar*, ZEP_ZEPi_InfoWireObjects_out,
                      ZEP_ZEPi_InfoObjectWireIterator_out) override;
  CORBA::Long prepare_commitEx2(CORBA::Long, ZEP_ZEPi_InfoWireObjectIDExs_out) override;
  void getUIDs(CORBA::Long, ZEP_ZEPi_UIDs_out) override;
  CORBA::Long queryEx3(CORBA::Long, CORBA::Long, const CORBA::WChar*, ZEP_ZEPi_InfoWireObjects3_out,
                       ZEP_ZEPi_InfoObjectWireIteratorEx3_out) override;
  CORBA::Long commitEx3(CORBA::Long, CORBA::Long, const ZEP_ZEPi_InfoWireObjects3&,
                        ZEP_ZEPi_InfoWireObjects3_out) override;
  CORBA::Long prepare_commitEx3(CORBA::Long, CORBA::Long, ZEP_ZEPi_InfoWireObjectIDExs_out) override;
  void freeEx3(CORBA::Long) override;
  void getUIDsEx3(CORBA::Long, CORBA::Long, ZEP_ZEPi_UIDs_out) override;

 protected:
  // The servant's own exception for a refused operation; by default none.
  virtual void RaiseRefusal(const char16_t* operation);
  [[noreturn]] void Refuse(const char16_t* operation);
};

class RefusingInfoStoreEx4 : public RefusingInfoStoreEx3, public virtual ZEP_ZEPi_InfoStoreEx4_skel {
 public:
  void batchQuery(CORBA::Long, const ZEP_ZEPi_QueryStringBatch3&, ZEP_ZEPi_InfoWireObjectsBatch3_out,
                  ZEP_ZEPi_InfoObjectWireIteratorBatch3_out) override;
  CORBA::Long commitEx4(CORBA::Long, CORBA::Long, const ZEP_ZEPi_InfoWireObjects3&, ZEP_ZEPi_InfoWireObjects3_out,
                        ZEP_SeqAny_out, ZEP_SeqAny_out) override;
};

}  // namespace ZepDemo

#endif
