/*
 * Hands out a fixed list of rows page by page; next_ remembers the position between calls, and the
 * mutex keeps concurrent batches from taking the same position.
 */
#include "cmsiterator.h"

#include <algorithm>

#include "lineoutput.h"
#include "cmsrefusal.h"

namespace StandInCms {

// The page size is raised to at least 1, so that with a pageSize of 0 a batch still moves forward.
CmsIterator::CmsIterator(std::vector<ZEP_ZEPi_info_wire_ob3> rows, CORBA::ULong pageSize, bool endless)
    : rows_(std::move(rows)), pageSize_(std::max<CORBA::ULong>(pageSize, 1)), endless_(endless) {}

CORBA::Long CmsIterator::getNextBatchEx3(CORBA::Long, ZEP_ZEPi_InfoWireObjects3_out objects, CORBA::Boolean& more) {
  std::lock_guard<std::mutex> lock(mutex_);
  ZEP_ZEPi_InfoWireObjects3_var page = new ZEP_ZEPi_InfoWireObjects3;
  // Endless over no rows: empty pages, still with more data.
  const size_t count = endless_ ? (rows_.empty() ? 0 : pageSize_) : std::min<size_t>(pageSize_, rows_.size() - next_);
  page->length(static_cast<CORBA::ULong>(count));
  for (CORBA::ULong i = 0; i < count; ++i) {
    // Wraps to the start: 3 rows with a page size of 2 come out as 1 2, 3 1, 2 3.
    if (endless_ && next_ == rows_.size()) next_ = 0;
    page[i] = rows_[next_++];
  }
  more = endless_ || next_ < rows_.size();
  objects = page._retn();
  return static_cast<CORBA::Long>(count);
}

void CmsIterator::free() { ZepDemo::WriteLine("free iterator"); }

CORBA::WChar* CmsIterator::getQueryString() { RefuseOperation(u"getQueryString"); }

CORBA::Long CmsIterator::getNextBatch(ZEP_ZEPi_InfoWireObjects_out, CORBA::Boolean&) {
  RefuseOperation(u"getNextBatch");
}

// Uses the same test as the more flag of getNextBatchEx3, so the two agree.
CORBA::Boolean CmsIterator::moreData() {
  std::lock_guard<std::mutex> lock(mutex_);
  return endless_ || next_ < rows_.size();
}

}  // namespace StandInCms
