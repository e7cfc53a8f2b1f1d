#ifndef ZEPLIBHELPER_DYNAMICIDLIMIT_H
#define ZEPLIBHELPER_DYNAMICIDLIMIT_H

// How many dynamic property ids one name table may hand out: the environment
// variable ZEP_DYNAMIC_PROPERTY_IDS (0 to 0x0FFFFFFF, the size of the dynamic
// range), else kDefaultDynamicIdLimit. A value that is no such number keeps
// the default and is reported as an assertion.

#include <cstddef>

namespace Zeplibhelper400::detail {

constexpr std::size_t kDefaultDynamicIdLimit = 100000;
constexpr std::size_t kDynamicIdRange = 0x0FFFFFFF;

std::size_t DynamicIdLimit();

}  // namespace Zeplibhelper400::detail

#endif
