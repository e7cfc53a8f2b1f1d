#ifndef DUNLIB_LOGCAPTURE_H
#define DUNLIB_LOGCAPTURE_H

// SLogCapture: while it lives, the logger's records go to it instead of the
// configured outputs, and its switches replace the configured ones. Captures
// nest: the newest one is active; removing it restores what was before.
//
//   SLogCapture capture;                              // every level, every source
//   STRACE(0, u"Begin SSL initialization");
//   EXPECT_EQ(capture.Traces().at(0).text, u"Begin SSL initialization");
//
// The readers return copies and may be called while other threads log.

#include <mutex>
#include <vector>

#include "dunlib/logrecords.h"
#include "dunlib/logsettings.h"

namespace Dunlib400 {

namespace detail {
struct CaptureAccess;
}

class SLogCapture {
 public:
  explicit SLogCapture(SLogSwitches switches = SLogSwitches::TraceEverything());
  ~SLogCapture();
  SLogCapture(const SLogCapture&) = delete;
  SLogCapture& operator=(const SLogCapture&) = delete;

  std::vector<STraceRecord> Traces() const;
  std::vector<SAssertRecord> Assertions() const;
  std::vector<SEventRecord> Events() const;
  std::vector<STraceQuery> Queries() const;
  void Clear();

 private:
  friend struct detail::CaptureAccess;

  const SLogSwitches switches_;
  mutable std::mutex mutex_;
  std::vector<STraceRecord> traces_;
  std::vector<SAssertRecord> assertions_;
  std::vector<SEventRecord> events_;
  std::vector<STraceQuery> queries_;
};

}  // namespace Dunlib400

#endif
