/*
 * Holds a nested bag as a property value in one of two forms: text not yet parsed, or a built
 * CWireObject behind a counted pointer. Text in the holder's own version can stay unread until
 * value() asks for the bag; it is then parsed under m_lock and dropped. Copying, comparing and
 * encoding accept either form. The V1 and V2 classes reuse all this and replace the version, the
 * leading mark and details of the encoding, and CopyBagHolder chooses among the three classes when
 * a holder is copied to a given version.
 */
#include <zeplibhelper/wireobjectholder.h>

#include <new>

#include "assertreport.h"
#include "bagelement.h"
#include "bagnesting.h"
#include "bagtextscanner.h"
#include "wireobjectholder_copy.h"
#include "wiretext.h"

namespace Zeplibhelper400 {

using Dunlib400::CSmartRefCountPtr;
using Dunlib400::SAsciiString;
using Dunlib400::SWCharString;

namespace {

constexpr int16_t kBagBit = CWireObject::ePropBag;

SWCharString Widened(const SAsciiString& text) {
  std::u16string wide(text.view().begin(), text.view().end());
  return SWCharString(std::move(wide));
}

// Running out of memory gives a null pointer instead of an exception, so callers test the result.
CSmartRefCountPtr<CWireObject> NewBag(TypeHolder::UrlVersion version) {
  try {
    return CSmartRefCountPtr<CWireObject>(new CWireObject(version));
  } catch (const std::bad_alloc&) {
    return {};
  }
}

CSmartRefCountPtr<CWireObject> CopyBag(const CWireObject& bag, TypeHolder::UrlVersion version) {
  try {
    return CSmartRefCountPtr<CWireObject>(new CWireObject(bag, version));
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace

WireObjectHolder::WireObjectHolder() : TypeHolder(tcPropBag) { setPropBit(kBagBit); }

// The delegated constructor sets the bag bit before the value is stored.
WireObjectHolder::WireObjectHolder(const SAsciiString& text) : WireObjectHolder() { setValue(text); }

WireObjectHolder::WireObjectHolder(const CWireObject& bag) : WireObjectHolder() { setValue(bag); }

WireObjectHolder::WireObjectHolder(const TypeHolder& h) : TypeHolder(tcPropBag) { operator=(h); }

WireObjectHolder::WireObjectHolder(const WireObjectHolder& other) : TypeHolder(tcPropBag) { operator=(other); }

WireObjectHolder::~WireObjectHolder() = default;

WireObjectHolder& WireObjectHolder::operator=(const WireObjectHolder& other) {
  operator=(static_cast<const TypeHolder&>(other));
  return *this;
}

TypeHolder& WireObjectHolder::operator=(const TypeHolder& h) {
  // Assigning the holder to itself, or from a holder that is no bag, changes nothing, not even the
  // flags.
  const auto* other = dynamic_cast<const WireObjectHolder*>(&h);
  if (other == this || !other) return *this;
  setFlag(static_cast<int32_t>(h.getFlag(false)));
  // The source may be shared and read (built) by another thread meanwhile.
  CSmartRefCountPtr<CWireObject> bag;
  SAsciiString text;
  {
    // Only a counted reference and a copy of the text are taken under the source's lock. Copying
    // and parsing come after its release, so this holder's lock and the source's are never held
    // together here.
    SpinLockGuard hold(other->m_lock);
    bag = other->m_value;
    text = other->m_text;
  }
  m_value.reset();
  m_text.clear();
  // A built bag is copied into this holder's version. Unread text of the same version moves over
  // unread, but text of another version has to be parsed now, because this holder keeps unread
  // text only in its own version.
  if (bag) {
    m_value = CopyBag(*bag, getVersion());
  } else if (other->getVersion() == getVersion()) {
    m_text = std::move(text);
  } else if (!text.empty()) {
    m_text = std::move(text);
    Build();
  }
  return *this;
}

TypeHolder::UrlVersion WireObjectHolder::getVersion() const { return URL_VERSION_3; }
char WireObjectHolder::OwnMark() const { return '3'; }

void WireObjectHolder::setValue(const SAsciiString& text) {
  m_text = text;
  // The old bag has to go before Build, which returns at once when a bag is present and would
  // leave the new text unread.
  m_value.reset();
  // A text of another version, or one that could not stand unread between a
  // parent's braces, is read now (this also settles a one-character text).
  if (!m_text.empty() && (m_text[0] != OwnMark() || !detail::NestsSafely(m_text.view()))) Build();
}

// Takes a copy in this holder's version, so later changes to the caller's bag do not show here.
void WireObjectHolder::setValue(const CWireObject& bag) {
  m_text.clear();
  m_value = CopyBag(bag, getVersion());
  if (!m_value) ZEP_REPORT_ASSERTION("m_value != NULL");
}

// Keeps the caller's own bag, without a copy or a change of version: what one side changes, the
// other sees. A null pointer is reported and leaves the holder empty, and value() then builds an
// empty bag.
void WireObjectHolder::setValueShared(const CSmartRefCountPtr<CWireObject>& bag) {
  m_text.clear();
  m_value = bag;
  if (!m_value) ZEP_REPORT_ASSERTION("m_value != NULL");
}

// The caller must hold m_lock. This is const because it changes the form of the value and not the
// value itself. Empty text gives an empty bag.
void WireObjectHolder::BuildLocked() const {
  if (m_value) return;
  m_value = NewBag(getVersion());
  if (m_value && !m_text.empty()) m_value->Set(m_text);
  // From here the bag alone counts; text kept beside it would go stale with the first change to
  // the bag.
  m_text.clear();
}

void WireObjectHolder::Build() const {
  SpinLockGuard hold(m_lock);
  BuildLocked();
}

// Returns the member itself, so the caller can change or replace the held bag. The lock covers
// only the building and is released before the caller gets the reference.
CSmartRefCountPtr<CWireObject>& WireObjectHolder::value() {
  Build();
  return m_value;
}

CSmartRefCountPtr<const CWireObject> WireObjectHolder::value() const {
  Build();
  return m_value;
}

// True until a bag has been built or set, and so also for an empty holder.
bool WireObjectHolder::isString() const {
  SpinLockGuard hold(m_lock);
  return !m_value;
}

// The caller must hold m_lock. The nesting check comes before the first append, so a false result
// leaves text as it was. A built bag is written out afresh, while unread text goes in as stored.
bool WireObjectHolder::AppendTextLocked(SAsciiString& text) const {
  const detail::BagTextNestingGuard guard;
  if (!guard.ok()) return false;
  if (m_value) {
    text += m_value->MakeURLA(0, 0).view();
  } else {
    text += m_text.view();
  }
  return true;
}

bool WireObjectHolder::AppendValueText(SAsciiString& text) const {
  SpinLockGuard hold(m_lock);
  return AppendTextLocked(text);
}

bool WireObjectHolder::ToString(SAsciiString& out) const {
  // Collected in a local first, so out keeps its old value when the nesting check refuses.
  SAsciiString text;
  if (!AppendValueText(text)) return false;
  out = std::move(text);
  return true;
}

bool WireObjectHolder::ToString(SWCharString& out) const {
  SAsciiString text;
  if (!ToString(text)) return false;
  out = Widened(text);
  return true;
}

bool WireObjectHolder::ToAny(CORBA::Any& out, UrlVersion version) const {
  SAsciiString text;
  if (version == getVersion()) {
    ToString(text);
  } else if (Ptr copy = CreateTypeHolder(*this, version)) {
    // The cast relies on a bag holder being copied to a bag holder for every version, as
    // CopyBagHolder does.
    static_cast<const WireObjectHolder&>(*copy).ToString(text);
  }
  detail::InsertWireText(out, text.view());
  return true;
}

bool WireObjectHolder::ToVariant(VARIANT& out) const {
  SWCharString text;
  ToString(text);
  // Frees what out held before, so the caller must pass an initialised VARIANT. The new BSTR then
  // belongs to the caller.
  VariantClear(&out);
  out.vt = VT_BSTR;
  out.bstrVal = SysAllocString(text.c_str());
  return true;
}

// Neither source is accepted, and the holder stays unchanged; FromVariant is the conversion that
// does take text.
bool WireObjectHolder::FromAny(const CORBA::Any&) { return false; }
bool WireObjectHolder::FromString(const SWCharString&) { return false; }

bool WireObjectHolder::FromVariant(const VARIANT& in) {
  if (in.vt != VT_BSTR) return false;
  SAsciiString text;
  // A null BSTR counts as empty text. The length comes from the BSTR itself and not from a search
  // for a zero.
  text.copyFrom(std::u16string_view(in.bstrVal ? in.bstrVal : u"", in.bstrVal ? SysStringLen(in.bstrVal) : 0));
  setValue(text);
  return true;
}

// Orders bag holders by their encoded text, each in its own version. A null argument gives -1, and
// a wrong kind is reported but still compared, by the base class if it is no bag holder. The two
// locks are taken one after the other inside ToString.
int WireObjectHolder::compare(const TypeHolder* p) const {
  if (!p) {
    ZEP_REPORT_ASSERTION("p");
    return -1;
  }
  if (!p->isPropBitSet(kBagBit) || p->getKind() != tcPropBag)
    ZEP_REPORT_ASSERTION("p->isPropBitSet(CWireObject::ePropBag) && tcPropBag == p->getKind()");
  const auto* other = dynamic_cast<const WireObjectHolder*>(p);
  if (!other) return TypeHolder::compare(p);
  SAsciiString mine, theirs;
  ToString(mine);
  other->ToString(theirs);
  return mine.compare(theirs.view());
}

uint32_t WireObjectHolder::getSize() const {
  SpinLockGuard hold(m_lock);
  uint32_t size = 32;
  if (!m_text.empty()) size += GetStringAllocSize(m_text);
  if (m_value) size += m_value->GetTotalSize();
  return size;
}

void WireObjectHolder::EncodePropIdWireObHolder(SAsciiString& text, int32_t id) const {
  EncodePropertyId(text, id, true);
}

// Appends the id, then the bag's text in braces, then the flags.
void WireObjectHolder::EncodeAndAppendToString(SAsciiString& text, int32_t id, uint32_t mask,
                                               uint32_t forceOn) const {
  const std::size_t start = text.length();
  EncodePropIdWireObHolder(text, id);
  text += '{';
  if (!AppendValueText(text)) {
    // Cuts off the id and the opening brace again, so a refused bag leaves no trace in the
    // parent's text.
    text.modify().resize(start);
    return;
  }
  text += '}';
  FlagsToBase64(text, mask, forceOn);
}

WireObjectHolderV2::WireObjectHolderV2() = default;
// The text is set in this body and not by the base constructor, where virtual calls would still
// reach the base class and judge the text by the version 3 mark.
WireObjectHolderV2::WireObjectHolderV2(const SAsciiString& text) { setValue(text); }
WireObjectHolderV2::WireObjectHolderV2(const TypeHolder& h) { operator=(h); }
TypeHolder::UrlVersion WireObjectHolderV2::getVersion() const { return URL_VERSION_2; }
char WireObjectHolderV2::OwnMark() const { return '2'; }
void WireObjectHolderV2::EncodePropIdWireObHolder(SAsciiString& text, int32_t id) const {
  EncodePropertyId_V2(text, id);
}

WireObjectHolderV1::WireObjectHolderV1() = default;
WireObjectHolderV1::WireObjectHolderV1(const SAsciiString& text) { setValue(text); }
WireObjectHolderV1::WireObjectHolderV1(const TypeHolder& h) { operator=(h); }
TypeHolder::UrlVersion WireObjectHolderV1::getVersion() const { return URL_VERSION_1; }
char WireObjectHolderV1::OwnMark() const { return 'w'; }

// With masked flags of 5 this appends ",5,27".
void WireObjectHolderV1::AppendStringFlagKind(SWCharString& text, uint32_t mask) const {
  SAsciiString tail(",");
  detail::AppendDecimal(tail, static_cast<int32_t>(getFlag(true) & mask));
  tail += ",27";
  text += Widened(tail).view();
}

}  // namespace Zeplibhelper400

namespace Zeplibhelper400::detail {

TypeHolder::Ptr CopyBagHolder(const TypeHolder& h, TypeHolder::UrlVersion u) {
  const bool versionOne = u == TypeHolder::URL_VERSION_1 ||
                          (u == TypeHolder::URL_VERSION_0 && dynamic_cast<const WireObjectHolderV1*>(&h));
  // The constructors copy by assignment, so a text whose version equals the new holder's is
  // carried over unread.
  try {
    if (versionOne) return TypeHolder::Ptr(new WireObjectHolderV1(h));
    if (u == TypeHolder::URL_VERSION_2) return TypeHolder::Ptr(new WireObjectHolderV2(h));
    return TypeHolder::Ptr(new WireObjectHolder(h));
  } catch (const std::bad_alloc&) {
    return TypeHolder::Ptr();
  }
}

}  // namespace Zeplibhelper400::detail
