#ifndef ZEPLIBHELPER_SERVERFACTORY_YORVSIMPLEFACTORYNSTHREAD_H
#define ZEPLIBHELPER_SERVERFACTORY_YORVSIMPLEFACTORYNSTHREAD_H

// YORVSimpleFactoryNSThread ("YORVNSRebind"): binds a server factory that
// could not reach the name service at start-up. Every RETRY_MS it
// reconnects its own handle (a duplicate of the factory's) and binds; it
// ends at the first bind. "Already bound" or "invalid name" end it too and
// shut the hosting server down (SIServerController::shutdown, which hands
// the stop to a thread of its own). stop() ends its wait at once.
//
// SIServerStopThread: one shot; runs the stop of the process's server
// (SIServerController), off the ORB's request thread.

#include <atomic>
#include <chrono>

#include <cosnaming/nsclientlibrary.h>
#include <dunlib/terminatingthread.h>
#include <omniORB4/CORBA.h>

namespace Zeplibhelper400::detail {

class YORVSimpleFactoryNSThread : public Dunlib400::TerminatingThread {
 public:
  static constexpr std::chrono::milliseconds RETRY_MS{5000};

  // handle: the factory's, duplicated here; factory: borrowed, a reference
  // kept; bound: set when this thread bound the factory.
  static Dunlib400::JTCHandleT<Dunlib400::TerminatingThread> Create(
      const NSClientLibrary& ns, NS_Handle handle, CORBA::Object_ptr factory, const Dunlib400::SWCharString& name,
      const Dunlib400::SWCharString& kind, const Dunlib400::SWCharString& context,
      const Dunlib400::SWCharString& socksRoute, const Dunlib400::SWCharString& nameServer, std::atomic<bool>& bound);

  void run() override;

 protected:
  ~YORVSimpleFactoryNSThread() override;

 private:
  YORVSimpleFactoryNSThread(const NSClientLibrary& ns, NS_Handle handle, CORBA::Object_ptr factory,
                            const Dunlib400::SWCharString& name, const Dunlib400::SWCharString& kind,
                            const Dunlib400::SWCharString& context, const Dunlib400::SWCharString& socksRoute,
                            const Dunlib400::SWCharString& nameServer, std::atomic<bool>& bound);
  // One reconnect and bind; true when the thread has finished, with
  // mustShutDown set after a final refusal.
  bool tryOnce(bool& mustShutDown);

  const NSClientLibrary& m_ns;
  NS_Handle m_hNameServer;
  const Dunlib400::SWCharString m_name;
  const Dunlib400::SWCharString m_kind;
  const Dunlib400::SWCharString m_context;
  const Dunlib400::SWCharString m_nameServer;
  const Dunlib400::SWCharString m_socksRoute;
  // Released at the end of run(): the thread's last reference may be dropped
  // on the thread itself after a join, even while the process ends, so the
  // destructor must not touch the ORB (a nil _var would).
  CORBA::Object_ptr m_factory;
  std::atomic<bool>& m_bound;  // the factory's, which joins this thread before it goes
};

class SIServerStopThread : public Dunlib400::JTCThread {
 public:
  SIServerStopThread() : JTCThread("SIServerStopThread") {}
  void run() override;
};

}  // namespace Zeplibhelper400::detail

#endif
