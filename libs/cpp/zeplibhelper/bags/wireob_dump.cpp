// The human-readable renderings of a bag: the listing with its flag printer,
// and the substitution of property fields into a format.

#include <zeplibhelper/wireob.h>

#include <iostream>
#include <string>

#include <dunlib/oledate.h>
#include <zeplibhelper/wireobjectholder.h>

#include "bagnesting.h"
#include "../propertynames/propertyid.h"

namespace Zeplibhelper400 {

using Dunlib400::SDateTime;
using Dunlib400::SWCharString;
using Dunlib400::SWCharStringCI;

namespace {

// The flag word also carries the kind in its low six bits, which must be cut off before the flags
// are printed, and a version delta in the six bits above: 0xC0 masked and shifted right by 6 gives
// 3, shown as " [3]".
constexpr uint32_t kKindMask = 0x3F;
constexpr uint32_t kVersionDeltaMask = 0xFC0;
constexpr uint32_t kBagFlag = 0x08000000;
constexpr uint32_t kDateTimeFlag = 0x10000000;
constexpr std::size_t kDumpValueLimit = 256;

// Holds a bit number and not a mask; the printer shifts an unsigned 1 by it, which keeps bit 31
// well defined.
struct FlagName {
  int bit;
  const char* name;
};

// The table's order is the order of the printed words. The bag and date bits are left out because
// the printer and the listing treat them separately.
constexpr FlagName kFlagNames[] = {
    {31, "read-only"}, {30, "index"},  {29, "dirty"},  {26, "delete"},  {25, "no-copy"},     {24, "hidden"},
    {23, "encrypted"}, {22, "binary"}, {21, "id-list"}, {20, "was-deleted"}, {19, "no-copy-but-commit"}};

// One char comes out for each UTF-16 unit, so lengths are the same before and after.
std::string Narrowed(std::u16string_view text) { return std::string(text.begin(), text.end()); }

// The date text of a double holder with ePropDateTime; empty for any other holder.
SWCharString DateText(const TypeHolder& holder, std::u16string_view pattern, const Dunlib400::STimeZone& zone) {
  const auto* date = dynamic_cast<const DoubleHolder*>(&holder);
  SDateTime when;
  // The && order matters: a holder of another class leaves date null, and || returns before it is
  // used.
  if (!date || !Dunlib400::sicDATEToSDateTime(date->value(), when, Dunlib400::TZ_UTC)) return SWCharString();
  return when.Format(pattern, zone);
}

bool IsDateTime(const TypeHolder& holder) { return (holder.getFlag(false) & kDateTimeFlag) != 0; }

// Dates go first, or they would print as bare numbers. Long text is cut before the quotes are
// added, so a cut string still ends with its quote, after the "<TRUNCATED>" mark.
std::string DumpText(const TypeHolder& holder) {
  if (IsDateTime(holder)) return Narrowed(DateText(holder, u" yyyy/MM/dd HH:mm:ss UTC", Dunlib400::TZ_UTC).view());
  SWCharString value;
  holder.ToString(value);
  std::string text = Narrowed(value.view());
  if (text.size() > kDumpValueLimit) text = text.substr(0, kDumpValueLimit) + "<TRUNCATED>";
  if (holder.getKind() == CORBA::tk_wstring) return '"' + text + '"';
  // The holder's text for false is "0"; any other text prints as true.
  if (holder.getKind() == CORBA::tk_boolean) return text == "0" ? "false" : "true";
  return text;
}

}  // namespace

// Flags 0xA0000000 print as " (read-only dirty)", no flags as " ()". The double and longlong words
// tell apart values whose text may look the same, and a date isn't called a double.
std::ostream& operator<<(std::ostream& out, PrintPair pair) {
  std::string text = " (";
  for (const FlagName& flag : kFlagNames)
    if (pair.flags & (1u << flag.bit)) text += std::string(flag.name) + ' ';
  if (!(pair.flags & kBagFlag)) {
    if (pair.kind == CORBA::tk_double && !(pair.flags & kDateTimeFlag)) text += "double ";
    if (pair.kind == CORBA::tk_longlong) text += "longlong ";
  }
  // Each word was added with a trailing space; the last one is dropped, unless nothing follows the
  // opening " (".
  if (text.size() > 2) text.pop_back();
  text += ')';
  return out << text;
}

// Each nested level comes back through this method and takes a guard of its own. When the guard
// refuses, that level prints nothing and its parent goes on.
void CWireObject::Dump(std::ostream& out, int indent) const {
  detail::BagNestingGuard guard;
  if (guard.ok()) DumpLevel(out, indent);
}

void CWireObject::Dump() const { Dump(std::cout, 0); }

void CWireObject::DumpLevel(std::ostream& out, int indent) const {
  CPropList ids;
  GetPropertyIds(ids);
  for (const PLong& id : ids) {
    ConstHolderPtr holder;
    // An id in the list may still have no value to read; it is skipped.
    if (!GetPropW(id, holder)) continue;
    SWCharStringCI name;
    LookupProperty(id, name);
    const uint32_t flags = holder->getFlag(false);
    const uint32_t delta = (flags & kVersionDeltaMask) >> 6;
    const std::string tag = delta ? " [" + std::to_string(delta) + "]" : std::string();
    // A negative indent counts as 0; cast to size_t it would ask for a huge string.
    out << std::string(static_cast<std::size_t>(indent > 0 ? indent : 0), '\t') << Narrowed(name.view());
    if (holder->getKind() == TypeHolder::tcPropBag) {
      out << ": <PropertyBag>" << PrintPair{flags & ~kKindMask, 63} << tag << '\n';
      if (const auto* nested = dynamic_cast<const WireObjectHolder*>(holder.get()))
        if (auto bag = nested->value()) bag->Dump(out, indent + 1);
      continue;
    }
    out << ": " << DumpText(*holder) << PrintPair{flags & ~kKindMask, static_cast<int32_t>(holder->getKind())} << tag
        << '\n';
  }
}

// Replaces each %name% by the property's text. Inserted values go to a separate result, so a "%"
// inside them isn't expanded. With b as "7" and no a, "%a%b%" gives "%a7": the "%" after a first
// closes the unknown name and then opens b.
SWCharString CWireObject::FormatPropString(const SWCharStringCI& format) const {
  const std::u16string_view text = format.view();
  std::u16string result;
  std::size_t position = 0;
  while (true) {
    const std::size_t open = text.find(u'%', position);
    if (open == std::u16string_view::npos) break;
    result.append(text.substr(position, open - position));
    const std::size_t close = text.find(u'%', open + 1);
    if (close == std::u16string_view::npos) {
      // A lone "%" opens nothing; stepping back to it lets the final append copy it with the rest
      // of the text.
      position = open;
      break;
    }
    const std::u16string_view name = text.substr(open + 1, close - open - 1);
    ConstHolderPtr holder;
    if (detail::WithPropertyId(SWCharStringCI(name), [&](int32_t id) { return GetPropW(id, holder); })) {
      SWCharString value;
      if (IsDateTime(*holder)) {
        // The pattern has no spaces, colons or slashes, unlike the one used in the listing.
        value = DateText(*holder, u"yyyy-MM-dd-HH-mm-ss", Dunlib400::TZ_Local);
      } else {
        holder->ToString(value);
      }
      result.append(value.view());
      position = close + 1;
    } else {
      result += u'%';
      result.append(name);
      position = close;  // the closing "%" opens the next field
    }
  }
  result.append(text.substr(position));
  return SWCharString(std::move(result));
}

}  // namespace Zeplibhelper400
