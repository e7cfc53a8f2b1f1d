// The flag word and the base behaviour of every holder.

#include <zeplibhelper/typeholder.h>

#include <cstdlib>
#include <string>

#include "assertreport.h"

namespace Zeplibhelper400 {

namespace {

// Property bits take the upper half of the 32-bit flag word, 16 to 31.
bool IsPropBit(int16_t bit) { return bit >= 16 && bit < 32; }

constexpr const char* kPropBitCheck = "bit >= STARTBIT_PROPFLAGS && bit < 32";

// The kind as the assertions name it.
const char* KindName(CORBA::TCKind kind) {
  switch (kind) {
    case CORBA::tk_short: return "CORBA_tk_short";
    case CORBA::tk_long: return "CORBA_tk_long";
    case CORBA::tk_ushort: return "CORBA_tk_ushort";
    case CORBA::tk_ulong: return "CORBA_tk_ulong";
    case CORBA::tk_float: return "CORBA_tk_float";
    case CORBA::tk_double: return "CORBA_tk_double";
    case CORBA::tk_boolean: return "CORBA_tk_boolean";
    case CORBA::tk_any: return "CORBA_tk_any";
    case CORBA::tk_longlong: return "CORBA_tk_longlong";
    case CORBA::tk_wstring: return "CORBA_tk_wstring";
    default: return "kind";
  }
}

}  // namespace

// Does not return: after the report it ends the process.
TypeHolder& TypeHolder::operator=(const TypeHolder& /*h*/) {
  ZEP_REPORT_ASSERTION("false",
                       "Should not call into TypeHolder::operator=, the child class should implement the operator=");
  std::abort();
}

// The -1 is a fallback and not an ordering: two holders of different scalar classes each answer -1
// about the other.
int TypeHolder::compare(const TypeHolder* /*p*/) const {
  ZEP_REPORT_ASSERTION("false");
  return -1;
}

int TypeHolder::compareNoCase(const TypeHolder* p) const { return compare(p); }

uint32_t TypeHolder::getSize() const { return 16; }

// Replaces the whole word except the kind, so flags that are not passed in are cleared. Kind bits
// in the argument are reported and then dropped.
void TypeHolder::setFlag(int32_t flags) {
  uint32_t bits = static_cast<uint32_t>(flags);
  if (bits & BITMASK_KIND) ZEP_REPORT_ASSERTION("(newFlag & BITMASK_KIND) == 0");
  flags_ = (flags_ & BITMASK_KIND) | (bits & ~BITMASK_KIND);
  KeepBagFlag();
}

void TypeHolder::clearFlag() noexcept {
  flags_ &= BITMASK_KIND;
  KeepBagFlag();
}

// Keeps the rule that a holder of kind tcPropBag carries the bag bit. The methods that may clear
// that bit or change the kind call this last. It sets the bit and never removes it.
void TypeHolder::KeepBagFlag() noexcept {
  if (getKind() == tcPropBag) flags_ |= BITMASK_BAG;
}

void TypeHolder::setPropBit(int16_t bit) {
  if (!IsPropBit(bit)) {
    ZEP_REPORT_ASSERTION(kPropBitCheck);
    return;
  }
  // The unsigned 1 keeps the shift well defined for bit 31.
  flags_ |= 1u << bit;
}

void TypeHolder::unsetPropBit(int16_t bit) {
  if (!IsPropBit(bit)) {
    ZEP_REPORT_ASSERTION(kPropBitCheck);
    return;
  }
  flags_ &= ~(1u << bit);
  KeepBagFlag();
}

bool TypeHolder::isPropBitSet(int16_t bit) const {
  if (!IsPropBit(bit)) ZEP_REPORT_ASSERTION(kPropBitCheck);
  // A bit outside the range is reported but still answered. The remainder keeps the shift below
  // 32: 35 reads bit 3, and -1 becomes 65535 and reads bit 31.
  return (flags_ >> (static_cast<uint16_t>(bit) % 32)) & 1u;
}

void TypeHolder::setVersionDelta(uint16_t versionDelta) {
  if (versionDelta > (BITMASK_VERSIONDELTA >> STARTBIT_VERSIONDELTA))
    ZEP_REPORT_ASSERTION("((newVersionDelta << STARTBIT_VERSIONDELTA) & ~BITMASK_VERSIONDELTA) == 0");
  // A delta that is too large has been reported above; the mask then cuts it, so the neighbouring
  // fields keep their bits.
  flags_ = (flags_ & ~BITMASK_VERSIONDELTA) | ((uint32_t{versionDelta} << STARTBIT_VERSIONDELTA) & BITMASK_VERSIONDELTA);
}

void TypeHolder::setKind(CORBA::TCKind kind) {
  uint32_t bits = static_cast<uint32_t>(kind);
  if (bits & ~BITMASK_KIND) ZEP_REPORT_ASSERTION("(type & ~BITMASK_KIND) == 0");
  flags_ = (flags_ & ~BITMASK_KIND) | (bits & BITMASK_KIND);
  KeepBagFlag();
}

// Reports a mismatch and returns false without stopping anything; what follows is up to the
// caller. `operand` goes before "getKind()" in the text, as in "h.".
bool TypeHolder::checkKind(const TypeHolder& h, CORBA::TCKind kind, const char* operand) {
  if (h.getKind() == kind) return true;
  ZEP_REPORT_ASSERTION((std::string(KindName(kind)) + " == " + operand + "getKind()").c_str());
  return false;
}

// Gives a holder that can be changed without other users of the old one seeing it. With a count of
// 3 somebody else shares it, so a copy takes its place in the slot and the others keep the
// original. If no copy can be made, the slot is unchanged and the result is null. An empty slot
// also gives null.
TypeHolder::Ptr TypeHolder::MakeWritable(Ptr& slot) {
  Ptr held = slot;
  // The entry and `held`: nobody else can reach the holder.
  if (!held || held->getRefCount() == 2) return held;
  Ptr copy = CreateTypeHolder(*held, URL_VERSION_0);
  if (copy) slot = copy;
  return copy;
}

uint32_t GetStringAllocSize(const Dunlib400::SWCharString& text) {
  if (text.isEmpty()) return 16;
  // Counts the reserved capacity and not the length. A capacity of 7 characters is 14 bytes and
  // gives 32; a capacity of 20 is 40 bytes and gives 60.
  std::size_t bytes = text.str().capacity() * sizeof(char16_t);
  return bytes <= 15 ? 32 : static_cast<uint32_t>(bytes + 20);
}

uint32_t GetStringAllocSize(const Dunlib400::SAsciiString& text) {
  if (text.isEmpty()) return 16;
  std::size_t capacity = text.str().capacity();
  // One byte per character here: a capacity of 15 gives 32, one of 30 gives 50.
  return capacity < 16 ? 32 : static_cast<uint32_t>(capacity + 20);
}

}  // namespace Zeplibhelper400
