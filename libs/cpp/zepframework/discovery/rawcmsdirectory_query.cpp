// RawCMSDirectory: running one query through its pages, and turning its
// objects into rows.

#include <zepframework/rawcmsdirectory.h>

#include <cstring>
#include <cwchar>

#include <dunlib/jtcthread.h>
#include <dunlib/logger.h>
#include <dunlib/stringconv.h>
#include <dunlib/szepstring.h>

#include "directoryproperties.h"
#include "frameworkmessages.h"
#include "outofmemory.h"

namespace Zeplibhelper400 {

using Dunlib400::SWCharString;

namespace {

constexpr const char* kSource = "RawCMSDirectory";

// Counts a query's rows, pages and bytes against the directory's bounds.
class AnswerBounds {
 public:
  // Counts a sequence before it is unpacked.
  void Add(const ZEP_ZEPi_InfoWireObjects3& objects) {
    // The totals run on over all sequences of one query, so many small batches meet the same
    // bounds as one large answer.
    rows_ += objects.length();
    // A name counts two bytes per character: a property string of 300 bytes with a name of 10
    // characters adds 320. Counting stops once the bound is passed, since the check below fails by
    // then anyway.
    for (CORBA::ULong i = 0; i < objects.length() && bytes_ <= RawCMSDirectory::MAX_QUERY_BYTES; ++i)
      bytes_ += std::strlen(objects[i].propBag.in()) + 2 * std::wcslen(objects[i].name.in());
    if (rows_ > RawCMSDirectory::MAX_QUERY_ROWS || bytes_ > RawCMSDirectory::MAX_QUERY_BYTES) Fail();
  }
  void NextBatch() {
    // Called before a batch is fetched, so the batch beyond the limit is never requested. The
    // sequence that queryEx3 itself returns is not counted as a batch.
    if (++batches_ > RawCMSDirectory::MAX_QUERY_BATCHES) Fail();
  }

 private:
  [[noreturn]] void Fail() const {
    // The message reports the three limits, not the counts reached or which one was passed.
    const SWCharString rows = Dunlib400::SWCharStringConv::ToString(RawCMSDirectory::MAX_QUERY_ROWS);
    const SWCharString batches = Dunlib400::SWCharStringConv::ToString(RawCMSDirectory::MAX_QUERY_BATCHES);
    const SWCharString bytes = Dunlib400::SWCharStringConv::ToString(RawCMSDirectory::MAX_QUERY_BYTES);
    throw ZEPFrameworkException(ZEPFrameworkException::QUERY_TOO_LARGE,
                                u"The answer of the query passes the rows, batches or bytes a query may take",
                                detail::kMsgQueryTooLarge, rows.c_str(), batches.c_str(), bytes.c_str());
  }

  uint64_t rows_ = 0;
  uint64_t bytes_ = 0;
  uint32_t batches_ = 0;
};

// Frees the iterator on the server when it goes, whichever way.
class IteratorRelease {
 public:
  // Only borrows the pointer: the owning _var must outlive this object, as it does in doQuery,
  // where it is declared earlier.
  explicit IteratorRelease(ZEP_ZEPi_InfoObjectWireIteratorEx3_ptr iterator) : iterator_(iterator) {}
  ~IteratorRelease() {
    try {
      iterator_->free();
    } catch (...) {
      STRACE_SOURCE(kSource, 0, u"Warning - doQuery(): failed to free the iterator");
    }
  }
  IteratorRelease(const IteratorRelease&) = delete;
  IteratorRelease& operator=(const IteratorRelease&) = delete;

 private:
  ZEP_ZEPi_InfoObjectWireIteratorEx3_ptr iterator_;
};

}  // namespace

// Adds the answer's rows behind those already in out and does not clear it. If a later batch fails
// or passes a bound, the rows added so far stay there; RawCMSDirectory::find therefore passes a
// local list.
void RawCMSDirectory::doQuery(ZEP_ZEPi_InfoStoreEx3_ptr store, const SWCharString& query, Rows& out) {
  Dunlib400::JTCAdoptCurrentThread adopt;
  STRACE_SOURCE(kSource, 0, u"Query from cms: %1", query);
  ZEP_ZEPi_InfoWireObjects3_var objects;
  ZEP_ZEPi_InfoObjectWireIteratorEx3_var iterator;
  const CORBA::Long count =
      store->queryEx3(QUERY_FLAGS, 0, Dunlib400::SZEPString(query).wchar(), objects.out(), iterator.out());
  STRACE_SOURCE(kSource, 0, u"RawCMSDirectory::QueryEx() returned %1 objects\n", count);
  AnswerBounds bounds;
  bounds.Add(objects.in());
  unpackToBag(objects.in(), out);
  // Without an iterator, the first sequence is the whole answer.
  if (CORBA::is_nil(iterator)) return;

  IteratorRelease release(iterator.in());
  // Starts as true so that at least one batch is fetched; from then on each call sets it.
  CORBA::Boolean more = true;
  while (more) {
    bounds.NextBatch();
    ZEP_ZEPi_InfoWireObjects3_var batch;
    iterator->getNextBatchEx3(QUERY_FLAGS, batch.out(), more);
    bounds.Add(batch.in());
    unpackToBag(batch.in(), out);
  }
}

void RawCMSDirectory::unpackToBag(const ZEP_ZEPi_InfoWireObjects3& objects, Rows& out) {
  detail::CallOrThrowOutOfMemory([&] {
    out.reserve(out.size() + objects.length());
    for (CORBA::ULong i = 0; i < objects.length(); ++i) {
      const ZEP_ZEPi_info_wire_ob3& object = objects[i];
      CPropWireObject::Ptr bag(new CPropWireObject());
      bag->Set(Dunlib400::SAsciiString(object.propBag.in()));
      // Name and id come from the object's own fields, after the property string is read. So find
      // and TakeClusterRow can rely on them even when the selected property list names neither.
      bag->SetProperty(detail::kPropName, Dunlib400::SZEPString::FromWire(object.name.in()));
      bag->SetProperty(detail::kPropId, static_cast<int>(object.uid));
      out.push_back(bag);
    }
  });
}

}  // namespace Zeplibhelper400
