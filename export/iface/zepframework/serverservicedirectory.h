#ifndef ZEPFRAMEWORK_SERVERSERVICEDIRECTORY_H
#define ZEPFRAMEWORK_SERVERSERVICEDIRECTORY_H

// ServerServiceDirectory: finds the objects that describe the services of
// the central server of the spec (the children of the services folder). It
// appends to the rows it is given; the spec's name and kind and the like flag
// play no part. Failures: ZEPFrameworkException 0 (zep_abuse), 10 (system
// exception), 13 (out of memory).

#include <zepframework/rawcmsdirectory.h>

namespace Zeplibhelper400 {

class ServerServiceDirectory : public RawCMSDirectory {
 public:
  void find(const Dunlib400::CSmartRefCountPtr<ServerSpec>& spec, const Dunlib400::SWCharString& uri,
            const Dunlib400::SWCharString& propertyList, int like, Rows& out) override;

 protected:
  ~ServerServiceDirectory() override = default;
};

}  // namespace Zeplibhelper400

#endif
