#ifndef ZEPLIBHELPER_SERVERFACTORY_YORVSIMPLEFACTORYMGRTHREAD_H
#define ZEPLIBHELPER_SERVERFACTORY_YORVSIMPLEFACTORYMGRTHREAD_H

// YORVSimpleFactoryMgrThread: the factory manager's monitoring thread.
// Each round locates the name service, runs a discovery pass and a check
// pass, then waits as PassSchedule says. doWorkNow ends the current or the
// next wait; stop ends the thread at its next check, a wait at once.

#include <atomic>
#include <cstdint>

#include <dunlib/terminatingthread.h>

namespace Zeplibhelper400 {
class YORVSimpleFactoryMgr;
}

namespace Zeplibhelper400::detail {

class YORVSimpleFactoryMgrThread : public Dunlib400::TerminatingThread {
 public:
  // The interval: "PingServerInterval" of the options.
  explicit YORVSimpleFactoryMgrThread(YORVSimpleFactoryMgr& manager);

  void run() override;
  void doWorkNow() { awake(); }
  void set_sleeping_interval(int64_t milliseconds) { m_interval = milliseconds; }

 private:
  // One round; false when the thread was stopped in it.
  bool round();

  std::atomic<int64_t> m_interval;
  YORVSimpleFactoryMgr& m_manager;
};

}  // namespace Zeplibhelper400::detail

#endif
