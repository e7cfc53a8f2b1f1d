#include "dunlib/logcapture.h"

#include "dunlib/logger_impl.h"

namespace Dunlib400 {

SLogCapture::SLogCapture(SLogSwitches switches) : switches_(std::move(switches)) { detail::InstallCapture(this); }

SLogCapture::~SLogCapture() { detail::RemoveCapture(this); }

std::vector<STraceRecord> SLogCapture::Traces() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return traces_;
}

std::vector<SAssertRecord> SLogCapture::Assertions() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return assertions_;
}

std::vector<SEventRecord> SLogCapture::Events() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return events_;
}

std::vector<STraceQuery> SLogCapture::Queries() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queries_;
}

void SLogCapture::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  traces_.clear();
  assertions_.clear();
  events_.clear();
  queries_.clear();
}

namespace detail {

const SLogSwitches& CaptureAccess::Switches(const SLogCapture& capture) { return capture.switches_; }

void CaptureAccess::Add(SLogCapture& capture, STraceRecord record) {
  std::lock_guard<std::mutex> lock(capture.mutex_);
  capture.traces_.push_back(std::move(record));
}

void CaptureAccess::Add(SLogCapture& capture, SAssertRecord record) {
  std::lock_guard<std::mutex> lock(capture.mutex_);
  capture.assertions_.push_back(std::move(record));
}

void CaptureAccess::Add(SLogCapture& capture, SEventRecord record) {
  std::lock_guard<std::mutex> lock(capture.mutex_);
  capture.events_.push_back(std::move(record));
}

void CaptureAccess::Add(SLogCapture& capture, STraceQuery query) {
  std::lock_guard<std::mutex> lock(capture.mutex_);
  capture.queries_.push_back(std::move(query));
}

}  // namespace detail
}  // namespace Dunlib400
