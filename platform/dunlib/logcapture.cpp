/*
 * Collects log records in memory for as long as the capture is installed. The logger reads the
 * switches and adds records through CaptureAccess, while readers take copies; both sides lock the
 * capture's own mutex around the vectors.
 */
#include "dunlib/logcapture.h"

#include <utility>

#include "dunlib/logger_impl.h"

namespace Dunlib400 {
namespace {

template <class Record>
std::vector<Record> CopyUnder(std::mutex& mutex, const std::vector<Record>& records) {
  // The returned copy is complete before the lock is released.
  std::lock_guard<std::mutex> lock(mutex);
  return records;
}

template <class Record>
void AppendUnder(std::mutex& mutex, std::vector<Record>& records, Record record) {
  // The logger adds records with its core mutex held, so the order is core mutex, then capture
  // mutex. Calling the logger while holding the capture mutex could deadlock.
  std::lock_guard<std::mutex> lock(mutex);
  records.push_back(std::move(record));
}

}  // namespace

// Installing comes after all members are built, as records from other threads may arrive at once.
SLogCapture::SLogCapture(SLogSwitches switches) : switches_(std::move(switches)) { detail::InstallCapture(this); }

// Runs before the members are destroyed, so the logger drops its pointer while they still exist.
SLogCapture::~SLogCapture() { detail::RemoveCapture(this); }

std::vector<STraceRecord> SLogCapture::Traces() const { return CopyUnder(mutex_, traces_); }

std::vector<SAssertRecord> SLogCapture::Assertions() const { return CopyUnder(mutex_, assertions_); }

std::vector<SEventRecord> SLogCapture::Events() const { return CopyUnder(mutex_, events_); }

std::vector<STraceQuery> SLogCapture::Queries() const { return CopyUnder(mutex_, queries_); }

void SLogCapture::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  traces_.clear();
  assertions_.clear();
  events_.clear();
  queries_.clear();
}

namespace detail {

// Needs no capture lock, because switches_ is const.
const SLogSwitches& CaptureAccess::Switches(const SLogCapture& capture) { return capture.switches_; }

void CaptureAccess::Add(SLogCapture& capture, STraceRecord record) {
  AppendUnder(capture.mutex_, capture.traces_, std::move(record));
}

void CaptureAccess::Add(SLogCapture& capture, SAssertRecord record) {
  AppendUnder(capture.mutex_, capture.assertions_, std::move(record));
}

void CaptureAccess::Add(SLogCapture& capture, SEventRecord record) {
  AppendUnder(capture.mutex_, capture.events_, std::move(record));
}

void CaptureAccess::Add(SLogCapture& capture, STraceQuery query) {
  AppendUnder(capture.mutex_, capture.queries_, std::move(query));
}

}  // namespace detail
}  // namespace Dunlib400
