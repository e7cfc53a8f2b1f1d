#ifndef STANDINCMS_CMSINFOSTORE_H
#define STANDINCMS_CMSINFOSTORE_H

// The stand-in CMS's repository service: queryEx3 answers the three query
// forms of cmsquery.h from the table, at most `pageSize` rows in the first
// sequence (0: all) and the rest through an iterator. Every other text is
// refused with a zep_abuse naming it. free and the iterator's free are
// written as lines. register_query takes the name of a configurable server
// of the table's models and hands the listener to the pusher (cmspusher.h);
// commit merges each of the server's responses into what it applied
// (cmsapplied.h) and writes the result as a line "commit <model>"; a
// response of a server that never registered is refused with a zep_abuse
// naming it. The other operations raise zep_abuse.
//
// Test modes: the iterator never ends (it repeats the query's rows, a page
// at a time, always with more data), or queryEx3 raises a system exception.

#include <list>
#include <mutex>

#include <omniORB4/CORBA.h>

#include "cmsapplied.h"
#include "cmspusher.h"
#include "cmstable.h"
#include "refusinginfostore.h"

namespace StandInCms {

struct StoreModes {
  CORBA::ULong pageSize = 0;
  bool endlessIterator = false;
  bool systemException = false;
};

class CmsIterator;

class CmsInfoStore : public ZepDemo::RefusingInfoStoreEx3 {
 public:
  CmsInfoStore(TableFile& table, CmsPusher& pusher, AppliedModels& applied, ServerRecord self, StoreModes modes,
               CORBA::BOA_ptr boa);
  // Disposes the iterators handed out; call it before the BOA stops.
  void DisposeIterators();

  CORBA::Long queryEx3(CORBA::Long flags, CORBA::Long options, const CORBA::WChar* queryText,
                       ZEP_ZEPi_InfoWireObjects3_out objects,
                       ZEP_ZEPi_InfoObjectWireIteratorEx3_out iterator) override;
  void free() override;

  CORBA::Long register_query(CORBA::Long, const CORBA::WChar*, CORBA::Long,
                             ZEP_ZEPi_InfoCollectionListener_ptr) override;
  CORBA::Long commit(CORBA::Long, const ZEP_ZEPi_InfoWireObjects&, ZEP_ZEPi_InfoWireObjects_out) override;
  void freeEx3(CORBA::Long) override;

 protected:
  // Raises zep_abuse naming the operation (cmsrefusal.h).
  [[noreturn]] void RaiseRefusal(const char16_t* operation) override;

 private:
  TableFile& table_;
  CmsPusher& pusher_;
  AppliedModels& applied_;
  const ServerRecord self_;
  const StoreModes modes_;
  CORBA::BOA_var boa_;
  std::mutex mutex_;
  std::list<CmsIterator*> iterators_;
};

}  // namespace StandInCms

#endif
