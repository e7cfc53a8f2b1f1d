#ifndef ZEPDEMO_SAMPLEINFOSTORE_H
#define ZEPDEMO_SAMPLEINFOSTORE_H

// A repository service (InfoStoreEx4) with a handful of fixed info objects:
// a query on the table KX_INFOOBJECTS answers all of them; a query naming
// any other table raises zep_abuse (error 10, message 90001 with the table's
// name). queryEx3's rows also carry SI_SERVER_NAME, the name of the server
// that answered, and no iterator. Only query, queryEx3 and the frees do
// anything; the other operations raise zep_abuse (error 11, message 90002),
// since the sample holds nothing to commit or listen to. A query answers at
// most the rows set by SetMaxRows (all until then). A queryEx3 whose options
// carry kMarkedQuery writes the line "marked query, answering in <n> ms"
// and answers after that pause, long enough for a script to stop the
// server mid-call.

#include <atomic>
#include <cstdint>
#include <string>

#include "refusinginfostore.h"

namespace ZepDemo {

class SampleInfoStore : public RefusingInfoStoreEx4 {
 public:
  static constexpr CORBA::Long kMarkedQuery = 0x100;
  static constexpr int kMarkedPauseMs = 1000;

  explicit SampleInfoStore(std::u16string serverName);

  CORBA::Long queryEx3(CORBA::Long flags, CORBA::Long options, const CORBA::WChar* queryText,
                       ZEP_ZEPi_InfoWireObjects3_out objects,
                       ZEP_ZEPi_InfoObjectWireIteratorEx3_out iterator) override;
  void freeEx3(CORBA::Long flags) override;
  void SetMaxRows(int32_t rows) { maxRows_ = rows; }

  CORBA::Long query(CORBA::Long flags, const CORBA::WChar* queryText,
                    ZEP_ZEPi_InfoWireObjects_out objects) override;
  void free() override;

 protected:
  // Raises zep_abuse (error 11, message 90002).
  [[noreturn]] void RaiseRefusal(const char16_t* operation) override;

 private:
  const std::u16string serverName_;
  std::atomic<int32_t> maxRows_{INT32_MAX};
};

}  // namespace ZepDemo

#endif
