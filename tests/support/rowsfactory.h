#ifndef ZEPTEST_ROWSFACTORY_H
#define ZEPTEST_ROWSFACTORY_H

// A configurable server factory with one long parameter, "Rows" (1 to 1000,
// default 10; error id 7 otherwise), on each container: resolved with
// GetParam from the desired and last good values and published.

#include <atomic>

#include <zeplibhelper/siconfigactualbuilder.h>
#include <zeplibhelper/siconfigactualreader.h>
#include <zeplibhelper/siconfighelper.h>
#include <zeplibhelper/siconfigreader.h>
#include <zeplibhelper/yorvsimplefactory2.h>

namespace ZepTest {

class RowsFactory : public Zeplibhelper400::YORVSimpleFactory2 {
 public:
  static constexpr int32_t kRefused = 7;
  using YORVSimpleFactory2::YORVSimpleFactory2;

  int32_t rows() const { return m_rows; }

 protected:
  void SIConfigChangeNotification() override {
    using namespace Zeplibhelper400;
    auto reader = getConfigReader();
    auto lastGood = getConfigActualReader();
    StackSIConfigActualBuilder services(*this, SIConfigHelper::SERVICE_EDGE);
    StackSIConfigActualBuilder containers(*this, SIConfigHelper::CONTAINER_EDGE);
    std::vector<int32_t> ids;
    reader->getContainerIds(ids);
    bool valid = true;
    for (int32_t id : ids) {
      auto desired = reader->getContainerParams(id);
      if (!desired) continue;
      SIConfigParamSetUnion params(desired, lastGood->getContainerParams(id));
      int32_t rows = 0;
      if (SIConfigHelper::GetParam(u"Rows", params, containers.setParamSet(desired->getSetName()), Check, false, 10,
                                   nullptr, rows))
        m_rows = rows;
      else
        valid = false;
    }
    publishConfiguration(services, containers, valid);
  }

 private:
  static int32_t Check(int32_t& rows, void*) { return rows >= 1 && rows <= 1000 ? 0 : kRefused; }

  std::atomic<int32_t> m_rows{0};
};

}  // namespace ZepTest

#endif
