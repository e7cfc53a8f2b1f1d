/*
 * Checks the mapping between property names and ids in both directions, against one table that the
 * whole process shares. Built-in and numbered names give fixed ids, while unknown names take the
 * next dynamic id from 0x10000001 on, in the order they are asked for. Initialize and Terminate
 * count the table's users, and dropping the last one forgets the dynamic ids, so a test that
 * expects an exact dynamic id must drop the table first. The fixture does this around its tests;
 * the plain tests call DropTable themselves.
 */
#include <gtest/gtest.h>
#include <zeplibhelper/wireob.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace Zeplibhelper400;
using Dunlib400::SWCharString;
using Dunlib400::SWCharStringCI;

namespace {

// Drops every user the process has counted, so the next use builds a fresh table.
void DropTable() {
  // The user count is not read here, so Terminate is called more often than the tests add users;
  // calls past the last user do nothing.
  for (int i = 0; i < 64; ++i) CWireObject::TerminateStaticPropertyMap();
}

class FreshPropertyMap : public testing::Test {
 protected:
  void SetUp() override {
    DropTable();
    CWireObject::InitializeStaticPropertyMap();
  }
  void TearDown() override { DropTable(); }
};

SWCharString NameOf(int32_t id) {
  SWCharStringCI name(u"unchanged");
  EXPECT_TRUE(CWireObject::LookupProperty(id, name)) << id;
  return name;
}

}  // namespace

TEST_F(FreshPropertyMap, NameToId) {
  struct Case {
    const char16_t* name;
    int32_t id;
  };
  // For a numbered name the byte above the low 24 bits picks the prefix and the low 24 bits hold
  // the number: SI_FILE12 is 0x02000000 + 12, and leading zeros drop out. Without digits SI_FILE
  // is a plain row, 369, and SI_SECURITYINFO2 is a row too although it ends in a digit. "#5#"
  // spells the id itself.
  const Case cases[] = {
      {u"SI_NAME", 3},
      {u"si_name", 3},
      {u"SI_FILE12", 0x02000000 + 12},
      {u"SI_FILE012", 0x02000000 + 12},
      {u"12", 0x01000000 + 12},
      {u"0", 0x01000000},
      {u"SI_SUBST_STRING4", 0x0E000004},
      {u"SI_FILE16777215", 0x02FFFFFF},
      {u"SI_FILE", 369},
      {u"SI_PROMPT", 198},
      {u"SI_VALUE", 1924},
      {u"SI_VALUE1", 0x0A000001},
      {u"SI_SECURITYINFO2", 3219},
      {u"#5#", 5},
      {u"#0#", 0},
      {u"#59#", 59},
      {u"#16777215#", 0xFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << SWCharString(c.name).str().size() << " chars, id " << c.id);
    EXPECT_EQ(CWireObject::LookupProperty(c.name), c.id);
  }
}

TEST_F(FreshPropertyMap, IdToName) {
  struct Case {
    int32_t id;
    const char16_t* name;
  };
  // Masking with 0x1FFFFFFF explains the last rows: 0xE2000003 becomes 0x02000003, which is
  // SI_FILE3. Id 59 has no row, so its name is the "#59#" form that NameToId reads back.
  const Case cases[] = {
      {3, u"SI_NAME"},
      {0x02000000 + 12, u"SI_FILE12"},
      {0x01000000, u"0"},
      {0x01000000 + 100, u"100"},
      {0x0E000000 + 123456, u"SI_SUBST_STRING123456"},
      {59, u"#59#"},
      // Bits 29 to 31 are no part of the id, whatever its range.
      {static_cast<int32_t>(0xA0000003), u"SI_NAME"},
      {static_cast<int32_t>(0x8000003B), u"#59#"},
      {static_cast<int32_t>(0xE2000003), u"SI_FILE3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(NameOf(c.id).str(), c.name);
  }
}

TEST_F(FreshPropertyMap, IdsWithoutNameLeaveTheNameAlone) {
  // 0x10000001 would be the first dynamic id, but the fresh table has not handed it out yet;
  // 0x10000000 is the base, and the first name gets the id after it.
  for (int32_t id : {0x0F000001, 0x10000001, 0x10000000, 0x1FFFFFFF}) {
    SCOPED_TRACE(id);
    SWCharStringCI name(u"unchanged");
    EXPECT_FALSE(CWireObject::LookupProperty(id, name));
    EXPECT_EQ(name.str(), u"unchanged");
  }
}

TEST_F(FreshPropertyMap, NamesOutsideTheTableGetDynamicIdsInOrder) {
  int32_t title = CWireObject::LookupProperty(u"Title");
  EXPECT_EQ(title, 0x10000001);
  EXPECT_EQ(CWireObject::LookupProperty(u"si_file3"), 0x10000002);  // the prefix test is case-sensitive
  EXPECT_EQ(CWireObject::LookupProperty(u"TITLE"), title);
  EXPECT_EQ(NameOf(title).str(), u"Title");  // as first asked for
  EXPECT_EQ(NameOf(title | static_cast<int32_t>(0x80000000)).str(), u"Title");
}

TEST_F(FreshPropertyMap, NumbersBeyondTwentyFourBitsAreWholeNames) {
  // 33554432 is 0x02000000 and 16777217 is 2^24 + 1, so neither fits the 24 number bits. Cut to 24
  // bits they would become SI_FILE0 and "1", which the last two checks rule out. The third number
  // does not even fit 64 bits.
  for (const char16_t* name : {u"SI_FILE33554432", u"16777217", u"SI_FILE99999999999999999999"}) {
    SCOPED_TRACE(SWCharString(name).str().size());
    int32_t id = CWireObject::LookupProperty(name);
    EXPECT_GT(id, 0x10000000);
    EXPECT_EQ(NameOf(id).str(), name);
  }
  EXPECT_NE(CWireObject::LookupProperty(u"SI_FILE33554432"), CWireObject::LookupProperty(u"SI_FILE0"));
  EXPECT_NE(CWireObject::LookupProperty(u"16777217"), CWireObject::LookupProperty(u"1"));
}

TEST_F(FreshPropertyMap, ShortOrNonNumericHashFormsArePlainNames) {
  // "#16777216#" is one past 0xFFFFFF, the highest number the hash form takes. Even the empty name
  // gets an id of its own, and a second lookup finds the same one.
  for (const char16_t* name : {u"#", u"##", u"#x#", u"#-5#", u"# 5#", u"#16777216#", u""}) {
    SCOPED_TRACE(SWCharString(name).str().size());
    int32_t id = CWireObject::LookupProperty(name);
    EXPECT_GT(id, 0x10000000);
    EXPECT_EQ(NameOf(id).str(), name);
    EXPECT_EQ(CWireObject::LookupProperty(name), id);
  }
}

TEST_F(FreshPropertyMap, RebuiltTableStartsDynamicIdsAgain) {
  EXPECT_EQ(CWireObject::LookupProperty(u"First"), 0x10000001);
  EXPECT_EQ(CWireObject::LookupProperty(u"Second"), 0x10000002);
  // Ids above 0x10000000 hold only as long as the table: "Second" moves from 0x10000002 to
  // 0x10000001 here.
  DropTable();
  EXPECT_EQ(CWireObject::LookupProperty(u"Second"), 0x10000001);  // builds a fresh table
  SWCharStringCI name(u"unchanged");
  EXPECT_FALSE(CWireObject::LookupProperty(0x10000002, name));
}

TEST(CWireObject, UsersKeepTheTableAlive) {
  DropTable();
  CWireObject::InitializeStaticPropertyMap();
  CWireObject::InitializeStaticPropertyMap();
  int32_t id = CWireObject::LookupProperty(u"KeptAlive");
  CWireObject::TerminateStaticPropertyMap();
  EXPECT_EQ(CWireObject::LookupProperty(u"keptalive"), id);  // one user left: same table
  CWireObject::TerminateStaticPropertyMap();
  CWireObject::TerminateStaticPropertyMap();  // no table: nothing to drop
  CWireObject::InitializeStaticPropertyMap();
  EXPECT_EQ(CWireObject::LookupProperty(u"Other"), 0x10000001);
  DropTable();
}

// A host's one InitializeStaticPropertyMap and TerminateStaticPropertyMap
// delete the table at the end however many bags were made in between.
TEST(CWireObject, HostInitAndTerminateBalanceWhileBagsComeAndGo) {
  DropTable();
  CWireObject::InitializeStaticPropertyMap();
  EXPECT_EQ(CWireObject::LookupProperty(u"BeforeBags"), 0x10000001);
  for (int i = 0; i < 1000; ++i) {
    Dunlib400::CSmartRefCountPtr<CWireObject> bag(new CWireObject(Dunlib400::SAsciiString("3&3=abc,0P")));
    EXPECT_EQ(bag->GetCount(), 1u);
  }
  // Had a bag left a user behind, this one call would keep the table, and "AfterBags" would get
  // 0x10000002.
  CWireObject::TerminateStaticPropertyMap();
  EXPECT_EQ(CWireObject::LookupProperty(u"AfterBags"), 0x10000001);  // a fresh table
  DropTable();
}

// Many threads build the table at once, look up every kind of name and hand
// out dynamic ids for names that overlap between threads in other letter cases.
TEST(CWireObject, LookupsAreSafeFromManyThreads) {
  DropTable();
  constexpr int kThreads = 8;
  constexpr int kNames = 200;
  // Each thread spins until all have started, so that the first lookups, which must build the
  // missing table, run as close together as possible.
  std::atomic<int> ready{0};
  // Each thread writes only its own map, so the maps need no lock; the main thread reads them
  // after the joins.
  std::vector<std::map<std::u16string, int32_t>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      for (int n = 0; n < kNames; ++n) {
        // Thread t starts 37 * t names further on and wraps around, so each thread covers all 200
        // names, in a shifted order.
        int k = (n + t * 37) % kNames;
        std::u16string name = u"Dyn";
        // Digits become letters, so 120 gives "Dynbca".
        for (char c : std::to_string(k)) name += static_cast<char16_t>(u'a' + (c - '0'));
        SWCharString asked = (t % 2) ? SWCharString(name).toUpper() : SWCharString(name);
        int32_t id = CWireObject::LookupProperty(asked);
        seen[t][SWCharString(name).toLower().str()] = id;
        SWCharStringCI back;
        // The table keeps the spelling of whichever thread asked first, so only a comparison
        // without case can hold.
        EXPECT_TRUE(CWireObject::LookupProperty(id, back));
        EXPECT_TRUE(back.equalsNoCase(name));
        EXPECT_EQ(CWireObject::LookupProperty(u"SI_CUID"), 20);
        std::string digits = std::to_string(k);
        EXPECT_EQ(CWireObject::LookupProperty(SWCharString(u"SI_FILE") + std::u16string(digits.begin(), digits.end())),
                  0x02000000 + k);
        EXPECT_TRUE(CWireObject::LookupProperty(0x0C000000 + k, back));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::map<int32_t, std::u16string> byId;
  for (const auto& names : seen) {
    EXPECT_EQ(names.size(), static_cast<size_t>(kNames));
    for (const auto& [name, id] : names) {
      EXPECT_EQ(seen[0].at(name), id) << "one id per name across threads";
      byId[id] = name;
    }
  }
  // 200 distinct ids running from 0x10000001 to 0x10000000 + 200 leave no gap, so no id was used
  // up by two threads racing for one name.
  ASSERT_EQ(byId.size(), static_cast<size_t>(kNames));
  EXPECT_EQ(byId.begin()->first, 0x10000001);
  EXPECT_EQ(byId.rbegin()->first, 0x10000000 + kNames);
  DropTable();
}
