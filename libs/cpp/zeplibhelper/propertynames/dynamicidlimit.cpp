// The cap on dynamic property ids, read from the environment.

#include "dynamicidlimit.h"

#include <cstdint>
#include <string>

#include <dunlib/env.h>
#include <dunlib/stringconv.h>

#include "assertreport.h"

namespace Zeplibhelper400::detail {

std::size_t DynamicIdLimit() {
  const Dunlib400::SWCharString text = Dunlib400::SEnv::GetEnv(u"ZEP_DYNAMIC_PROPERTY_IDS");
  if (text.isEmpty()) return kDefaultDynamicIdLimit;
  uint32_t limit = 0;
  // An explicit 0 is accepted and differs from an unset variable. The upper bound is inclusive:
  // 268435455 passes, while 268435456 is reported and replaced by the default, just like text that
  // does not parse.
  if (Dunlib400::SWCharStringConv::FromString(text.view(), limit) && limit <= kDynamicIdRange) return limit;
  ZEP_REPORT_ASSERTION("ZEP_DYNAMIC_PROPERTY_IDS",
                       "Not a number of dynamic property ids (0 to 268435455); the default " +
                           std::to_string(kDefaultDynamicIdLimit) + " is used.");
  return kDefaultDynamicIdLimit;
}

}  // namespace Zeplibhelper400::detail
