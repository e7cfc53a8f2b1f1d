#ifndef ZEPLIBHELPER_PROPERTYNAMETABLE_H
#define ZEPLIBHELPER_PROPERTYNAMETABLE_H

// The rows of the fixed property-name table, generated from propertynames.txt
// together with the exported WP_ constants they point at, and the table's
// creation on first use.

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

// Builds the process's name table when none exists or it is not yet filled
// (InitializeStaticPropertyMap, which counts a user); a filled table is
// found without a lock and counts no user.
void EnsurePropertyNameTable();

}  // namespace Zeplibhelper400::detail

#endif
