// CWireObject on the wire: to and from ZEP_SeqProperty.

#include <zeplibhelper/wireob.h>

#include <iterator>
#include <optional>
#include <string_view>

#include <dunlib/szepstring.h>

#include "assertreport.h"
#include "bagreadorder.h"
#include "../propertynames/propertyid.h"
#include "propselect.h"
#include "wiretext.h"

namespace Zeplibhelper400 {

using Dunlib400::SAsciiString;
using Dunlib400::SWCharString;
using Dunlib400::SWCharStringCI;

namespace {

constexpr uint32_t kNotOnTheWire = 0xFFF;  // kind and version delta
constexpr uint32_t kKindMask = 0x3F;
constexpr uint32_t kBagFlag = 0x08000000;


// A nested bag's text from the wire; false when it is not ASCII, as no bag text is.
bool BagTextOf(const CORBA::Any& value, SAsciiString& text) {
  const CORBA::WChar* wide = nullptr;
  if (!(value >>= wide) || !wide) return true;
  std::string& out = text.modify();
  for (const CORBA::WChar* c = wide; *c; ++c) {
    if (*c < 0 || *c > 0x7F) return false;
    out += static_cast<char>(*c);
  }
  return true;
}

// The id of a name from the wire, converted in a buffer on the stack when it fits.
std::optional<int32_t> IdOfWireName(std::wstring_view wire) {
  char16_t buffer[128];
  if (wire.size() <= std::size(buffer)) {
    Dunlib400::SZEPString::CopyFromWire(wire, buffer);
    return detail::FindPropertyIdByView(std::u16string_view(buffer, wire.size()));
  }
  return detail::FindPropertyId(SWCharStringCI(Dunlib400::SZEPString::FromWire(wire)));
}

// The wire form of an id's name, null when the id has none; a fixed row's
// name is read in place.
CORBA::WChar* NewWireName(int32_t id) {
  if (const std::optional<std::u16string_view> fixed = detail::FixedPropertyName(id)) return detail::NewWireText(*fixed);
  SWCharStringCI name;
  return CWireObject::LookupProperty(id, name) ? detail::NewWireText(name.view()) : nullptr;
}

}  // namespace

CWireObject::CWireObject(const ZEP_SeqProperty& seq, TypeHolder::UrlVersion v) : CWireObject(v) {
  Set(seq, ePropNone, false);
}

template <class Take>
int CWireObject::GetWire(ZEP_SeqProperty& seq, unsigned int* size, TypeHolder::UrlVersion v, Take&& take) const {
  seq.length(static_cast<CORBA::ULong>(m_props.size()));
  if (size) *size = 0;
  CORBA::ULong written = 0;
  for (const auto& [id, holder] : m_props) {
    const uint32_t flags = holder->getFlag(false);
    if (!take(flags)) continue;
    CORBA::WChar* name = NewWireName(id);
    if (!name) {
      ZEP_REPORT_ASSERTION("CWireObject::LookupProperty(iter.GetKey(),name)");
      continue;
    }
    if (size) *size += holder->getSize();
    ZEP_property& element = seq[written++];
    element.name = name;
    // Only an element of a caller's earlier sequence holds a value; an
    // unconvertible holder leaves the element empty.
    if (element.value.NP_type()->kind() != CORBA::tk_null) element.value = CORBA::Any();
    if (!holder->ToAny(element.value, v)) element.value = CORBA::Any();
    element.flag = static_cast<CORBA::Long>(flags & ~kNotOnTheWire);
  }
  seq.length(written);
  return static_cast<int>(written);
}

int CWireObject::Get(ZEP_SeqProperty& seq, unsigned int& size, EnumPropOptions o, bool b,
                     TypeHolder::UrlVersion v) const {
  return GetWire(seq, &size, v, [&](uint32_t flags) { return o == ePropNone || detail::PropBitSet(flags, o) != b; });
}

int CWireObject::Get(ZEP_SeqProperty& seq, unsigned int& size, EnumPropOptions r, EnumPropOptions x,
                     TypeHolder::UrlVersion v) const {
  if (x == ePropNone) {
    seq.length(0);
    return 0;
  }
  return GetWire(seq, &size, v,
                 [&](uint32_t flags) { return !detail::PropBitSet(flags, x) && (r == ePropNone || detail::PropBitSet(flags, r)); });
}

int CWireObject::Get(ZEP_SeqProperty& seq, EnumPropOptions o, bool b) const {
  unsigned int size = 0;
  return Get(seq, size, o, b, TypeHolder::URL_VERSION_2);
}

int CWireObject::Get(ZEP_SeqProperty& seq, EnumPropOptions r, EnumPropOptions x) const {
  unsigned int size = 0;
  return Get(seq, size, r, x, TypeHolder::URL_VERSION_2);
}

int CWireObject::GetNonReadOnlyProperties(ZEP_SeqProperty& seq) const { return Get(seq, ePropReadOnly, true); }

namespace {

struct ReadElement {
  int32_t id;
  TypeHolder::Ptr holder;
};

// One element of the wire form as an id and a holder of version v; nothing
// for an element that gives no holder or no id (reported).
std::optional<ReadElement> ReadWireElement(const ZEP_property& p, TypeHolder::UrlVersion v) {
  const uint32_t flag = static_cast<uint32_t>(p.flag);
  TypeHolder::Ptr holder;
  if (flag & kBagFlag) {
    SAsciiString text;
    if (BagTextOf(p.value, text)) holder = TypeHolder::CreateTypeHolder(text, v);
  } else {
    holder = TypeHolder::CreateTypeHolder(p.value);
  }
  const std::wstring_view name(p.name.in() ? p.name.in() : L"");
  if (!holder || name.empty()) {
    ZEP_REPORT_ASSERTION("prop != NULL");
    return std::nullopt;
  }
  if (flag & kKindMask) ZEP_REPORT_ASSERTION("(newFlag & BITMASK_KIND) == 0");
  const std::optional<int32_t> id = IdOfWireName(name);
  if (!id) return std::nullopt;  // a new name past the cap on dynamic ids, reported by the lookup
  holder->setFlag(static_cast<int32_t>(flag & ~kKindMask));
  return ReadElement{*id, holder};
}

}  // namespace

void CWireObject::Set(const ZEP_property& p) {
  if (std::optional<ReadElement> element = ReadWireElement(p, m_urlVersion)) SetPropW(element->id, element->holder);
}

void CWireObject::Set(const ZEP_SeqProperty& seq, EnumPropOptions o, bool b) {
  RemoveAll();
  detail::EntriesInIdOrder read(seq.length());
  for (CORBA::ULong i = 0; i < seq.length(); ++i) {
    const ZEP_property& p = seq[i];
    if (o != ePropNone && detail::PropBitSet(static_cast<uint32_t>(p.flag), o) == b) continue;
    if (std::optional<ReadElement> element = ReadWireElement(p, m_urlVersion)) read.add(element->id, element->holder);
  }
  m_props.reserve(seq.length());
  read.storeInIdOrder([this](int32_t id, const HolderPtr& holder) { SetPropW(id, holder); });
}

}  // namespace Zeplibhelper400
