/*
 * Checks the generated property-name table against the lookups built on it. The first two tests
 * look only at the rows: ids and case-folded names must be unique, and the narrow and wide forms
 * of each name must hold the same text. The later tests pass names and ids through
 * CWireObject::LookupProperty, and they depend on that uniqueness, since a repeated id or name
 * would leave one of its rows unreachable.
 */
#include <gtest/gtest.h>
#include <propertyname_rows.h>
#include <zeplibhelper/propertynames.h>
#include <zeplibhelper/wireob.h>

#include <cstring>
#include <set>
#include <string>

using namespace Zeplibhelper400;
using Dunlib400::SWCharString;
using Dunlib400::SWCharStringCI;

namespace {

using Row = PropertyNameRowConstants;
const auto& kRows = kPropertyNameRowConstants;

// Widens char by char with no decoding, so it is right only for ASCII names; the bytes of a
// multi-byte character would each become a separate wide character.
std::u16string Widen(const char* text) { return std::u16string(text, text + std::strlen(text)); }

}  // namespace

TEST(PropertyNames, TableHoldsEachIdAndNameOnce) {
  EXPECT_EQ(std::size(kRows), 2231u);
  std::set<int32_t> ids;
  std::set<std::u16string> folded;
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    EXPECT_GT(row.id, 0);
    EXPECT_LT(row.id, 0x1000000);
    EXPECT_TRUE(ids.insert(row.id).second);
    // Folding to lower case first makes two names that differ only in case count as duplicates,
    // because the lookup ignores case and could return only one of them.
    EXPECT_TRUE(folded.insert(SWCharString(Widen(row.name)).toLower().str()).second);
  }
  struct Range {
    int32_t first, last;
    size_t rows;
  };
  // Both ranges have gaps: 2610 to 2841 spans 232 ids but holds 224 rows, and 324 to 348 spans 25
  // but holds 21.
  for (Range range : {Range{2610, 2841, 224}, Range{324, 348, 21}}) {
    SCOPED_TRACE(range.first);
    EXPECT_EQ(std::distance(ids.lower_bound(range.first), ids.upper_bound(range.last)), range.rows);
  }
}

TEST(PropertyNames, ConstantsHoldTheStoredText) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    EXPECT_STREQ(row.narrow, row.name);
    EXPECT_EQ(std::u16string(row.wide), Widen(row.name));
    EXPECT_EQ(row.tchar, row.wide);
  }
}

TEST(PropertyNames, EveryRowLooksUpBothWays) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    SWCharString name(Widen(row.name));
    EXPECT_EQ(CWireObject::LookupProperty(name), row.id);
    EXPECT_EQ(CWireObject::LookupProperty(name.toLower()), row.id);
    EXPECT_EQ(CWireObject::LookupProperty(name.toUpper()), row.id);
    SWCharStringCI back;
    ASSERT_TRUE(CWireObject::LookupProperty(row.id, back));
    EXPECT_EQ(back.str(), name.str());  // exactly as the table writes it
  }
}

// The text behind a constant cannot be derived from its identifier: dropping WP_ and _W from
// WP_ADM_FullName_W gives ADM_FullName, while the stored name is 2.FullName. Looking up by the
// constant ties its text to the id as well.
TEST(PropertyNames, ConstantsThatDoNotFollowTheirFamily) {
  struct Case {
    const char16_t* constant;
    const char16_t* text;
    int32_t id;
  };
  const Case cases[] = {
      {WP_SI_PROMPT0_W, u"SI_PROMPT", 198},
      {WP_SI_RESULT_SIZE_W, u"WP_SI_RESULT_SIZE", 501},
      {WP_SI_MonitorJobCountFailedJobs_W, u"Monitor.JobCount.FailedJobs", 278},
      {WP_SI_METADATA_FILTER_WITH_LOCALITEMS_W, u"WP_SI_METADATA_FILTER_WITHLOCALITEMS", 1407},
      {WP_SI_ENABER_W, u"SI_ENABLER", 3449},
      {WP_ADM_User_W, u"User", 324},
      {WP_ADM_FullName_W, u"2.FullName", 338},
      {WP_SESSIONIDV8_W, u"SESSIONID", 271},
      {WP_DisabledTime_W, u"SI_ACCOUNT_AUTO_DISABLED", 395},
      {WP_EN_US_W, u"EN_US", 2611},
      {WP_ZH_CHS_W, u"ZH", 2829},
      // The seven rows without a historical constant name: WP_ + stored name.
      {WP__GridSize_W, u"_GridSize", 3325},
      {WP__DefaultStyle_W, u"_DefaultStyle", 3327},
      {WP__SnapToGrid_W, u"_SnapToGrid", 3335},
      {WP_START_PersonalizedMode_W, u"START_PersonalizedMode", 3337},
      {WP_YJ_EnableTrace_W, u"YJ_EnableTrace", 3339},
      {WP_INTERACTIVE_EDITING_VIEWER_USR_PROFILE_W, u"INTERACTIVE_EDITING_VIEWER_USR_PROFILE", 3348},
      {WP_DOCUMENT_QXUserContentLocale_W, u"DOCUMENT_QXUserContentLocale", 3430},
      {WP_SI_LAST_PUSH_LOCAL_INSTANCE_TS_W, u"SI_LAST_PUSH_LOCAL_INSTANCE_TS", 31769},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(std::u16string(c.constant), c.text);
    EXPECT_EQ(CWireObject::LookupProperty(c.constant), c.id);
  }
  EXPECT_STREQ(WP_SI_PROMPT0, "SI_PROMPT");
  EXPECT_EQ(WP_SI_PROMPT0_T, WP_SI_PROMPT0_W);
}
