#ifndef ZEPTEST_ROWSFACTORY_H
#define ZEPTEST_ROWSFACTORY_H

// A configurable server factory with one long parameter, "Rows" (1 to 1000,
// default 10; error id 7 otherwise), on each container: resolved with
// GetParam from the desired and last good values and published.

#include <atomic>

#include <zeplibhelper/yorvsimplefactory2.h>

#include "rowsparameter.h"

namespace ZepTest {

class RowsFactory : public Zeplibhelper400::YORVSimpleFactory2 {
 public:
  static constexpr int32_t kRefused = 7;
  using YORVSimpleFactory2::YORVSimpleFactory2;

  int32_t rows() const { return m_rows; }

 protected:
  void SIConfigChangeNotification() override {
    ZepDemo::PublishRows(*this, {1000, 10, kRefused}, [this](int32_t rows) { m_rows = rows; });
  }

 private:
  std::atomic<int32_t> m_rows{0};
};

}  // namespace ZepTest

#endif
