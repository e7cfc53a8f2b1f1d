/*
 * Carries the configured row limit to the repository: each notification runs PublishRows, whose
 * callback stores the resolved value through SetMaxRows.
 */
#include "sampleserverfactory.h"

#include "rowsparameter.h"

namespace ZepDemo {
namespace {

// Rows from 1 to 100, by default 100; error id 3 otherwise.
constexpr RowsRule kRowsRule{100, 100, 3};

}  // namespace

// The store is kept by reference and must outlive the factory.
SampleServerFactory::SampleServerFactory(CORBA::ORB_ptr orb, std::wstring versionInfo, const Registration& registration,
                                         SampleInfoStore& store)
    : ServiceFactory(orb, std::move(versionInfo), registration), store_(store) {}

void SampleServerFactory::SIConfigChangeNotification() {
  PublishRows(*this, kRowsRule, [this](int32_t rows) { store_.SetMaxRows(rows); });
}

}  // namespace ZepDemo
