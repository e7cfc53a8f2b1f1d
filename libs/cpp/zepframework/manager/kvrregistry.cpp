/*
 * Hands KVR to the base class, then appends the caller's subKey.
 */
#include <zepframework/kvrregistry.h>

namespace Zeplibhelper400 {

KVRRegistry::KVRRegistry(const Dunlib400::SWCharString& subKey) : CompanyRegistry(u"KVR", true) { appendKey(subKey); }

}  // namespace Zeplibhelper400
