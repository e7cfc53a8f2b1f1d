// The cap on dynamic property ids: past it a new name gets no id, and what
// reads or writes by name refuses that name while the rest goes on.

#include <gtest/gtest.h>
#include <support/bagtest.h>
#include <zeplibhelper/propwireobject.h>

#include <string>

#include <dunlib/logcapture.h>
#include <dunlib/szepstring.h>
#include <testsupport/environment.h>

using namespace Zeplibhelper400;
using namespace bagtest;
using Dunlib400::SWCharString;
using Dunlib400::SWCharStringCI;

namespace {

constexpr int32_t kZeroId = 0;  // the id of "#0#"
constexpr int32_t kName = 3;    // SI_NAME

void DropTable() {
  for (int i = 0; i < 64; ++i) CWireObject::TerminateStaticPropertyMap();
}

// A fresh table built under ZEP_DYNAMIC_PROPERTY_IDS=<value>.
class DynamicIdLimit : public testing::Test {
 protected:
  void Build(const std::string& value) {
    ZepTest::SetEnvironmentVariable("ZEP_DYNAMIC_PROPERTY_IDS", value);
    DropTable();
    CWireObject::InitializeStaticPropertyMap();
  }
  void TearDown() override {
    ZepTest::UnsetEnvironmentVariable("ZEP_DYNAMIC_PROPERTY_IDS");
    DropTable();
  }
};

// Uses up a cap of two with "Known1" and "Known2".
class FullTable : public DynamicIdLimit {
 protected:
  void SetUp() override {
    Build("2");
    known1_ = CWireObject::LookupProperty(u"Known1");
    known2_ = CWireObject::LookupProperty(u"Known2");
  }
  int32_t known1_ = 0;
  int32_t known2_ = 0;
};

ZEP_property Element(const char16_t* name, CORBA::Long value) {
  ZEP_property p;
  p.name = Dunlib400::SZEPString(std::u16string_view(name)).wchar();
  p.value <<= value;
  p.flag = 0;
  return p;
}

}  // namespace

TEST_F(FullTable, NewNamesGetNoIdAndOneReport) {
  Dunlib400::SLogCapture capture;
  EXPECT_EQ(CWireObject::LookupProperty(u"Fresh1"), 0);
  EXPECT_EQ(CWireObject::LookupProperty(u"Fresh2"), 0);
  EXPECT_EQ(capture.Assertions().size(), 1u);
  EXPECT_EQ(CWireObject::DynamicPropertyCount(), 2u);

  // Names that need no new id are untouched.
  EXPECT_EQ(CWireObject::LookupProperty(u"KNOWN1"), known1_);
  EXPECT_EQ(CWireObject::LookupProperty(u"Known2"), known2_);
  EXPECT_EQ(CWireObject::LookupProperty(u"SI_NAME"), kName);
  EXPECT_EQ(CWireObject::LookupProperty(u"SI_FILE7"), 0x02000007);
  EXPECT_EQ(CWireObject::LookupProperty(u"#59#"), 59);
  EXPECT_EQ(CWireObject::LookupProperty(u"12"), 0x0100000C);
  SWCharStringCI name;
  EXPECT_FALSE(CWireObject::LookupProperty(known2_ + 1, name));
}

TEST_F(FullTable, ReadersDropTheRefusedElementsOnly) {
  BagPtr named = ReadBag("2:Fresh1=a,0P&SI_NAME=kept,0P&Known1=b,0P&Fresh2=c,0P");
  EXPECT_EQ(named->GetCount(), 2u);
  EXPECT_EQ(named->Text(kName), "kept");
  EXPECT_EQ(named->Text(known1_), "b");

  // The wide form stops at a refused element, as at any bad one.
  BagPtr wide = ReadBag("wireob01://SI_NAME=kept,0,27&Fresh1=a,0,27");
  EXPECT_EQ(wide->GetCount(), 1u);
  EXPECT_EQ(wide->Text(kName), "kept");

  ZEP_SeqProperty seq;
  seq.length(3);
  seq[0] = Element(u"Fresh1", 1);
  seq[1] = Element(u"SI_NAME", 2);
  seq[2] = Element(u"Known2", 3);
  BagPtr wire = NewBag();
  wire->Set(seq, CWireObject::ePropNone, false);
  EXPECT_EQ(wire->GetCount(), 2u);
  EXPECT_EQ(wire->Text(kName), "2");
  EXPECT_EQ(wire->Text(known2_), "3");
  EXPECT_EQ(wire->Text(kZeroId), "<absent>");
}

// A refused name must not fall back to the id 0, the property "#0#".
TEST_F(FullTable, ByNameAccessFailsWithoutTouchingPropertyZero) {
  BagPtr bag = NewBag();
  bag->PutText(kZeroId, u"zero");
  SWCharString text;
  int32_t number = 0;
  EXPECT_EQ(bag->SetPropString(u"Fresh1", u"x", 0), 0);
  EXPECT_EQ(bag->SetPropLong(SWCharStringCI(u"Fresh1"), 5, 0), 0);
  EXPECT_FALSE(bag->SetPropBag(u"Fresh1", 0));
  EXPECT_EQ(bag->GetPropString(u"Fresh1", text), 0);
  EXPECT_EQ(bag->isExistingPropName(SWCharStringCI(u"Fresh1")), 0);
  EXPECT_EQ(bag->RemovePropW(u"Fresh1"), 0);
  bag->MarkPropDeleted(u"Fresh1");
  EXPECT_EQ(bag->FormatPropString(SWCharStringCI(u"[%Fresh1%]")).str(), u"[%Fresh1%]");
  EXPECT_EQ(bag->GetCount(), 1u);
  EXPECT_EQ(bag->Text(kZeroId), "zero");
  EXPECT_EQ(bag->SetPropLong(u"Known1", 5, 0), 1);
  EXPECT_EQ(bag->GetPropLong(u"known1", number), 1);
  EXPECT_EQ(number, 5);

  CPropWireObject::Ptr top(new CPropWireObject());
  ASSERT_TRUE(top->AddProperty(kZeroId, SWCharString(u"zero"), 0));
  CPropWireObject::Ptr child;
  EXPECT_EQ(top->GetPropertyBag(SWCharStringCI(u"Fresh1"), child), CPropWireObject::PWO_NO_PROPERTY);
  EXPECT_FALSE(top->RemoveProperty(SWCharStringCI(u"Fresh1")));
  EXPECT_FALSE(top->RenameProperty(SWCharStringCI(u"#0#"), SWCharStringCI(u"Fresh1")));
  EXPECT_TRUE(top->GetProperty(kZeroId, text, number));
  EXPECT_EQ(text.str(), u"zero");
}

// Member names of a prefix that is not a numbered one are dynamic names too.
TEST_F(FullTable, MembersBeyondTheCapAreRefused) {
  CPropWireObject::Ptr list(new CPropWireObject());
  ASSERT_TRUE(list->SetMemberManagedProperties(CPropWireObject::kMemberCountId, SWCharStringCI(u"Row")));
  EXPECT_FALSE(list->AddMember(SWCharString(u"first")));
  EXPECT_FALSE(list->AddMemberBag());
  int32_t count = -1;
  ASSERT_TRUE(list->GetMemberCount(count));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(list->GetCount(), 1u);  // the count only
}

TEST_F(DynamicIdLimit, SettingValues) {
  struct Case {
    const char* value;
    std::size_t limit;
    bool reported;
  };
  const Case cases[] = {
      {"0", 0, false},
      {"5", 5, false},
      {"268435455", 268435455, false},
      {"268435456", 100000, true},
      {"-1", 100000, true},
      {"many", 100000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Dunlib400::SLogCapture capture;
    Build(c.value);
    EXPECT_EQ(capture.Assertions().size(), c.reported ? 1u : 0u);
    // Asking for limit + 1 new names stays cheap only for the small limits.
    if (c.limit <= 5) {
      for (std::size_t n = 0; n <= c.limit; ++n)
        CWireObject::LookupProperty(SWCharString(u"Name") + SWCharString(std::u16string(n + 1, u'x')));
      EXPECT_EQ(CWireObject::DynamicPropertyCount(), c.limit);
    }
  }
}

TEST_F(DynamicIdLimit, DefaultIsGenerous) {
  Build("");
  for (int n = 0; n < 1000; ++n) {
    const std::string digits = "N" + std::to_string(n);
    EXPECT_NE(CWireObject::LookupProperty(SWCharString(std::u16string(digits.begin(), digits.end()))), 0);
  }
  EXPECT_EQ(CWireObject::DynamicPropertyCount(), 1000u);
}
