// A bag on the wire: ZEP_SeqProperty, and the bags inside the info-object records.

#include <gtest/gtest.h>
#include <support/bagtest.h>

#include <omniORB4/CORBA.h>
#include <zepinames.h>

#include <dunlib/szepstring.h>

#include <cstring>

using namespace Zeplibhelper400;
using namespace bagtest;
using Dunlib400::SAsciiString;
using Dunlib400::SWCharString;
using Dunlib400::SZEPString;

namespace {

constexpr auto V2 = TypeHolder::URL_VERSION_2;
constexpr auto V3 = TypeHolder::URL_VERSION_3;
// Bits 31, 29 and 27 of the flag word. The kind sits in the low six bits (a nested bag is 63, or
// 0x3F), so these constants can be combined with a kind without touching it.
constexpr uint32_t kReadOnly = 0x80000000;
constexpr uint32_t kDirty = 0x20000000;
constexpr uint32_t kBag = 0x08000000;

// The initializer registers the environment before main runs. Google Test then owns the object and
// sets it up before the first test, so the ORB exists when a test needs it.
const testing::Environment* const kOrb = testing::AddGlobalTestEnvironment(new OrbEnvironment);

std::string NameAt(const ZEP_SeqProperty& seq, CORBA::ULong i) {
  std::string narrow;
  SZEPString::FromWire(seq[i].name.in()).copyTo(narrow);
  return narrow;
}

// A value of another type comes back as a marker text, so the caller's comparison fails and shows
// the reason. The pointer that the extraction yields still belongs to the Any, which is why the
// text is copied out before returning.
std::string WideTextOf(const CORBA::Any& any) {
  const CORBA::WChar* text = nullptr;
  if (!(any >>= text)) return "<not a wstring>";
  std::string narrow;
  SZEPString::FromWire(text).copyTo(narrow);
  return narrow;
}

// The wire field is signed, so a flag such as 0x80000000 is cast on the way in, and the tests cast
// it back to unsigned before they compare it.
ZEP_property Element(const char16_t* name, const CORBA::Any& value, uint32_t flag) {
  ZEP_property p;
  p.name = SZEPString(std::u16string_view(name)).wchar();
  p.value = value;
  p.flag = static_cast<CORBA::Long>(flag);
  return p;
}

// Marshals into a memory stream and reads back from the same stream. The result has thus passed
// through the real CDR encoding and is no plain copy of the value.
template <class T>
T ThroughCdr(const T& value) {
  cdrMemoryStream stream;
  value >>= stream;
  T back;
  back <<= stream;
  return back;
}

// Six entries under ids 3 to 8: plain text, a read-only number, a dirty double, a number too large
// for 32 bits, a nested bag and a deletion marker. The counts expected in the tests below rest on
// this mix, so a new entry here changes them.
BagPtr SampleBag() {
  BagPtr bag = NewBag();
  bag->PutText(3, u"Report");
  bag->Put(4, 42, kReadOnly);
  bag->Put(5, 2.5, kDirty);
  bag->Put(6, int64_t{1} << 40);
  BagPtr inner = NewBag();
  inner->PutText(3, u"abc");
  bag->PutBag(7, inner);
  bag->MarkPropDeleted(8);
  return bag;
}

// The ids come from the first bag alone; the equal counts checked beforehand keep an extra entry
// in the second from going unnoticed. A failed ASSERT leaves this helper but not the calling test.
void ExpectSameProperties(const TestBag& a, const TestBag& b) {
  ASSERT_EQ(a.GetCount(), b.GetCount());
  CPropList ids;
  a.GetPropertyIds(ids);
  for (int32_t id : ids) {
    SCOPED_TRACE(id);
    EXPECT_EQ(a.Kind(id), b.Kind(id));
    EXPECT_EQ(a.Flags(id), b.Flags(id));
    EXPECT_EQ(a.Text(id), b.Text(id));
  }
}

}  // namespace

TEST(CWireObject, GetSendsNamesValuesAndPropertyFlagsOnly) {
  BagPtr bag = NewBag();
  bag->Put(1, 1, kReadOnly);
  // 5 << 6 sets bits 6 and 8, which lie above the kind and below the property flags. They must not
  // reach the wire, so the flag read back further down is exactly 0x20000000.
  bag->Put(2, 2, kDirty | (5u << 6));
  ZEP_SeqProperty seq;
  // Id 1 is read-only and left out, so the single element sent is id 2.
  EXPECT_EQ(bag->GetNonReadOnlyProperties(seq), 1);
  ASSERT_EQ(seq.length(), 1u);
  EXPECT_EQ(NameAt(seq, 0), "SI_ID");
  EXPECT_EQ(static_cast<uint32_t>(seq[0].flag), kDirty);
  CORBA::Long value = 0;
  EXPECT_TRUE(seq[0].value >>= value);
  EXPECT_EQ(value, 2);

  unsigned int size = 0;
  // The same sequence is filled again, this time with both entries. Element 0 is now id 1, hence
  // the read-only flag expected there.
  EXPECT_EQ(bag->Get(seq, size, CWireObject::ePropNone, false, V3), 2);
  EXPECT_EQ(size, bag->Holder(1)->getSize() + bag->Holder(2)->getSize());
  EXPECT_EQ(static_cast<uint32_t>(seq[0].flag), kReadOnly);
}

// A sequence that held other values comes out as a new one would.
TEST(CWireObject, GetIntoAUsedSequenceMatchesANewOne) {
  const BagPtr bag = SampleBag();
  ZEP_SeqProperty fresh;
  bag->Get(fresh, CWireObject::ePropNone, false);
  ZEP_SeqProperty used;
  // Two elements more than needed, each holding an old name, value and flag. Get has to shorten
  // the sequence as well as overwrite all three fields of the elements that stay.
  used.length(fresh.length() + 2);
  CORBA::Any old;
  old <<= CORBA::Any::from_wstring(L"old", 0);
  for (CORBA::ULong i = 0; i < used.length(); ++i) used[i] = Element(u"SI_NAME", old, kDirty);
  bag->Get(used, CWireObject::ePropNone, false);
  // Comparing the encoded bytes covers names, value types, values and flags at once. The sizes
  // must agree first, or memcmp could read past the shorter buffer.
  cdrMemoryStream a, b;
  fresh >>= a;
  used >>= b;
  ASSERT_EQ(a.bufSize(), b.bufSize());
  EXPECT_EQ(std::memcmp(a.bufPtr(), b.bufPtr(), a.bufSize()), 0);
}

TEST(CWireObject, GetSelectsByRequireAndExclude) {
  BagPtr bag = SampleBag();
  ZEP_SeqProperty seq;
  EXPECT_EQ(bag->Get(seq, CWireObject::ePropNone, CWireObject::ePropNone), 0);
  EXPECT_EQ(seq.length(), 0u);
  // Six entries less the deletion marker at id 8 leaves five.
  EXPECT_EQ(bag->Get(seq, CWireObject::ePropNone, CWireObject::ePropDelete), 5);
  // Of the sample entries only id 5 is dirty, and it is not read-only; its name on the wire is
  // SI_HIDDEN_OBJECT.
  EXPECT_EQ(bag->Get(seq, CWireObject::ePropDirty, CWireObject::ePropReadOnly), 1);
  EXPECT_EQ(NameAt(seq, 0), "SI_HIDDEN_OBJECT");
  EXPECT_EQ(bag->Get(seq, CWireObject::ePropDirty, false), 1);  // bit 29 differs from false: dirty only
}

TEST(CWireObject, SendsNestedBagsAsTextOfTheAskedVersion) {
  BagPtr bag = SampleBag();
  ZEP_SeqProperty seq;
  // Called without a version, Get writes the nested bag as version 2 text, which spells out
  // property names. The call below asks for version 3 and gets ids instead: SI_NAME becomes 3.
  bag->Get(seq, CWireObject::ePropBag, false);
  ASSERT_EQ(seq.length(), 1u);
  EXPECT_EQ(static_cast<uint32_t>(seq[0].flag), kBag);
  EXPECT_EQ(WideTextOf(seq[0].value), "2:SI_NAME=abc,0P");
  unsigned int size = 0;
  bag->Get(seq, size, CWireObject::ePropBag, false, V3);
  EXPECT_EQ(WideTextOf(seq[0].value), "3&3=abc,0P");

  // The received text is already in the version of the new bag, so it can be stored as it came.
  // The call to value() is what parses it.
  BagPtr back = NewBag();
  back->Set(seq, CWireObject::ePropNone, false);
  const auto& nested = dynamic_cast<const WireObjectHolder&>(*back->Holder(7));
  EXPECT_TRUE(nested.isString());  // kept as text until first use
  EXPECT_EQ(nested.value()->MakeURLA().str(), "3&3=abc,0P");
}

TEST(CWireObject, RoundTripsThroughCdr) {
  BagPtr bag = SampleBag();
  // The bag that receives is version 3 in both rounds, so the first one also checks that nested
  // version 2 text is converted on arrival.
  for (auto v : {V2, V3}) {
    SCOPED_TRACE(v);
    ZEP_SeqProperty seq;
    unsigned int size = 0;
    bag->Get(seq, size, CWireObject::ePropNone, false, v);
    BagPtr back(new TestBag(ThroughCdr(seq), V3));
    ExpectSameProperties(*bag, *back);
  }

  // This record carries the bag as a property sequence, while the one after it carries the compact
  // text as a plain string. Both must give back the same properties.
  ZEP_ZEPi_info_wire_ob record;
  record.uid = 7;
  record.name = SZEPString(std::u16string_view(u"Report")).wchar();
  bag->Get(record.propBag, CWireObject::ePropNone, false);
  ZEP_ZEPi_info_wire_ob received = ThroughCdr(record);
  ExpectSameProperties(*bag, *BagPtr(new TestBag(received.propBag, V3)));
  EXPECT_EQ(received.scheduleInfo.length(), 0u);

  ZEP_ZEPi_info_wire_ob3 record3;
  record3.uid = 7;
  record3.name = SZEPString(std::u16string_view(u"Report")).wchar();
  // The string member takes ownership of the duplicate and frees it with the record; the text that
  // MakeURLA returned is a temporary and is gone after this statement.
  record3.propBag = CORBA::string_dup(bag->MakeURLA().c_str());
  record3.scheduleInfo = CORBA::string_dup("");
  record3.processingInfo = CORBA::string_dup("");
  ZEP_ZEPi_info_wire_ob3 received3 = ThroughCdr(record3);
  ExpectSameProperties(*bag, *ReadBag(received3.propBag.in()));
  EXPECT_EQ(std::string(received3.scheduleInfo.in()), "");
}

TEST(CWireObject, NestedBagWithoutTheBagFlagStaysABagOnTheWire) {
  // Texts and callers may give kind 63 without bit 27; the holder carries it all the same.
  BagPtr fromSetter = NewBag();
  // The entry is first made a nested bag, then given new text with a flag of 0. It has to stay
  // kind 63 although the second call does not say so.
  fromSetter->PutBag(4, NewBag());
  fromSetter->SetPropString(4, u"3&3=abc,0P", 0);
  const struct {
    const char* name;
    BagPtr bag;
    int32_t id;
    std::string nested;
  } cases[] = {
      {"compact text", ReadBag("3&4={3&3=abc,0P},0z"), 4, "3&3=abc,0P"},
      {"wide text", ReadBag("wireob01://SI_TABLE=,0,63"), Id(u"SI_TABLE"), ""},
      {"SetPropString", fromSetter, 4, "3&3=abc,0P"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.bag->Kind(c.id), 63);
    EXPECT_EQ(c.bag->Flags(c.id) & kBag, kBag);
    ZEP_SeqProperty seq;
    unsigned int size = 0;
    c.bag->Get(seq, size, CWireObject::ePropNone, false, V3);
    ASSERT_EQ(seq.length(), 1u);
    // The kind itself is not sent, so bit 27 is all that tells the receiver that this wide string
    // is a nested bag. Without it the entry would arrive as ordinary text.
    EXPECT_EQ(static_cast<uint32_t>(seq[0].flag), kBag);
    BagPtr back(new TestBag(ThroughCdr(seq), V3));
    EXPECT_EQ(back->isBagProp(c.id), 1);
    SAsciiString text;
    EXPECT_EQ(back->GetPropURLString(c.id, text), 1);
    EXPECT_EQ(text.str(), c.nested);
  }
}

TEST(CWireObject, ReceivesUnknownNamesMarkersAndBadElements) {
  ZEP_SeqProperty seq;
  seq.length(5);
  CORBA::Any number;
  number <<= CORBA::Long{5};
  CORBA::Any empty;
  empty <<= SZEPString(std::u16string_view(u"")).wchar();
  CORBA::Any nonAscii;
  nonAscii <<= SZEPString(std::u16string_view(u"3&3=\u0126,0P")).wchar();
  seq[0] = Element(u"Not A Table Name", number, 0);
  // 0x04000000 is the deletion flag: the marker is kept with its flag here, and is filtered out by
  // the ePropDelete call at the end of the test.
  seq[1] = Element(u"SI_NAME", empty, 0x04000000);
  seq[2] = Element(u"SI_TABLE", number, 0x20000003);  // kind bits: reported, ignored
  seq[3] = Element(u"", number, 0);                   // no name: dropped
  seq[4] = Element(u"SI_ID", nonAscii, kBag);         // no bag text: dropped
  BagPtr bag(new TestBag(seq, V3));
  // Five elements less the two dropped ones. One bad element does not stop the rest from being
  // read.
  EXPECT_EQ(bag->GetCount(), 3u);
  const int32_t dynamic = Id(u"Not A Table Name");
  // A name outside the known table gets an id made at run time. The mask clears the top three bits
  // before the range check, and what remains is at least 0x10000001.
  EXPECT_GE(dynamic & 0x1FFFFFFF, 0x10000001);
  EXPECT_EQ(bag->Text(dynamic), "5");
  EXPECT_EQ(bag->Flags(3), 0x04000000u);
  EXPECT_EQ(bag->Kind(4), 3);
  EXPECT_EQ(bag->Flags(4), kDirty);

  ZEP_SeqProperty again;
  bag->Get(again, CWireObject::ePropNone, false);
  // Elements go out in ascending id order. The run-time id is above those of the known names, so
  // the unknown name comes last although it was received first.
  EXPECT_EQ(NameAt(again, again.length() - 1), "Not A Table Name");

  BagPtr noMarkers = NewBag();
  noMarkers->Set(seq, CWireObject::ePropDelete, true);
  EXPECT_EQ(noMarkers->GetCount(), 2u);
  EXPECT_FALSE(noMarkers->isExistingPropName(3));
}

TEST(CWireObject, CopiesShareOrConvertHolders) {
  BagPtr v3 = SampleBag();
  BagPtr same = NewBag(V3);
  same->Set(*v3, CWireObject::ePropNone, false);
  // Bags of one version share the holder itself, so the pointers are equal. The version 2 copy
  // below needs holders of its own, because a holder writes its text in one version.
  EXPECT_EQ(same->Holder(3).get(), v3->Holder(3).get());

  BagPtr v2 = NewBag(V2);
  v2->Set(*v3, CWireObject::ePropNone, false);
  EXPECT_NE(v2->Holder(3).get(), v3->Holder(3).get());
  EXPECT_NE(dynamic_cast<const SWCharStringHolderV2*>(v2->Holder(3).get()), nullptr);
  EXPECT_NE(dynamic_cast<const WireObjectHolderV2*>(v2->Holder(7).get()), nullptr);
  // The two texts differ in spelling, so each is parsed again and the properties are compared
  // instead.
  ExpectSameProperties(*ReadBag(v2->MakeURLA().c_str()), *ReadBag(v3->MakeURLA().c_str()));

  BagPtr dirtyWritable = NewBag();
  // Selects entries that are dirty and not read-only, which in the sample is id 5 alone.
  dirtyWritable->Set(*v3, kDirty, kReadOnly);
  EXPECT_EQ(dirtyWritable->GetCount(), 1u);
  EXPECT_TRUE(dirtyWritable->isExistingPropName(5));

  // Copying a bag into itself leaves it empty.
  same->Set(*same, CWireObject::ePropNone, false);
  EXPECT_EQ(same->GetCount(), 0u);
}

// A sequence in descending id order, one name twice: sorted entries, the later value kept.
TEST(CWireObject, ReadsSequencesOutOfIdOrder) {
  constexpr CORBA::ULong kElements = 1000;
  ZEP_SeqProperty seq;
  seq.length(kElements + 1);
  for (CORBA::ULong i = 0; i < kElements; ++i) {
    CORBA::Any value;
    value <<= static_cast<CORBA::Long>(i);
    // Numbers run downwards: element 0 is SI_FILE1000 with value 0, and element 999 is SI_FILE1
    // with value 999. The extra element at the end repeats SI_FILE1 with -1, so the count stays
    // 1000.
    const std::string number = std::to_string(kElements - i);
    const std::u16string name = u"SI_FILE" + std::u16string(number.begin(), number.end());
    seq[i] = Element(name.c_str(), value, 0);
  }
  CORBA::Any last;
  last <<= CORBA::Long{-1};
  seq[kElements] = Element(u"SI_FILE1", last, 0);
  BagPtr bag(new TestBag(seq, V3));
  ASSERT_EQ(bag->GetCount(), kElements);
  int32_t value = 0;
  // The id of a numbered SI_FILE name is 0x02000000 plus its number.
  EXPECT_EQ(bag->GetPropLong(0x02000000 + 1, value), 1);
  EXPECT_EQ(value, -1);
  EXPECT_EQ(bag->GetPropLong(0x02000000 + kElements, value), 1);
  EXPECT_EQ(value, 0);
  int32_t previous = 0;
  for (auto it = bag->GetPropertyIterator(); !it.IsEnd(); ++it) {
    // Strictly less, so a duplicate key left in the bag would fail here just as a wrong order
    // would.
    EXPECT_LT(previous, it.GetKey());
    previous = it.GetKey();
  }
}
