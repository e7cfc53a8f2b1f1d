/*
 * Turns a numeric locale id into a lower-case language tag by searching a fixed table, with the
 * bare language as fallback and the empty text when the language is unknown too.
 */
#include "dunlib/slocale.h"

#include <cstddef>

namespace Dunlib400 {

namespace {

struct LocaleRow {
  uint16_t lcid;
  const char16_t* tag;
};

// By id; looked up linearly (a few dozen rows).
constexpr LocaleRow kLocales[] = {
    {0x0401, u"ar-sa"}, {0x0402, u"bg-bg"}, {0x0403, u"ca-es"}, {0x0404, u"zh-tw"}, {0x0405, u"cs-cz"},
    {0x0406, u"da-dk"}, {0x0407, u"de-de"}, {0x0408, u"el-gr"}, {0x0409, u"en-us"}, {0x040A, u"es-es"},
    {0x040B, u"fi-fi"}, {0x040C, u"fr-fr"}, {0x040D, u"he-il"}, {0x040E, u"hu-hu"}, {0x040F, u"is-is"},
    {0x0410, u"it-it"}, {0x0411, u"ja-jp"}, {0x0412, u"ko-kr"}, {0x0413, u"nl-nl"}, {0x0414, u"nb-no"},
    {0x0415, u"pl-pl"}, {0x0416, u"pt-br"}, {0x0418, u"ro-ro"}, {0x0419, u"ru-ru"}, {0x041A, u"hr-hr"},
    {0x041B, u"sk-sk"}, {0x041D, u"sv-se"}, {0x041E, u"th-th"}, {0x041F, u"tr-tr"}, {0x0422, u"uk-ua"},
    {0x0424, u"sl-si"}, {0x0425, u"et-ee"}, {0x0426, u"lv-lv"}, {0x0427, u"lt-lt"}, {0x042A, u"vi-vn"},
    {0x0804, u"zh-cn"}, {0x0807, u"de-ch"}, {0x0809, u"en-gb"}, {0x080A, u"es-mx"}, {0x080C, u"fr-be"},
    {0x0810, u"it-ch"}, {0x0813, u"nl-be"}, {0x0816, u"pt-pt"}, {0x081A, u"sr-sp"}, {0x081D, u"sv-fi"},
    {0x0C04, u"zh-hk"}, {0x0C07, u"de-at"}, {0x0C09, u"en-au"}, {0x0C0A, u"es-es"}, {0x0C0C, u"fr-ca"},
    {0x1004, u"zh-sg"}, {0x1009, u"en-ca"}, {0x100C, u"fr-ch"}, {0x1409, u"en-nz"}, {0x1809, u"en-ie"},
    {0x1C09, u"en-za"},
};

}  // namespace

SWCharString SLocale::LcidToRfc1766(uint32_t lcid, uint32_t /*flags*/) {
  // The low 10 bits are the primary language and the 6 above them the region: 0x0807 has language
  // 0x07 and shares it with 0x0407.
  const uint32_t language = lcid & 0x3FF;
  const char16_t* languageTag = nullptr;
  for (const LocaleRow& row : kLocales) {
    // Bits above the low 16 are ignored, so 0x10407 finds de-de. An exact row wins even when a row
    // of the same language came earlier.
    if (row.lcid == (lcid & 0xFFFF)) return SWCharString(row.tag);
    if ((row.lcid & 0x3FF) == language && !languageTag) languageTag = row.tag;
  }
  if (!languageTag) return SWCharString();
  std::u16string_view tag(languageTag);
  // 0x1407 has no row: its language 7 first matches 0x0407, de-de, and the part before "-" gives
  // de.
  return SWCharString(tag.substr(0, tag.find(u'-')));
}

}  // namespace Dunlib400
