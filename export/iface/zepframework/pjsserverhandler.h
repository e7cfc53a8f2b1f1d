#ifndef ZEPFRAMEWORK_PJSSERVERHANDLER_H
#define ZEPFRAMEWORK_PJSSERVERHANDLER_H

// PJSServerHandler: the handler of the kind "pjs". A PJS server hosts each
// service S through a factory object of its own, listed as "S_Factory_":
// filing a server fetches those factories (newServices) into their service
// bags' SI_SERVER_IOR, and getServerIOR for S answers that factory's IOR
// (false, the IOR left alone, when the server gave none). Every valid
// server's pinger is fetched; pingServers sends each server the ids of the
// services that live sessions hold on it (PingEx), with the service
// manager's read lock held only while the cache is read.

#include <cstdint>

#include <zepframework/abstractnewserverhandler.h>

namespace Zeplibhelper400 {

class PJSServerHandler : public AbstractNewServerHandler {
 public:
  static constexpr const char16_t* FACTORY_SUFFIX = u"_Factory_";
  static constexpr int32_t FACTORY_SUFFIX_LENGTH = 9;
  static constexpr const char16_t* PJS_QUERY_IDS = u"SI_SERVER_NAME, SI_SERVER_KIND, SI_SERVER_IOR, SI_DISABLED";

  PJSServerHandler();
  PJSServerHandler(const Dunlib400::SIArray<int32_t>& indexes, const Dunlib400::SIArray<QBComparator>& comparators,
                   const Dunlib400::SIArray<int32_t>& serviceIndexes,
                   const Dunlib400::SIArray<QBComparator>& serviceComparators);
  PJSServerHandler(const PJSServerHandler& other) = default;
  PJSServerHandler& operator=(const PJSServerHandler& other) = default;

  void pingServers() override;
  bool getServerIOR(const BagPtr& server, const SpecPtr& spec, String& ior) override;
  void addServices(BagPtr& server, const String& cluster, const String& serverName) override;

 protected:
  ~PJSServerHandler() override = default;

 private:
  void initialize();
};

}  // namespace Zeplibhelper400

#endif
