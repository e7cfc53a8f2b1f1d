#ifndef ZEPDEMO_SAMPLEINFOSTORE_H
#define ZEPDEMO_SAMPLEINFOSTORE_H

// A repository service with a handful of fixed info objects: a query on the
// table KX_INFOOBJECTS answers all of them; a query naming any other table
// raises zep_abuse (error 10, message 90001 with the table's name). Only
// query and free do anything; the other operations raise zep_abuse (error
// 11, message 90002), since the sample holds nothing to commit or listen to.

#include <zepinames.h>

namespace ZepDemo {

class SampleInfoStore : public ZEP_ZEPi_InfoStore_skel {
 public:
  CORBA::Long query(CORBA::Long flags, const CORBA::WChar* queryText,
                    ZEP_ZEPi_InfoWireObjects_out objects) override;
  CORBA::Long register_query(CORBA::Long flags, const CORBA::WChar* queryText,
                             CORBA::Long interval,
                             ZEP_ZEPi_InfoCollectionListener_ptr listener) override;
  void unregister_query(CORBA::Long queryId) override;
  CORBA::Long commit(CORBA::Long flags, const ZEP_ZEPi_InfoWireObjects& objects,
                     ZEP_ZEPi_InfoWireObjects_out committed) override;
  CORBA::Long prepare_commit(CORBA::Long count, ZEP_ZEPi_InfoWireObjectIDs_out ids) override;
  void free() override;
};

}  // namespace ZepDemo

#endif
