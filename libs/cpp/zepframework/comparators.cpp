/*
 * Both comparators return compareNoCase of their arguments, so names that differ only in letter
 * case count as equal.
 */
#include "zepframework/comparators.h"

namespace Zeplibhelper400 {

int defaultComparator(const Dunlib400::SWCharString& a, const Dunlib400::SWCharString& b) {
  return a.compareNoCase(b);
}

int CaseInsensComparator(const Dunlib400::SWCharString& a, const Dunlib400::SWCharString& b) {
  return a.compareNoCase(b);
}

}  // namespace Zeplibhelper400
