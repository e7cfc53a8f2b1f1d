#ifndef ZEPFRAMEWORK_KVRREGISTRY_H
#define ZEPFRAMEWORK_KVRREGISTRY_H

// KVRRegistry: the connection settings of the service manager, the key
// "KVR" below the company key in the machine hive (Software/Velmarch/KVR),
// with `subKey` appended when it is not empty. Its values are texts:
//
//   "NumericIP", "IPv4Server", "IPv6Server", "ConnectionPool",
//   "ConnectionTimeout", "ThreadPoolSize"
//
//   KVRRegistry kvr(u"");
//   SWCharString timeout = kvr.ReadValue(u"ConnectionTimeout");   // "" when unset

#include <dunlib/registry.h>

namespace Zeplibhelper400 {

class KVRRegistry : public Dunlib400::CompanyRegistry {
 public:
  explicit KVRRegistry(const Dunlib400::SWCharString& subKey);
};

}  // namespace Zeplibhelper400

#endif
