#ifndef ZEPLIBHELPER_WIREOBJECTHOLDER_H
#define ZEPLIBHELPER_WIREOBJECTHOLDER_H

// WireObjectHolder: a property value that is itself a property bag (kind 63,
// flag CWireObject::ePropBag). WireObjectHolderV2 and WireObjectHolderV1 are
// the same holder for bags of UrlVersion 2 and 1.
//
// A nested bag arrives as text (in an any, or inside its parent's text). The
// holder keeps a text of its own version as it came and builds the bag from
// it on first use (value()), under its spin lock, so that threads reading one
// shared holder build it once. A text of another version, or one whose braces
// do not nest properly or nest too deep to be copied into a parent's text
// safely, is read at once. States: empty (no bag, no text: an empty bag),
// text (no bag), bag (text empty).
//
// Under the lock: building the bag, both ToString forms, the nested part of
// the element writer, getSize. Not under it: setValue, setValueShared,
// operator=; a holder must not be changed while others read it (the bags'
// copy on write keeps shared holders unchanged). value() hands out the bag
// itself, used without the lock.
//
//   WireObjectHolder h(SAsciiString("3&3=abc,0P"));   // h.isString()
//   h.value()->GetCount();                              // 1: built now

#include <dunlib/narrowstring.h>
#include <dunlib/refcount.h>
#include <zeplibhelper/spinlock.h>
#include <zeplibhelper/typeholder.h>
#include <zeplibhelper/wireob.h>

namespace Zeplibhelper400 {

class WireObjectHolder : public TypeHolder {
 public:
  WireObjectHolder();
  explicit WireObjectHolder(const Dunlib400::SAsciiString& text);
  explicit WireObjectHolder(const CWireObject& bag);
  explicit WireObjectHolder(const TypeHolder& h);
  WireObjectHolder(const WireObjectHolder& other);
  ~WireObjectHolder() override;
  WireObjectHolder& operator=(const WireObjectHolder& other);

  // The nested bag's text, in version `version`, as a wstring.
  bool ToAny(CORBA::Any& out, UrlVersion version) const override;
  bool ToVariant(VARIANT& out) const override;
  bool ToString(Dunlib400::SWCharString& out) const override;
  bool ToString(Dunlib400::SAsciiString& out) const;
  bool FromAny(const CORBA::Any& in) override;
  // A VT_BSTR variant's text becomes the value.
  bool FromVariant(const VARIANT& in) override;
  bool FromString(const Dunlib400::SWCharString& in) override;
  // Flags and value of another nested-bag holder; anything else changes nothing.
  TypeHolder& operator=(const TypeHolder& h) override;
  // The order of the two holders' texts (equal bags written differently differ).
  int compare(const TypeHolder* p) const override;
  uint32_t getSize() const override;
  using TypeHolder::EncodeAndAppendToString;
  void EncodeAndAppendToString(Dunlib400::SAsciiString& text, int32_t id, uint32_t mask,
                               uint32_t forceOn) const override;

  virtual UrlVersion getVersion() const;
  virtual void setValue(const Dunlib400::SAsciiString& text);

  // The bag, built first if needed; null only when it could not be built.
  Dunlib400::CSmartRefCountPtr<CWireObject>& value();
  Dunlib400::CSmartRefCountPtr<const CWireObject> value() const;
  // A copy of bag (sharing its holders when the versions are equal).
  void setValue(const CWireObject& bag);
  // The bag itself; it keeps its own version.
  void setValueShared(const Dunlib400::CSmartRefCountPtr<CWireObject>& bag);
  // True while the value is only text.
  bool isString() const;
  // Appends the nested bag's complete text (its own version; nothing for an
  // empty bag), or the text as received, unread. False, with nothing
  // appended, for a bag nested deeper than a bag text may nest (64 levels):
  // the writers leave its element out, and ToString fails on it.
  bool AppendValueText(Dunlib400::SAsciiString& text) const;

 protected:
  // The element head: "&" id "=" (compact) or "&" name "=" (named form).
  virtual void EncodePropIdWireObHolder(Dunlib400::SAsciiString& text, int32_t id) const;
  // The first character of a text of this class's own version.
  virtual char OwnMark() const;

 private:
  // Both run under the lock.
  void BuildLocked() const;
  bool AppendTextLocked(Dunlib400::SAsciiString& text) const;
  void Build() const;

  mutable Dunlib400::CSmartRefCountPtr<CWireObject> m_value;
  mutable Dunlib400::SAsciiString m_text;
  mutable SpinLock m_lock;
};

class WireObjectHolderV2 : public WireObjectHolder {
 public:
  WireObjectHolderV2();
  explicit WireObjectHolderV2(const Dunlib400::SAsciiString& text);
  explicit WireObjectHolderV2(const TypeHolder& h);
  using WireObjectHolder::operator=;
  using WireObjectHolder::setValue;

  UrlVersion getVersion() const override;

 protected:
  void EncodePropIdWireObHolder(Dunlib400::SAsciiString& text, int32_t id) const override;
  char OwnMark() const override;
};

class WireObjectHolderV1 : public WireObjectHolder {
 public:
  WireObjectHolderV1();
  explicit WireObjectHolderV1(const Dunlib400::SAsciiString& text);
  explicit WireObjectHolderV1(const TypeHolder& h);
  using WireObjectHolder::operator=;
  using WireObjectHolder::setValue;

  using TypeHolder::AppendStringFlagKind;
  // Writes the kind as 27 (wstring), as the version-1 form has it.
  void AppendStringFlagKind(Dunlib400::SWCharString& text, uint32_t mask) const override;
  UrlVersion getVersion() const override;

 protected:
  char OwnMark() const override;
};

}  // namespace Zeplibhelper400

#endif
