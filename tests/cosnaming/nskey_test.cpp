/*
 * Tests nskey at the limits of its two fields: empty, exactly full and too long, then null texts.
 * Assertion reports are captured for each table row, so the stored text and the report are checked
 * together.
 */
#include <cosnaming/nskey.h>
#include <dunlib/logcapture.h>
#include <gtest/gtest.h>

#include <string>

using namespace Dunlib400;

TEST(nskey, FillsBothFieldsAndCutsTooLongTextsWithAReport) {
  struct Case {
    size_t idLength, kindLength;
    bool reported;
  };
  // The longest texts that fit have 1023 and 255 characters; the third row exceeds the id limit
  // alone, the fourth both limits.
  const Case cases[] = {
      {0, 0, false},
      {MAX_NCKEY_ID_LENGTH - 1, MAX_NCKEY_KIND_LENGTH - 1, false},
      {MAX_NCKEY_ID_LENGTH, 3, true},
      {5000, MAX_NCKEY_KIND_LENGTH, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.idLength) + "/" + std::to_string(c.kindLength));
    const std::u16string id(c.idLength, u'i'), kind(c.kindLength, u'k');
    ID_Kind_Struct key;
    // Without any 0 in the fields beforehand, a missing terminator would show in the comparisons
    // below.
    std::fill(std::begin(key.id), std::end(key.id), u'x');
    std::fill(std::begin(key.kind), std::end(key.kind), u'x');
    SLogCapture capture;
    nskey(key, id.c_str(), kind.c_str());
    // substr stops at the end of a shorter text, so one expectation serves both whole and cut ids.
    EXPECT_EQ(std::u16string(key.id), id.substr(0, MAX_NCKEY_ID_LENGTH - 1));
    EXPECT_EQ(std::u16string(key.kind), kind.substr(0, MAX_NCKEY_KIND_LENGTH - 1));
    ASSERT_EQ(capture.Assertions().size(), c.reported ? 1u : 0u);
    if (c.reported) {
      EXPECT_EQ(capture.Assertions()[0].expression,
                SWCharString(u"idlen < MAX_NCKEY_ID_LENGTH && kindlen < MAX_NCKEY_KIND_LENGTH"));
    }
  }
  ID_Kind_Struct key;
  nskey(key, nullptr, nullptr);
  EXPECT_EQ(key.id[0], u'\0');
  EXPECT_EQ(key.kind[0], u'\0');
}
