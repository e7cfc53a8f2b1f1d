#include "sampleserverfactory.h"

#include <vector>

#include <zeplibhelper/siconfigactualbuilder.h>
#include <zeplibhelper/siconfigactualreader.h>
#include <zeplibhelper/siconfighelper.h>
#include <zeplibhelper/siconfigreader.h>

namespace ZepDemo {
namespace {

using namespace Zeplibhelper400;

constexpr int32_t kMaxRows = 100;  // also the default
constexpr int32_t kRowsOutOfRange = 3;

int32_t CheckRows(int32_t& rows, void*) { return rows >= 1 && rows <= kMaxRows ? 0 : kRowsOutOfRange; }

}  // namespace

SampleServerFactory::SampleServerFactory(CORBA::ORB_ptr orb, std::wstring versionInfo, const Registration& registration,
                                         SampleInfoStore& store)
    : ServiceFactory(orb, std::move(versionInfo), registration), store_(store) {}

void SampleServerFactory::SIConfigChangeNotification() {
  auto desired = getConfigReader();
  auto applied = getConfigActualReader();
  StackSIConfigActualBuilder services(*this, SIConfigHelper::SERVICE_EDGE);
  StackSIConfigActualBuilder containers(*this, SIConfigHelper::CONTAINER_EDGE);
  std::vector<int32_t> containerIds;
  desired->getContainerIds(containerIds);
  bool valid = true;
  for (int32_t id : containerIds) {
    auto params = desired->getContainerParams(id);
    if (!params) continue;
    int32_t rows = 0;
    const bool resolved =
        SIConfigHelper::GetParam(u"Rows", SIConfigParamSetUnion(params, applied->getContainerParams(id)),
                                 containers.setParamSet(params->getSetName()), CheckRows, false, kMaxRows, nullptr,
                                 rows);
    if (resolved) store_.SetMaxRows(rows);
    valid = valid && resolved;
  }
  publishConfiguration(services, containers, valid);
}

}  // namespace ZepDemo
