/*
 * Walks the containers of the desired configuration, resolves and applies a value for each, and
 * publishes the collected outcome once at the end.
 */
#include "rowsparameter.h"

#include <vector>

#include <zeplibhelper/siconfigactualbuilder.h>
#include <zeplibhelper/siconfigactualreader.h>
#include <zeplibhelper/siconfighelper.h>
#include <zeplibhelper/siconfigreader.h>

namespace ZepDemo {
namespace {

// The check GetParam is given: 0 accepts the value, anything else is the error id. Both bounds are
// inclusive, so with maxRows 100 the values 1 and 100 pass, while 0 and 101 are refused.
int32_t CheckRows(int32_t& rows, void* context) {
  const RowsRule& rule = *static_cast<const RowsRule*>(context);
  return rows >= 1 && rows <= rule.maxRows ? 0 : rule.refusedId;
}

}  // namespace

void PublishRows(Zeplibhelper400::YORVSimpleFactory2& factory, RowsRule rule,
                 const std::function<void(int32_t rows)>& apply) {
  using namespace Zeplibhelper400;
  auto desired = factory.getConfigReader();
  auto lastGood = factory.getConfigActualReader();
  StackSIConfigActualBuilder services(factory, SIConfigHelper::SERVICE_EDGE);
  StackSIConfigActualBuilder containers(factory, SIConfigHelper::CONTAINER_EDGE);
  std::vector<int32_t> containerIds;
  desired->getContainerIds(containerIds);
  bool valid = true;
  for (int32_t id : containerIds) {
    auto params = desired->getContainerParams(id);
    // A container without parameters is skipped and does not affect validity.
    if (!params) continue;
    int32_t rows = 0;
    const bool resolved =
        SIConfigHelper::GetParam(u"Rows", SIConfigParamSetUnion(params, lastGood->getContainerParams(id)),
                                 containers.setParamSet(params->getSetName()), CheckRows, false, rule.defaultRows,
                                 &rule, rows);
    if (resolved) apply(rows);
    // One failure keeps this false to the end, yet later containers are still resolved and
    // applied.
    valid = valid && resolved;
  }
  factory.publishConfiguration(services, containers, valid);
}

}  // namespace ZepDemo
