#ifndef ZEPLIBHELPER_PROPERTYNAMETABLE_H
#define ZEPLIBHELPER_PROPERTYNAMETABLE_H

// The rows of the fixed property-name table, generated from propertynames.txt
// together with the exported WP_ constants they point at.

#include <cstddef>
#include <cstdint>

namespace Zeplibhelper400::detail {

struct PropertyNameRow {
  const char16_t* tcharName;
  const char16_t* wideName;
  int32_t id;
};

extern const PropertyNameRow kPropertyNameRows[];
extern const std::size_t kPropertyNameRowCount;

}  // namespace Zeplibhelper400::detail

#endif
