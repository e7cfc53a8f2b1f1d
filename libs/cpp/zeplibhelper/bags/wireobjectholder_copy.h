#ifndef ZEPLIBHELPER_WIREOBJECTHOLDER_COPY_H
#define ZEPLIBHELPER_WIREOBJECTHOLDER_COPY_H

// The copy factory's case for nested bags: u 1 WireObjectHolderV1, u 2
// WireObjectHolderV2, u 0 a WireObjectHolderV1 when h is one, else (and for
// any other u) WireObjectHolder. Null when memory runs out.

#include <zeplibhelper/typeholder.h>

namespace Zeplibhelper400::detail {

TypeHolder::Ptr CopyBagHolder(const TypeHolder& h, TypeHolder::UrlVersion u);

}  // namespace Zeplibhelper400::detail

#endif
