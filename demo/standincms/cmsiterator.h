#ifndef STANDINCMS_CMSITERATOR_H
#define STANDINCMS_CMSITERATOR_H

// The rest of a query's rows after its first sequence, a page per
// getNextBatchEx3 with the more-data flag; or, endless, the same rows again
// and again, always with more data. free is written as a line.

#include <mutex>
#include <vector>

#include <zepinames.h>

namespace StandInCms {

class CmsIterator : public ZEP_ZEPi_InfoObjectWireIteratorEx3_skel {
 public:
  CmsIterator(std::vector<ZEP_ZEPi_info_wire_ob3> rows, CORBA::ULong pageSize, bool endless);

  CORBA::Long getNextBatchEx3(CORBA::Long flags, ZEP_ZEPi_InfoWireObjects3_out objects,
                              CORBA::Boolean& more) override;
  void free() override;
  CORBA::WChar* getQueryString() override;
  CORBA::Long getNextBatch(ZEP_ZEPi_InfoWireObjects_out objects, CORBA::Boolean& more) override;
  CORBA::Boolean moreData() override;

 private:
  const std::vector<ZEP_ZEPi_info_wire_ob3> rows_;
  const CORBA::ULong pageSize_;
  const bool endless_;
  std::mutex mutex_;
  size_t next_ = 0;
};

}  // namespace StandInCms

#endif
