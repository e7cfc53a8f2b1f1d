#ifndef ZEPDEMO_SAMPLEFACTORY_H
#define ZEPDEMO_SAMPLEFACTORY_H

// The server factory of the sample server: it hosts one service, "InfoStore",
// and answers newService for it with the reference it was given. killServer
// only records the request; the server's main thread waits for it and stops
// the ORB outside the upcall (WaitForKill).

#include <condition_variable>
#include <mutex>

#include <implservnames.h>

namespace ZepDemo {

class SampleFactory : public ImplServ_YORVFactory_skel {
 public:
  // Borrows infoStore and duplicates it for each caller.
  explicit SampleFactory(CORBA::Object_ptr infoStore);

  // Blocks until a client has called killServer.
  void WaitForKill();

  CORBA::Object_ptr newService(const CORBA::WChar* serviceName,
                               const CORBA::WChar* userUri) override;
  CORBA::WChar* versionInfo() override;
  CORBA::WChar* getVersion() override;
  CORBA::WChar* startTime() override;
  CORBA::Float getZEPSchema() override;
  CORBA::Boolean isServerReady() override;
  CORBA::Boolean isServerShutdownPending() override;
  CORBA::Object_ptr newBrowser(const CORBA::WChar* browserName,
                               const CORBA::WChar* userUri) override;
  void killServer(CORBA::UShort how) override;
  CORBA::Boolean isShareable() override;
  CORBA::Boolean isTerminateOnIdle() override;
  CORBA::Long maxConnects() override;
  CORBA::Long currentConnects() override;
  ZEP_SeqNames* getServices() override;
  CORBA::Float getServiceSchema(const CORBA::WChar* serviceName) override;
  ImplServ_YORVFactory::SeqObjects* newServices(const ZEP_SeqNames& serviceNames,
                                                const ZEP_SeqNames& userUris) override;

 private:
  CORBA::Object_var infoStore_;
  std::mutex mutex_;
  std::condition_variable killed_;
  bool killRequested_ = false;
};

}  // namespace ZepDemo

#endif
