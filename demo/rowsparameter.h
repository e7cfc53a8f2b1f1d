#ifndef ZEPDEMO_ROWSPARAMETER_H
#define ZEPDEMO_ROWSPARAMETER_H

// A configurable server factory's one long parameter "Rows" on each of its
// containers. PublishRows, called from SIConfigChangeNotification, resolves
// it with GetParam from the desired and the last good value (from 1 to
// `maxRows`, else the error id `refusedId`), hands each resolved value to
// `apply` and publishes what was applied, valid when every container
// resolved.

#include <cstdint>
#include <functional>

#include <zeplibhelper/yorvsimplefactory2.h>

namespace ZepDemo {

struct RowsRule {
  int32_t maxRows;
  int32_t defaultRows;
  int32_t refusedId;
};

void PublishRows(Zeplibhelper400::YORVSimpleFactory2& factory, RowsRule rule,
                 const std::function<void(int32_t rows)>& apply);

}  // namespace ZepDemo

#endif
