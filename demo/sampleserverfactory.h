#ifndef ZEPDEMO_SAMPLESERVERFACTORY_H
#define ZEPDEMO_SAMPLESERVERFACTORY_H

// The sample server's factory: a ServiceFactory whose configuration, which
// the CMS pushes, has one long parameter on its container, "Rows": the most
// rows a query of the sample repository answers (1 to 100, default 100;
// error id 3 otherwise). Each configuration change resolves it with
// GetParam from the desired and the last good value, hands it to the
// repository and publishes what was applied.

#include <cstdint>

#include "sampleinfostore.h"
#include "servicefactory.h"

namespace ZepDemo {

class SampleServerFactory : public ServiceFactory {
 public:
  SampleServerFactory(CORBA::ORB_ptr orb, std::wstring versionInfo, const Registration& registration,
                      SampleInfoStore& store);

 protected:
  void SIConfigChangeNotification() override;

 private:
  SampleInfoStore& store_;
};

}  // namespace ZepDemo

#endif
