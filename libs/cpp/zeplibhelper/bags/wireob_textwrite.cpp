// Writing a bag as text: the compact ("3"), named ("2:") and wide
// ("wireob01://") forms, and their deltas.
//
// Every element is written in the form of the text it stands in (the bag's
// version, or the version asked for), whatever class its holder is, so that a
// text is always of one form. An element that cannot be written (an any, an
// id without a name) is left out, and a header is written only before a
// first element.

#include <zeplibhelper/wireob.h>

#include "bagelement.h"
#include "bagtextcodec.h"

namespace Zeplibhelper400 {

using Dunlib400::SAsciiString;
using Dunlib400::SWCharString;

namespace {

constexpr uint32_t kMaskAll = 0xFFFFFFFF;
// Clears bits 6 to 11 and keeps the kind in the low six: 0x20000048 is written as 0x20000008.
constexpr uint32_t kMaskText = 0xFFFFF03F;        // not the version delta
constexpr uint32_t kMaskDelta = 0xDFFFF03F;       // nor the dirty bit
constexpr uint32_t kDirtyFlag = 0x20000000;
// Only a guess for reserving; longer elements simply make the text grow.
constexpr unsigned int kReservePerProperty = 50;
constexpr std::u16string_view kWideHeader = u"wireob01://";

SAsciiString Narrowed(const SWCharString& wide) {
  SAsciiString text;
  std::string& out = text.modify();
  out.reserve(wide.length());
  // Each unit is cut to one byte, so the wide text must hold single-byte characters only.
  for (char16_t c : wide.view()) out += static_cast<char>(c);
  return text;
}

SWCharString Widened(const SAsciiString& text) {
  return SWCharString(std::u16string(text.view().begin(), text.view().end()));
}

// An option is a bit number, not a mask: 29 gives 0x20000000. The "& 31" keeps the shift within
// the word, as a shift by 32 or more is undefined.
uint32_t MaskOfBit(CWireObject::EnumPropOptions option) { return 1u << (static_cast<unsigned>(option) & 31u); }

}  // namespace

void CWireObject::EncodeInitializeString(SAsciiString& text, TypeHolder::UrlVersion v) {
  // Any version other than 2 gets the "3" header, so callers settle the form first.
  text += v == TypeHolder::URL_VERSION_2 ? '2' : '3';
}

void CWireObject::EncodeAllocateString(SAsciiString& text, unsigned int count) {
  // Counted from the present length, because text may already hold something: ten properties ask
  // for 500 characters more.
  text.reserve(text.length() + count * kReservePerProperty);
}

void CWireObject::EncodeAllocateString(SWCharString& text, unsigned int count) {
  text.modify().reserve(text.length() + count * kReservePerProperty);
}

// Shared by all the compact writers. It appends after whatever text already holds, so positions
// are taken from start and not from zero. The filters look at the holder's full flag word; mask is
// handed on separately for the flags that get written.
void CWireObject::AppendText(SAsciiString& text, TypeHolder::UrlVersion version, uint32_t mask, uint32_t exclude,
                             uint32_t require, const IdSet& excludedIds) const {
  const TypeHolder::UrlVersion form = detail::CompactFormOf(version);
  const std::size_t start = text.length();
  detail::PendingText pending(text);
  bool written = false;
  for (const auto& [id, holder] : m_props) {
    if (!excludedIds.empty() && excludedIds.count(id)) continue;
    const uint32_t flags = holder->getFlag(false);
    // One excluded bit is enough to skip an element, but all required bits must be present. With
    // require 0x20000001 and flags 0x20000000, bit 0 is left over and the element is skipped.
    if ((flags & exclude) != 0 || (require & ~flags) != 0) continue;
    // Until one element succeeds, each try begins with the header and a failed try is rolled back
    // to start. A bag with nothing writable therefore adds nothing, and the header never appears
    // twice.
    if (!written) EncodeInitializeString(pending.flush(), form);
    if (detail::PutCompactElement(pending, *holder, id, mask, 0, form)) {
      written = true;
    } else if (!written) {
      pending.rollback(start);
    }
  }
  // Has to come before the patch below, which changes text directly and not through pending.
  pending.flush();
  // The named form: "2:" in place of "2&".
  if (written && form == TypeHolder::URL_VERSION_2) text.modify()[start + 1] = ':';
}

void CWireObject::EncodeAndAppendToString(SAsciiString& text, uint32_t mask, uint32_t exclude, uint32_t require,
                                          const IdSet& excludedIds) const {
  AppendText(text, m_urlVersion, mask, exclude, require, excludedIds);
}

void CWireObject::EncodeAndAppendToString(SAsciiString& text, const IdSet& excludedIds) const {
  // Zero for exclude and require lets every flag word pass, leaving excludedIds as the only
  // filter.
  EncodeAndAppendToString(text, kMaskText, 0, 0, excludedIds);
}

// Unlike AppendText, this form has no filter on flags; only excludedIds and elements that cannot
// be written are left out.
void CWireObject::EncodeAndAppendToString_V1(SWCharString& text, uint32_t mask, const IdSet& excludedIds) const {
  if (m_props.empty()) return;
  if (text.isEmpty()) EncodeAllocateString(text, GetCount());
  const std::size_t start = text.length();
  text += kWideHeader;
  bool first = true;
  for (const auto& [id, holder] : m_props) {
    if (!excludedIds.empty() && excludedIds.count(id)) continue;
    // Built apart from text, so that a failed element leaves neither a part of itself nor a stray
    // "&" behind.
    SWCharString element;
    if (!detail::AppendWideElement(element, *holder, id, mask)) continue;
    if (!first) text += u'&';
    text += element.view();
    first = false;
  }
  // No element was written, so the header is taken off again and text is as long as it was on
  // entry.
  if (first) text.modify().resize(start);
}

SAsciiString CWireObject::MakeURLA(uint32_t exclude, uint32_t require) const {
  // A version-1 bag is written whole with its full flag words; exclude and require act on the
  // compact forms only.
  if (m_urlVersion == TypeHolder::URL_VERSION_1) {
    SWCharString wide;
    EncodeAndAppendToString_V1(wide, kMaskAll, IdSet());
    return Narrowed(wide);
  }
  SAsciiString text;
  EncodeAllocateString(text, GetCount());
  EncodeAndAppendToString(text, kMaskText, exclude, require, IdSet());
  return text;
}

SAsciiString CWireObject::MakeURLADelta(uint32_t exclude, uint32_t require) const {
  SAsciiString text;
  EncodeAllocateString(text, GetCount());
  // The dirty bit is added to the required ones, so only changed properties are written, and the
  // mask then drops it from the text. The holders keep their own bit, since nothing in the bag is
  // changed.
  EncodeAndAppendToString(text, kMaskDelta, exclude, require | kDirtyFlag, IdSet());
  return text;
}

SAsciiString CWireObject::MakeURLADeltaKeepDirtyFlag(uint32_t exclude, uint32_t require) const {
  SAsciiString text;
  EncodeAllocateString(text, GetCount());
  // Selects the same elements as MakeURLADelta, but kMaskText leaves the dirty bit in the written
  // flags.
  EncodeAndAppendToString(text, kMaskText, exclude, require | kDirtyFlag, IdSet());
  return text;
}

SWCharString CWireObject::MakeURLW() const {
  // Taken directly from the wide writer, which saves narrowing the text in MakeURLA and widening
  // it again.
  if (m_urlVersion == TypeHolder::URL_VERSION_1) {
    SWCharString wide;
    EncodeAndAppendToString_V1(wide, kMaskAll, IdSet());
    return wide;
  }
  return Widened(MakeURLA(0, 0));
}

// Writes in the form of v, not of the bag's own version. The length goes out through the
// parameter, while the result is one less: a text of 12 characters gives length 12 and returns 11.
// An empty text gives 0 for both.
int CWireObject::Get(SAsciiString& text, uint32_t& length, EnumPropOptions requireBit, EnumPropOptions excludeBit,
                     TypeHolder::UrlVersion v) const {
  text.clear();
  length = 0;
  if (excludeBit == ePropNone || m_props.empty()) return 0;
  EncodeAllocateString(text, GetCount());
  // ePropNone is tested before MaskOfBit, which would turn it into a real bit to require.
  AppendText(text, v, kMaskText, MaskOfBit(excludeBit), requireBit == ePropNone ? 0 : MaskOfBit(requireBit), IdSet());
  length = static_cast<uint32_t>(text.length());
  return length == 0 ? 0 : static_cast<int>(length) - 1;
}

}  // namespace Zeplibhelper400
