#ifndef ZEPLIBHELPER_PROPERTYID_H
#define ZEPLIBHELPER_PROPERTYID_H

// Name-to-id lookup for the accessors by name: unlike LookupProperty it tells
// a name that has no id apart from "#0#", whose id is 0.

#include <cstdint>
#include <optional>
#include <string_view>

#include <dunlib/swcharstring.h>

namespace Zeplibhelper400::detail {

// The id LookupProperty gives name; nothing when no table can be had or the
// name would need a dynamic id beyond the cap.
std::optional<int32_t> FindPropertyId(const Dunlib400::SWCharStringCI& name);
// The same for a name in a caller's buffer; a copy is made only for a new dynamic id.
std::optional<int32_t> FindPropertyIdByView(std::u16string_view name);

// The row name LookupProperty gives a fixed id, valid while the table lives;
// nothing for an id that no fixed row names (LookupProperty makes that name).
std::optional<std::u16string_view> FixedPropertyName(int32_t id);

// call(id) with the id of name; when the name has no id, the value-initialized
// result (0, false, null), the answer of an id form for a property not there.
template <class Call>
auto WithPropertyId(const Dunlib400::SWCharStringCI& name, Call&& call) {
  using Result = decltype(call(int32_t{}));
  const std::optional<int32_t> id = FindPropertyId(name);
  if (!id) return Result();
  return call(*id);
}

}  // namespace Zeplibhelper400::detail

#endif
