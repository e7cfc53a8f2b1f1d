/*
 * Repeats the manager's locate and ping calls until the thread is stopped. run() alternates
 * round(), which drives the manager, with a wait that PassSchedule picks from whether servers are
 * known and from m_interval. The interval is read after the pass, so a value stored by
 * set_sleeping_interval counts from the next wait computed.
 */
#include "yorvsimplefactorymgrthread.h"

#include <dunlib/logger.h>
#include <dunlib/registry.h>
#include <dunlib/registryexception.h>
#include <zeplibhelper/yorvsimplefactorymgr.h>

#include "passschedule.h"

namespace Zeplibhelper400::detail {

namespace {

// A registry exception while reading the setting yields DEFAULT_INTERVAL_MS, so it does not escape
// into the constructor.
int64_t IntervalOption() {
  try {
    return IntervalFromSetting(Dunlib400::OptionsRegistry().ReadValue(u"PingServerInterval"));
  } catch (const Dunlib400::SRegistryException&) {
    return DEFAULT_INTERVAL_MS;
  }
}

}  // namespace

YORVSimpleFactoryMgrThread::YORVSimpleFactoryMgrThread(YORVSimpleFactoryMgr& manager)
    : TerminatingThread("YORVSimpleFactoryMgrThread"), m_interval(IntervalOption()), m_manager(manager) {}

bool YORVSimpleFactoryMgrThread::round() {
  STRACE(0, u"YORVSimpleFactoryMgrThread::run: LocateNamingService");
  m_manager.LocateNamingService();
  // Stop is tested between the steps so that a stopped thread starts no further manager call.
  if (isStopped()) return false;
  STRACE(0, u"YORVSimpleFactoryMgrThread::run: SendPingToNewServers");
  m_manager.SendPingToNewServers(false);
  if (isStopped()) return false;
  STRACE(0, u"YORVSimpleFactoryMgrThread::run: SendPingToAllServers");
  m_manager.SendPingToAllServers(false);
  return !isStopped();
}

void YORVSimpleFactoryMgrThread::run() {
  PassSchedule schedule;
  while (!isStopped()) {
    // A pass that throws is logged and still followed by the computed wait, so one failure does
    // not end the monitoring.
    try {
      if (!round()) break;
    } catch (...) {
      STRACE(0, u"YORVSimpleFactoryMgrThread::run Name(%1): unknown exception!", m_manager.GetName());
    }
    const int64_t wait = schedule.AfterPass(m_manager.GetNumKnownServers() > 0, m_interval);
    STRACE(0, u"YORVSimpleFactoryMgrThread::run: waiting %1 ms", wait);
    if (sleep_with_stop_alarm(std::chrono::milliseconds(wait))) break;
  }
  STRACE(0, u"YORVSimpleFactoryMgrThread Name(%1) exited ..", m_manager.GetName());
}

}  // namespace Zeplibhelper400::detail
