#ifndef ZEPSOAK_SOAKTALLY_H
#define ZEPSOAK_SOAKTALLY_H

// What the fail-over soak records: the timeline of live servers and live
// CMSs as the driver makes them, one record per proxied call, and the
// figures of a run.
//
// A live server runs (not stopped) and is filed in a running CMS's table; a
// live CMS runs. A call's bound is its timed-out stub calls times T, plus P,
// plus 1 s, and T more when a stopped server was resumed or killed during it
// (a stub call it held then ends, late but not timed out). A code 16 is excused
// when, at some moment of the call, no server or no CMS was live.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ZepSoak {

using Clock = std::chrono::steady_clock;

class Timeline {
 public:
  void Record(int liveServers, int liveCmss) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_points.push_back({Clock::now(), liveServers, liveCmss});
  }

  void RecordRelease() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_releases.push_back(Clock::now());
  }

  bool ReleaseDuring(Clock::time_point from, Clock::time_point to) const {
    std::lock_guard<std::mutex> guard(m_lock);
    return std::any_of(m_releases.begin(), m_releases.end(),
                       [&](Clock::time_point at) { return at >= from && at <= to; });
  }

  // Whether no server or no CMS was live at some moment of [from, to].
  bool NoneLiveDuring(Clock::time_point from, Clock::time_point to) const {
    std::lock_guard<std::mutex> guard(m_lock);
    for (size_t i = 0; i < m_points.size(); ++i) {
      const Clock::time_point until = i + 1 < m_points.size() ? m_points[i + 1].at : Clock::time_point::max();
      if (until < from || m_points[i].at > to) continue;
      if (m_points[i].servers == 0 || m_points[i].cmss == 0) return true;
    }
    return false;
  }

 private:
  struct Point {
    Clock::time_point at;
    int servers;
    int cmss;
  };
  mutable std::mutex m_lock;
  std::vector<Point> m_points;
  std::vector<Clock::time_point> m_releases;
};

enum class Cause { NONE, REFUSED, SILENT, CMS };

inline const char* NameOf(Cause cause) {
  switch (cause) {
    case Cause::REFUSED:
      return "refused";
    case Cause::SILENT:
      return "silent";
    case Cause::CMS:
      return "CMS";
    case Cause::NONE:
      break;
  }
  return "none";
}

struct Call {
  Clock::time_point start;
  Clock::time_point end;
  int code = -1;  // the framework's error code; -1 answered, -2 lost
  bool right = false;
  int timedOutStubCalls = 0;
  bool heldByAStoppedServer = false;
  Cause cause = Cause::NONE;               // of a call that failed over and was answered
  Clock::duration failover{};              // from its first failed stub call to its answer
  std::string lostReason;
};

class Tally {
 public:
  Tally(std::chrono::milliseconds callTimeout, std::chrono::milliseconds probeTimeout)
      : m_callTimeout(callTimeout), m_probeTimeout(probeTimeout) {}

  void Add(const Call& call, bool excused16) {
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_calls;
    if (call.right) ++m_right;
    if (call.code == -2) {
      ++m_lost;
      if (m_lostReasons.size() < 10) m_lostReasons.push_back(call.lostReason);
    } else if (call.code >= 0) {
      ++m_byCode[call.code];
      if (call.code == 16 && !excused16 && m_unexcused16++ == 0) m_firstUnexcused16 = call.start;
    }
    if (call.end - call.start > Bound(call)) {
      ++m_over;
      if (m_overCalls.size() < 10) m_overCalls.push_back(call);
    }
    if (call.code == -1 && call.cause != Cause::NONE) m_failovers[call.cause].push_back(call.failover);
  }

  bool Passed() const { return m_lost == 0 && m_over == 0 && m_unexcused16 == 0; }

  std::string Report() const {
    std::lock_guard<std::mutex> guard(m_lock);
    std::string text = "calls " + std::to_string(m_calls) + ", right answers " + std::to_string(m_right) +
                       ", lost " + std::to_string(m_lost) + "\n  by code:";
    if (m_byCode.empty()) text += " none";
    for (const auto& [code, count] : m_byCode) text += " " + std::to_string(code) + ": " + std::to_string(count);
    text += "\n  code 16 while a live server and a live CMS were known: " + std::to_string(m_unexcused16) +
            (m_unexcused16 ? " (the first " + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                              m_firstUnexcused16 - m_started).count()) +
                                 " ms into the run)"
                           : std::string()) +
            "\n  over (timed-out stub calls x T) + P + 1 s: " + std::to_string(m_over) + "\n  fail-over (ms):";
    std::vector<Clock::duration> all;
    for (const auto& [cause, times] : m_failovers) {
      text += std::string(" ") + NameOf(cause) + " " + Percentiles(times) + ";";
      all.insert(all.end(), times.begin(), times.end());
    }
    text += " all " + Percentiles(all) + "\n";
    for (const std::string& reason : m_lostReasons) text += "  lost: " + reason + "\n";
    for (const Call& call : m_overCalls)
      text += "  over: " + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(call.end - call.start).count()) +
              " ms, code " + std::to_string(call.code) + ", " + std::to_string(call.timedOutStubCalls) +
              " timed-out stub calls, " + NameOf(call.cause) + "\n";
    return text;
  }

 private:
  Clock::duration Bound(const Call& call) const {
    return (call.timedOutStubCalls + (call.heldByAStoppedServer ? 1 : 0)) * m_callTimeout + m_probeTimeout +
           std::chrono::seconds(1);
  }

  static std::string Percentiles(std::vector<Clock::duration> times) {
    if (times.empty()) return "n=0";
    std::sort(times.begin(), times.end());
    const auto at = [&](double q) {
      const auto index = std::min(times.size() - 1, static_cast<size_t>(q * static_cast<double>(times.size())));
      return std::to_string(std::chrono::duration<double, std::milli>(times[index]).count()).substr(0, 8);
    };
    return "n=" + std::to_string(times.size()) + " p50 " + at(0.5) + " p99 " + at(0.99);
  }

  const Clock::time_point m_started = Clock::now();
  Clock::time_point m_firstUnexcused16;
  const std::chrono::milliseconds m_callTimeout;
  const std::chrono::milliseconds m_probeTimeout;
  mutable std::mutex m_lock;
  int64_t m_calls = 0;
  int64_t m_right = 0;
  int64_t m_lost = 0;
  int64_t m_over = 0;
  int64_t m_unexcused16 = 0;
  std::map<int, int64_t> m_byCode;
  std::map<Cause, std::vector<Clock::duration>> m_failovers;
  std::vector<std::string> m_lostReasons;
  std::vector<Call> m_overCalls;
};

}  // namespace ZepSoak

#endif
