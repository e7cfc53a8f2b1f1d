#ifndef ZEPLIBHELPER_WIREOB_H
#define ZEPLIBHELPER_WIREOB_H

// CWireObject: the property bag, a reference-counted map from property id to
// a shared TypeHolder, in ascending id order. It is the value of every info
// object, server record and configuration set.
//
// Storage and sharing: keys are ids with bits 29 to 31 cleared; every entry
// holds a non-null holder. Holders are shared between bags (copies, wire and
// text conversions); a holder is changed in place only after GetWriteProp
// has made it private to this bag (copy on write). A deletion marker
// (MarkPropDeleted) is an empty wide string with only ePropDelete set; it is
// an ordinary entry until a merge enacts it.
//
// Text forms (UrlVersion): 3 "3&<id>=<value>,<flags>...", 2 "2:<name>=...",
// 1 "wireob01://<name>=<value>,<flags>,<kind>&...". The bag writes its own
// version; the readers take any of the three. Texts come from peers: a
// reader never reads past the text, bounds the nesting of bags
// (kMaxBagNesting), and drops an element that does not read instead of
// guessing at it.
//
// Thread safety: none of its own. Any number of threads may read one bag
// while none changes it; a change needs the bag to itself (CPropWireObject is
// the locked variant). Bags sharing holders may be used from different
// threads at once; a nested bag kept as text is decoded once under its
// holder's spin lock.
//
//   CSmartRefCountPtr<CWireObject> bag(new CWireObject(SAsciiString("3&3=abc,0P")));
//   bag->MakeURLA();                                  // "3&3=abc,0P"
//
// The property-id lookup:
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
// with the last. Every implicit build (a lookup or a bag constructor finding
// no filled table) counts a user that is never dropped; a bag constructed
// while the table is filled counts none.
//
// Thread safety: every lookup may run on any thread; fixed and numbered
// lookups take no lock. Locks, in this order: the table's creation lock, then
// the table's own lock (dynamic names). TerminateStaticPropertyMap must not
// delete the table while another thread may be inside a lookup.
//
//   int32_t id = CWireObject::LookupProperty(u"SI_NAME");   // 3
//   SWCharStringCI name;
//   CWireObject::LookupProperty(0x02000003, name);          // "SI_FILE3"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string_view>

#include <omniORB4/CORBA.h>
#include <zepnames.h>

#include <dunlib/containers.h>
#include <dunlib/datetime.h>
#include <dunlib/narrowstring.h>
#include <dunlib/refcount.h>
#include <dunlib/swcharstring.h>
#include <zeplibhelper/flatidmap.h>
#include <zeplibhelper/plong.h>
#include <zeplibhelper/typeholder.h>

namespace Zeplibhelper400 {

// Property ids of a bag, ascending.
class CPropList : public Dunlib400::SIArray<PLong> {
 public:
  CPropList() = default;
  CPropList(const CPropList&) = default;
  CPropList& operator=(const CPropList&) = default;
  virtual ~CPropList() = default;

  bool Find(int32_t id) const;
};

// A flag word and kind as the listing prints them: " (read-only dirty)".
struct PrintPair {
  uint32_t flags;
  int32_t kind;
};
std::ostream& operator<<(std::ostream& out, PrintPair pair);

// Byte-wise (strcmp) order of two ORB strings, so that they can be map keys.
bool operator<(const CORBA::String_var& a, const CORBA::String_var& b);

class CWireObject : public Dunlib400::CRefCount {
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

  using HolderPtr = Dunlib400::CSmartRefCountPtr<TypeHolder>;
  using ConstHolderPtr = Dunlib400::CSmartRefCountPtr<const TypeHolder>;
  using IdSet = Dunlib400::SISet<int>;

  // The exceptions of the bag accessors; catching PropError catches all four.
  struct PropError {
    PropError(int32_t id, const Dunlib400::SWCharString& name) : name(name), id(id) {}
    Dunlib400::SWCharString name;
    int32_t id;
  };
  struct PropNotFound : PropError {
    using PropError::PropError;
  };
  struct WrongPropType : PropError {
    WrongPropType(int32_t id, const Dunlib400::SWCharString& name, int32_t actualKind, int32_t expectedKind)
        : PropError(id, name), actualKind(actualKind), expectedKind(expectedKind) {}
    int32_t actualKind;
    int32_t expectedKind;
  };
  struct ReadOnlyProperty : PropError {
    using PropError::PropError;
  };

 private:
  using PropMap = detail::FlatIdMap<HolderPtr>;

 public:
  // Walks the entries in ascending id order. It holds no reference: the bag
  // must outlive it, and no entry may be added or removed meanwhile (values
  // may be replaced).
  class PropIterator {
   public:
    bool IsEnd() const noexcept { return current_ == end_; }
    int32_t GetKey() const { return current_->first; }
    ConstHolderPtr GetValue() const { return current_->second; }
    const TypeHolder& operator*() const { return *current_->second; }
    PropIterator& operator++();

   private:
    friend class CWireObject;
    PropIterator(PropMap::const_iterator begin, PropMap::const_iterator end, bool skipDeleted);
    void SkipDeleted();

    PropMap::const_iterator current_;
    PropMap::const_iterator end_;
    bool skipDeleted_;
  };

  explicit CWireObject(TypeHolder::UrlVersion v = TypeHolder::URL_VERSION_3);
  // The text constructors read any of the three forms; what does not read is
  // left out, without a report to the caller.
  CWireObject(const char16_t* text, TypeHolder::UrlVersion v);
  CWireObject(const Dunlib400::SWCharString& text, TypeHolder::UrlVersion v);
  explicit CWireObject(const Dunlib400::SAsciiString& text, TypeHolder::UrlVersion v = TypeHolder::URL_VERSION_3);
  // Every property of src, shared when the versions are equal, converted
  // otherwise; v 0 keeps src's version.
  CWireObject(const CWireObject& src, TypeHolder::UrlVersion v = TypeHolder::URL_VERSION_0);
  CWireObject& operator=(const CWireObject& src);
  // Every property of seq (Set(seq, ePropNone, false)).
  CWireObject(const ZEP_SeqProperty& seq, TypeHolder::UrlVersion v);

  void SetUrlVersion(TypeHolder::UrlVersion v) noexcept { m_urlVersion = v; }
  TypeHolder::UrlVersion GetUrlVersion() const noexcept { return m_urlVersion; }

  // The object as a bag when it is one, else null.
  static Dunlib400::CSmartRefCountPtr<CWireObject> SafeCast(Dunlib400::CRefCount* object);

  // Reading a text (any form) into the bag: elements replace or add
  // properties, the others stay. False for an empty text and for a text that
  // breaks off in a way that leaves its meaning open; the elements read
  // before stay in the bag. A wide text with a character outside 7-bit ASCII
  // is no bag text: false, nothing read.
  virtual bool Set(const Dunlib400::SAsciiString& text);
  bool Set(const Dunlib400::SWCharString& text);
  bool Set(const char16_t* text);

  // Empties this bag, then takes src's properties selected by the masks
  // (require 0 or shares a bit; exclude 0 or shares none) or by (o, b) (o
  // ePropNone, or bit o differs from b).
  void Set(const CWireObject& src, uint32_t require, uint32_t exclude);
  void Set(const CWireObject& src, EnumPropOptions o, bool b);

  // The wire form. A property travels as its name, its value as an any (a
  // nested bag: its text in version v as a wstring) and its flag word
  // without bits 0 to 11. Get takes the properties selected by (o, b) or by
  // (require r, exclude x: bit x clear and r ePropNone or bit r set; x
  // ePropNone takes nothing), in ascending id order; size = the sum of their
  // holders' estimates; returns the number of elements. The short forms
  // write version 2. A property whose id has no name is left out (reported).
  int Get(ZEP_SeqProperty& seq, unsigned int& size, EnumPropOptions o, bool b, TypeHolder::UrlVersion v) const;
  int Get(ZEP_SeqProperty& seq, unsigned int& size, EnumPropOptions r, EnumPropOptions x,
          TypeHolder::UrlVersion v) const;
  int Get(ZEP_SeqProperty& seq, EnumPropOptions o, bool b) const;
  int Get(ZEP_SeqProperty& seq, EnumPropOptions r, EnumPropOptions x) const;
  int GetNonReadOnlyProperties(ZEP_SeqProperty& seq) const;
  // Adds or replaces one property. An element that gives no holder (an empty
  // name, a nested bag whose text is not ASCII) is dropped and reported.
  void Set(const ZEP_property& p);
  // Empties the bag, then takes the elements selected by (o, b).
  void Set(const ZEP_SeqProperty& seq, EnumPropOptions o, bool b);

  // A hook for a derived bag that refuses merged properties; false here.
  virtual bool PropertyMergeShouldFail(int32_t id, const ConstHolderPtr& value, uint32_t mask) const;

  // 1 when an entry was removed, 0 when there was none.
  virtual int RemovePropW(int32_t id);
  int RemovePropW(const char16_t* name);
  // Replaces the property (present or not) by a deletion marker.
  virtual void MarkPropDeleted(int32_t id);
  void MarkPropDeleted(const char16_t* name);
  virtual void RemoveAll();

  // The bag's text in its own version (exclude and require select by flag
  // bits; a version-1 bag ignores them).
  virtual Dunlib400::SWCharString MakeURLW() const;
  virtual Dunlib400::SAsciiString MakeURLA(uint32_t exclude = 0, uint32_t require = 0) const;
  // The dirty properties, without (Delta) or with their dirty bit. A
  // version-1 bag writes its deltas in the compact form "3".
  virtual Dunlib400::SAsciiString MakeURLADelta(uint32_t exclude = 0, uint32_t require = 0) const;
  virtual Dunlib400::SAsciiString MakeURLADeltaKeepDirtyFlag(uint32_t exclude = 0, uint32_t require = 0) const;
  // The text, in version v (2: the named form, any other: the compact one),
  // of the properties with bit requireBit (ePropNone: any) and without bit
  // excludeBit; ePropNone as excludeBit selects nothing. length = the text's
  // length; returns length - 1, or 0 for the empty text.
  int Get(Dunlib400::SAsciiString& text, uint32_t& length, EnumPropOptions requireBit, EnumPropOptions excludeBit,
          TypeHolder::UrlVersion v) const;

  virtual void GetPropertyIds(CPropList& ids) const;
  PropIterator GetPropertyIterator() const;
  PropIterator GetPropertyIteratorNoDeletes() const;
  unsigned int GetCount() const noexcept { return static_cast<unsigned int>(m_props.size()); }

  // An estimate of the bytes the bag and its values take.
  virtual uint32_t GetTotalSize() const;

  // GetPropW, then (includeDeleted) GetPropDeleted.
  int GetPropWireProp(int32_t id, ConstHolderPtr& value, bool includeDeleted) const;
  int isExistingPropName(int32_t id) const;
  int isExistingPropName(const Dunlib400::SWCharStringCI& name) const;

  // A listing, one line a property, nested bags indented by one tab more.
  void Dump(std::ostream& out, int indent) const;
  void Dump() const;
  // The format with each "%NAME%" of a present property replaced by its text.
  Dunlib400::SWCharString FormatPropString(const Dunlib400::SWCharStringCI& format) const;

  // --- Typed accessors, merges and deltas.
  //
  // Scalar getters: 1 and the value when the property holds the holder class
  // asked for (its text variants included); 0 with the outputs untouched when
  // it is absent (no report) or of another class (reported). `flags`, when
  // given, receives the flag word without the kind bits on success.
  // Date-times are doubles with ePropDateTime holding an OLE date in UTC;
  // kNoDate stands for "no date" (the empty SDateTime).
  //
  // Setters: 1 on success, 0 (reported, bag unchanged) for a read-only
  // property or a holder of another class; an absent property is created
  // (version 3 holder). The flags given replace bits 6-31 of the flag word;
  // their kind bits must be 0. The by-name forms look the name up first (an
  // unknown name gets a dynamic id for the process's life).
  //
  // Nested bags: GetPropBag and SetPropBag hand out counted references that
  // stay valid when the property is replaced or removed; they throw
  // PropNotFound, WrongPropType, ReadOnlyProperty or PropError.
  static constexpr double kNoDate = -2147483648.0;

  int GetPropLong(int32_t id, int32_t& v, int32_t* flags = nullptr) const;
  int GetPropInt64(int32_t id, int64_t& v, int32_t* flags = nullptr) const;
  int GetPropShort(int32_t id, int16_t& v, int32_t* flags = nullptr) const;
  int GetPropDouble(int32_t id, double& v, int32_t* flags = nullptr) const;
  int GetPropDateTime(int32_t id, Dunlib400::SDateTime& v, int32_t* flags = nullptr) const;
  int GetPropBoolean(int32_t id, int& v, int32_t* flags = nullptr) const;
  // Any holder's text; a date-time as "yyyy-MM-dd HH:mm:ss" in local time,
  // a nested bag as its text. Flags written whenever the property exists.
  int GetPropString(int32_t id, Dunlib400::SWCharString& v, int32_t* flags = nullptr) const;
  int GetPropAny(int32_t id, CORBA::Any& v, int32_t* flags = nullptr) const;
  // A date-time gives VT_DATE, expressed in `zone` when one is given.
  int GetPropVARIANT(int32_t id, VARIANT& v, int32_t* flags = nullptr,
                     const Dunlib400::STimeZone* zone = nullptr) const;
  int GetPropURLString(int32_t id, Dunlib400::SAsciiString& v, int32_t* flags = nullptr) const;

  int isStringProp(int32_t id) const;
  int isLongProp(int32_t id) const;
  int isBoolProp(int32_t id) const;
  int isDateTimeProp(int32_t id) const;
  int isBagProp(int32_t id) const;

  int SetPropLong(int32_t id, int32_t v, int32_t flags);
  int SetPropInt64(int32_t id, int64_t v, int32_t flags);
  int SetPropShort(int32_t id, int16_t v, int32_t flags);
  int SetPropDouble(int32_t id, const double& v, int32_t flags);
  // An empty date-time is stored as kNoDate.
  int SetPropDateTime(int32_t id, const Dunlib400::SDateTime& v, int32_t flags);
  int SetPropBoolean(int32_t id, int v, int32_t flags);
  // The flags are stored as given. With ePropBag the text is a nested bag's
  // (read for a new property; kept as undecoded text for an existing bag).
  int SetPropString(int32_t id, const Dunlib400::SWCharString& v, int32_t flags);
  int SetPropString(int32_t id, const char16_t* v, int32_t flags);
  // The text of a nested bag; stored with ePropBag.
  int SetPropURLString(int32_t id, const Dunlib400::SAsciiString& text, int32_t flags);
  int SetPropAny(int32_t id, const CORBA::Any& v, int32_t flags);
  // VT_DATE (also by reference) becomes a date-time, read in `zone` when given.
  int SetPropVARIANT(int32_t id, const VARIANT& v, int32_t flags, const Dunlib400::STimeZone* zone = nullptr);
  int SetPropWireProp(int32_t id, const TypeHolder& v);

  Dunlib400::CSmartRefCountPtr<const CWireObject> GetPropBag(int32_t id) const;
  // The nested bag ready for change, created empty when absent; flags other
  // than 0 replace the property's flags (ePropBag kept).
  Dunlib400::CSmartRefCountPtr<CWireObject> SetPropBag(int32_t id, int32_t flags);

  Dunlib400::CSmartRefCountPtr<const CWireObject> GetPropBag(const char16_t* name) const;
  int GetPropString(const char16_t* name, Dunlib400::SWCharString& v, int32_t* flags = nullptr) const;
  int GetPropLong(const char16_t* name, int32_t& v, int32_t* flags = nullptr) const;
  int GetPropInt64(const char16_t* name, int64_t& v, int32_t* flags = nullptr) const;
  int GetPropShort(const char16_t* name, int16_t& v, int32_t* flags = nullptr) const;
  int GetPropDouble(const char16_t* name, double& v, int32_t* flags = nullptr) const;
  int GetPropDateTime(const char16_t* name, Dunlib400::SDateTime& v, int32_t* flags = nullptr) const;
  int GetPropBoolean(const char16_t* name, int& v, int32_t* flags = nullptr) const;
  Dunlib400::CSmartRefCountPtr<CWireObject> SetPropBag(const char16_t* name, int32_t flags);
  int SetPropString(const char16_t* name, const char16_t* v, int32_t flags);
  int SetPropLong(const char16_t* name, int32_t v, int32_t flags);
  int SetPropInt64(const char16_t* name, int64_t v, int32_t flags);
  int SetPropShort(const char16_t* name, int16_t v, int32_t flags);
  int SetPropDouble(const char16_t* name, const double& v, int32_t flags);
  int SetPropDateTime(const char16_t* name, const Dunlib400::SDateTime& v, int32_t flags);
  int SetPropBoolean(const char16_t* name, int v, int32_t flags);
  int SetPropAny(const char16_t* name, const CORBA::Any& v, int32_t flags);
  int isStringProp(const char16_t* name) const;
  int isBoolProp(const char16_t* name) const;
  int isLongProp(const char16_t* name) const;
  int isDateTimeProp(const char16_t* name) const;
  int isBagProp(const char16_t* name) const;

  int GetPropAny(const Dunlib400::SWCharStringCI& name, CORBA::Any& v, int32_t* flags = nullptr) const;
  int GetPropVARIANT(const Dunlib400::SWCharStringCI& name, VARIANT& v, int32_t* flags = nullptr,
                     const Dunlib400::STimeZone* zone = nullptr) const;
  int SetPropString(const Dunlib400::SWCharStringCI& name, const Dunlib400::SWCharString& v, int32_t flags);
  int SetPropString(const Dunlib400::SWCharStringCI& name, const char16_t* v, int32_t flags);
  int SetPropVARIANT(const Dunlib400::SWCharStringCI& name, const VARIANT& v, int32_t flags,
                     const Dunlib400::STimeZone* zone = nullptr);
  int SetPropLong(Dunlib400::SWCharStringCI name, int32_t v, int32_t flags);
  int SetPropInt64(Dunlib400::SWCharStringCI name, int64_t v, int32_t flags);

  // Merges this bag into dest, in ascending id order: ids in `excluded` are
  // skipped; ids dest's PropertyMergeShouldFail refuses go into `failed`
  // (stopOnFail ends the merge there); with enactDeletes a deletion marker
  // removes dest's property; with recurse nested bags present on both sides
  // are merged property by property; everything else replaces dest's
  // property, sharing the holder. No transaction: an early end keeps what
  // was merged. Throws what SetPropBag throws for a nested merge.
  virtual void MergeObjectTo(CWireObject* dest, const IdSet& excluded, bool enactDeletes, bool recurse,
                             uint32_t mask, IdSet& failed, bool stopOnFail) const;
  // delta into target, enacting deletion markers and recursing.
  static void ApplyDelta(CWireObject& target, const CWireObject& delta, const IdSet& excluded);
  // src into target, copying markers as values and recursing.
  static void AppendWireObject(CWireObject& target, const CWireObject& src);
  int CopyProp(int32_t id, const Dunlib400::CSmartRefCountPtr<const CWireObject>& src, bool restoreDeletes);
  int UpdateProp(int32_t id, const CWireObject& src);
  // src's properties; an empty string only where this bag lacks the id. Returns 1.
  int Append(const CWireObject& src);
  // The delta keeps its ids and takes src's current values; an id src no
  // longer has gains ePropDelete.
  static void UpdateDelta(const CWireObject& src, CWireObject& delta);
  // Removes from delta what delta2 lists (nested bags property by property;
  // a nested delta left empty goes too).
  static void DeltaSubtract(CWireObject& delta, const CWireObject& delta2);

 protected:
  // "Property Name: <name>[ Property Kind: <kind>] msg: <message>".
  static Dunlib400::SWCharString BuildAssertMSG(int32_t id, const Dunlib400::SWCharString& message, int16_t kind);
  // One property of src into this bag; 1 when src had it, else 0.
  int MergeWireProp(int32_t id, const Dunlib400::CSmartRefCountPtr<const CWireObject>& src, bool enactDeletes,
                    bool restoreDeletes);
  // The existing nested-bag property id shares bag from now on; 1 on success.
  int UpdateExistingPropertyBag(int32_t id, const Dunlib400::CSmartRefCountPtr<CWireObject>& bag);

 private:
  friend bool UnsetPropBitBag(CWireObject& bag, int32_t id, int16_t bit);
  // The typed getters: 1 with the value when id holds a Holder; a holder of
  // another class reports "<id>" notOfType and gives 0.
  template <class Holder, class Value>
  int GetScalar(int32_t id, Value& v, int32_t* flags, const char* notOfType) const;
  template <class Holder, class Value>
  int SetScalar(int32_t id, Value v, int32_t flags, const char16_t* setter, const char16_t* holderName);
  // The stored nested-bag holder of id, created empty when absent; null when none can be made.
  HolderPtr WritableBagHolder(int32_t id);

 public:

  // The id of a name: numbered, "#n#" (n below 0x1000000, digits only), the
  // fixed table exactly, then without case, else a dynamic id (the same one
  // for every letter case of the name). 0 when no table can be built, and for
  // a new name once the table has handed out as many dynamic ids as
  // ZEP_DYNAMIC_PROPERTY_IDS allows (the first such name is reported).
  static int32_t LookupProperty(const Dunlib400::SWCharStringCI& name);
  // The name of an id. False, `name` unchanged, for a numbered id of an
  // unknown prefix, a dynamic id never handed out, or when no table can be
  // built. A dynamic name comes back as it was first asked for.
  static bool LookupProperty(int32_t id, Dunlib400::SWCharStringCI& name);

  // The number of dynamic ids the table has handed out; 0 without a table.
  static std::size_t DynamicPropertyCount();

  static void InitializeStaticPropertyMap();
  static void TerminateStaticPropertyMap();

  class PropertyNameMap;

 protected:
  ~CWireObject() override;

  // 1 and value = the stored holder (shared) when present; 0, value untouched.
  virtual int GetPropW(int32_t id, ConstHolderPtr& value) const;
  virtual void SetPropW(int32_t id, const HolderPtr& value);
  void SetPropW(int32_t id, const ConstHolderPtr& value);
  // 0 when absent; else 1 and value = a holder only this bag and the caller share.
  virtual int GetWriteProp(int32_t id, HolderPtr& value);
  // A hook for a derived bag that keeps deleted properties aside; 0 here.
  virtual int GetPropDeleted(int32_t id, ConstHolderPtr& value) const;
  static bool IsPropWritable(const HolderPtr& value);
  void MakePropWritable(int32_t id, HolderPtr& value);

  // The compact or named text of the selected properties, appended; the
  // header digit of the bag's version comes before the first element.
  virtual void EncodeAndAppendToString(Dunlib400::SAsciiString& text, uint32_t mask, uint32_t exclude,
                                       uint32_t require, const IdSet& excludedIds) const;
  void EncodeAndAppendToString(Dunlib400::SAsciiString& text, const IdSet& excludedIds) const;
  virtual void EncodeAndAppendToString_V1(Dunlib400::SWCharString& text, uint32_t mask,
                                          const IdSet& excludedIds) const;
  static void EncodeInitializeString(Dunlib400::SAsciiString& text, TypeHolder::UrlVersion v);
  static void EncodeAllocateString(Dunlib400::SAsciiString& text, unsigned int count);
  static void EncodeAllocateString(Dunlib400::SWCharString& text, unsigned int count);
  // Reads a version-1 text.
  bool Decode_V1(std::string_view text);

  // The leading decimal number of text (leading blanks and a sign allowed;
  // out-of-range values saturate); 0 when there is none.
  static int32_t strToLongW(const Dunlib400::SWCharString& text);
  // An unsigned decimal (0 to 4294967295); reports and leaves value when the text is not one.
  static void strToUlW(const Dunlib400::SWCharString& text, unsigned int& value);

 private:
  friend class WireObjectHolder;

  // The compact or named text of the selected properties in `version`.
  void AppendText(Dunlib400::SAsciiString& text, TypeHolder::UrlVersion version, uint32_t mask, uint32_t exclude,
                  uint32_t require, const IdSet& excludedIds) const;
  void DumpLevel(std::ostream& out, int indent) const;
  template <class Take>
  int GetWire(ZEP_SeqProperty& seq, unsigned int* size, TypeHolder::UrlVersion v, Take&& take) const;
  bool SetFromText(std::string_view text);
  bool SetCompact(std::string_view text, TypeHolder::UrlVersion textVersion);
  template <class Take>
  void CopyFrom(const CWireObject& src, Take&& take);

  // Both run only while the table is filled, under its locks.
  static void InitializeStaticNumProps(PropertyNameMap* table, const Dunlib400::SWCharStringCI& prefix,
                                       int32_t index);
  static void AddToMaps(PropertyNameMap* table, const char16_t* tcharName, const char16_t* wideName, int32_t id);

  PropMap m_props;
  TypeHolder::UrlVersion m_urlVersion;
};

// Makes sure id holds a nested bag (created empty when absent) and clears
// flag bit `bit` (16-31; 0 clears none) on it. False for a read-only
// property or one that is no nested bag.
bool UnsetPropBitBag(CWireObject& bag, int32_t id, int16_t bit);

}  // namespace Zeplibhelper400

#endif
