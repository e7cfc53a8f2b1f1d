#ifndef ZEPLIBHELPER_TYPEHOLDER_PARSE_H
#define ZEPLIBHELPER_TYPEHOLDER_PARSE_H

// The holder of one element of a compact or named text whose flags field the
// reader has already parsed (TypeHolder::CreateTypeHolder of an element, which
// parses the field itself, is this after ParseFlagsField).

#include <cstdint>
#include <string_view>

#include <zeplibhelper/typeholder.h>

namespace Zeplibhelper400::detail {

TypeHolder::Ptr CreateElementHolder(std::string_view value, uint32_t flags, TypeHolder::UrlVersion u,
                                    TypeHolder::UrlVersion textVersion);

}  // namespace Zeplibhelper400::detail

#endif
