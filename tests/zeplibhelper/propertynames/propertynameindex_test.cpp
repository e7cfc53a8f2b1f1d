/*
 * Tests FixedNameIndex, which maps names to ids and ids back to names. Entries are added first,
 * then seal() is called, and only then do the tests look anything up. A name is sought exactly
 * before it is sought without regard to case, and an id is answered whether it lies in the dense
 * array or far outside it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../../../libs/cpp/zeplibhelper/propertynames/propertynameindex.h"

using Zeplibhelper400::detail::FixedNameIndex;

namespace {

struct Row {
  std::u16string_view name;
  int32_t id;
};

// Names of every length class of the hash (short tails, whole words of four
// units, units beyond 7 bits), names folding alike, a name twice, an id past
// the dense range.
constexpr Row kRows[] = {{u"SI_NAME", 3},  {u"si_Other", 7}, {u"\u00C4bcd\u00D6", 9}, {u"Abc", 11},
                         {u"SI_DUP", 20},  {u"SI_DUP", 21},  {u"Fold", 30},           {u"FOLD", 31},
                         {u"SI_FAR", 70000}};

// Rows go in by table order, which matters: where names are equal or fold alike, the earlier row
// wins the ambiguous lookups.
FixedNameIndex MakeIndex() {
  FixedNameIndex index;
  for (const Row& row : kRows) index.add(row.name, row.id);
  index.seal();
  return index;
}

}  // namespace

TEST(FixedNameIndex, FindsNamesExactlyThenWithoutCase) {
  const FixedNameIndex index = MakeIndex();
  struct Case {
    std::u16string_view name;
    std::optional<int32_t> id;
  };
  // "FOLD" finds 31 because an exact match beats the earlier "Fold"; "fOLD" matches neither
  // exactly and gets 30, the first added. Folding reaches beyond ASCII, yet the last name, one
  // unit off a stored one, finds nothing.
  const Case cases[] = {
      {u"SI_NAME", 3},  {u"si_name", 3},  {u"SI_OTHER", 7}, {u"\u00E4BCD\u00F6", 9}, {u"abc", 11},
      {u"SI_DUP", 20},  {u"Fold", 30},    {u"FOLD", 31},    {u"fOLD", 30},             {u"si_far", 70000},
      {u"SI_NAM", std::nullopt},          {u"", std::nullopt},                          {u"\u00C4bcd\u00D7", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    EXPECT_EQ(index.find(c.name), c.id);
  }
}

TEST(FixedNameIndex, NamesIdsDenseAndSparse) {
  const FixedNameIndex index = MakeIndex();
  ASSERT_NE(index.name(3), nullptr);
  EXPECT_EQ(index.name(3)->str(), u"SI_NAME");
  EXPECT_EQ(index.name(20)->str(), u"SI_DUP");
  EXPECT_EQ(index.name(21), nullptr);  // its name was taken by id 20
  // Ids too thinly spread for the array are still named.
  ASSERT_NE(index.name(31), nullptr);
  EXPECT_EQ(index.name(31)->str(), u"FOLD");
  EXPECT_EQ(index.name(30)->str(), u"Fold");
  EXPECT_LT(index.denseCount(), 31u);
  ASSERT_NE(index.name(70000), nullptr);
  EXPECT_EQ(index.name(70000)->str(), u"SI_FAR");
  // Gaps between ids, the neighbour of a far id and a negative id all give null.
  for (int32_t id : {0, 5, 69999, -1}) EXPECT_EQ(index.name(id), nullptr) << id;
}

TEST(FixedNameIndex, KeepsEveryNameAsItGrows) {
  std::vector<std::u16string> names;
  // The three last characters act as digits of i, so no two names are equal, even without case: i
  // = 2999 gives "SI_ROW_J5l".
  for (int i = 0; i < 3000; ++i) names.push_back(u"SI_ROW_" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                                                std::u16string(1, static_cast<char16_t>(u'0' + i / 26 % 10)) +
                                                std::u16string(1, static_cast<char16_t>(u'a' + i / 260)));
  FixedNameIndex index;
  // Ids run from 1, one above the position in names.
  for (std::size_t i = 0; i < names.size(); ++i) ASSERT_TRUE(index.add(names[i], static_cast<int32_t>(i + 1)));
  index.seal();
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(index.find(names[i]), static_cast<int32_t>(i + 1));
}
