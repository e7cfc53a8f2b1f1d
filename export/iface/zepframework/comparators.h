#ifndef ZEPFRAMEWORK_COMPARATORS_H
#define ZEPFRAMEWORK_COMPARATORS_H

// The comparison functions of QBSet indexes: negative, zero or positive as
// the first text is below, equal to or above the second. Texts an index's
// function reports equal share one index entry.
//
//   QBSet set(SIArray<int32_t>{SI_NAME}, SIArray<QBComparator>{CaseInsensComparator});

#include <dunlib/swcharstring.h>

namespace Zeplibhelper400 {

using QBComparator = int (*)(const Dunlib400::SWCharString&, const Dunlib400::SWCharString&);

// Both compare without regard to case.
int defaultComparator(const Dunlib400::SWCharString& a, const Dunlib400::SWCharString& b);
int CaseInsensComparator(const Dunlib400::SWCharString& a, const Dunlib400::SWCharString& b);
// CMS names: 0 when equal without case; else by port (none: 6400, not a
// number: -1), then by host without case. A text that does not split is its
// own host.
int CMSComparator(const Dunlib400::SWCharString& a, const Dunlib400::SWCharString& b);

}  // namespace Zeplibhelper400

#endif
