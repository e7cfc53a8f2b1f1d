#ifndef ZEPLIBHELPER_WIREOB_H
#define ZEPLIBHELPER_WIREOB_H

// CWireObject: the property bag. This header declares, for now, its property
// options and the process-wide property-id lookup.
//
// Property ids (32-bit, signed):
//   1 .. 0xFFFFFF          fixed: the rows of the property-name table; any
//                          other id here is named "#<id>#";
//   0x01000000 .. 0x0FFFFFFF  numbered: prefix index << 24 | number, for the
//                          names <prefix><decimal number> of 14 prefixes
//                          (index 1 is the empty prefix: "0", "1", ...);
//   0x10000001 upward      dynamic: handed out for any other name, valid only
//                          in this process and while the table lives.
// Bits 29 to 31 are no part of an id; the id-to-name lookup ignores them.
//
// The table is built on first use, or by InitializeStaticPropertyMap, which
// counts one user; TerminateStaticPropertyMap drops one and deletes the table
// with the last. Every implicit build (a lookup finding no table) counts a
// user that is never dropped.
//
// Thread safety: every lookup may run on any thread; fixed and numbered
// lookups take no lock. Locks, in this order: the table's creation lock, then
// the table's own lock (dynamic names). TerminateStaticPropertyMap must not
// delete the table while another thread may be inside a lookup.
//
//   int32_t id = CWireObject::LookupProperty(u"SI_NAME");   // 3
//   SWCharStringCI name;
//   CWireObject::LookupProperty(0x02000003, name);          // "SI_FILE3"

#include <cstdint>

#include <dunlib/swcharstring.h>

namespace Zeplibhelper400 {

class CWireObject {
 public:
  // A property flag by its bit number; ePropNone selects no bit.
  enum EnumPropOptions {
    ePropNone = 16,
    ePropNoCopyButCommit = 19,
    ePropWasDeleted = 20,
    ePropIdList = 21,
    ePropBinary = 22,
    ePropEncrypted = 23,
    ePropHidden = 24,
    ePropNoCopy = 25,
    ePropDelete = 26,
    ePropBag = 27,
    ePropDateTime = 28,
    ePropDirty = 29,
    ePropIndex = 30,
    ePropReadOnly = 31
  };

  class PropertyNameMap;

  // The id of a name: numbered, "#n#" (n below 0x1000000, digits only), the
  // fixed table exactly, then without case, else a dynamic id (the same one
  // for every letter case of the name). 0 when no table can be built.
  static int32_t LookupProperty(const Dunlib400::SWCharStringCI& name);
  // The name of an id. False, `name` unchanged, for a numbered id of an
  // unknown prefix, a dynamic id never handed out, or when no table can be
  // built. A dynamic name comes back as it was first asked for.
  static bool LookupProperty(int32_t id, Dunlib400::SWCharStringCI& name);

  static void InitializeStaticPropertyMap();
  static void TerminateStaticPropertyMap();

 private:
  // Both run only while the table is filled, under its locks.
  static void InitializeStaticNumProps(PropertyNameMap* table, const Dunlib400::SWCharStringCI& prefix,
                                       int32_t index);
  static void AddToMaps(PropertyNameMap* table, const char16_t* tcharName, const char16_t* wideName, int32_t id);
};

}  // namespace Zeplibhelper400

#endif
