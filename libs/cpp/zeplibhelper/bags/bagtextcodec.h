#ifndef ZEPLIBHELPER_BAGTEXTCODEC_H
#define ZEPLIBHELPER_BAGTEXTCODEC_H

// The small fields of the bag texts: the 64-digit alphabet, the flags field
// ("," and 2 to 5 digits) and the property-id field of the compact form.
//
// The readers accept exactly what the writers can produce, so that a text from
// a peer either reads as the writer meant it or gives no value at all:
//  - a flags field has at most 5 digits, each of the alphabet;
//  - a numeric id field has at most 4 number digits; "." and "0<p>" mark the
//    numbered ids (prefix p from 1 to 15), "_" a property name;
//  - a name must URL-decode and must not be empty;
//  - id 0 names no property: it is neither written nor read.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include <dunlib/narrowstring.h>

namespace Zeplibhelper400::detail {

inline constexpr std::string_view kBase64Digits =
    "0123456789?@ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The value of each alphabet digit by character; kNotADigit for the others.
inline constexpr uint8_t kNotADigit = 0xFF;
inline constexpr std::array<uint8_t, 256> kBase64Values = [] {
  std::array<uint8_t, 256> values{};
  for (uint8_t& value : values) value = kNotADigit;
  for (std::size_t digit = 0; digit < kBase64Digits.size(); ++digit)
    values[static_cast<unsigned char>(kBase64Digits[digit])] = static_cast<uint8_t>(digit);
  return values;
}();

// The value of one alphabet digit; nullopt for any other character.
inline std::optional<uint32_t> Base64DigitValue(char c) noexcept {
  const uint8_t value = kBase64Values[static_cast<unsigned char>(c)];
  if (value == kNotADigit) return std::nullopt;
  return value;
}

// The characters of the elements' short fields, gathered on the stack and
// appended to the text in one call when the room is full or at flush() (a
// push per character costs a capacity check each). A field of any length
// goes straight to flush()'s text; a writer that gives up goes back to a
// mark, pending or already appended.
class PendingText {
 public:
  static constexpr std::size_t kRoom = 48;

  explicit PendingText(Dunlib400::SAsciiString& text) : m_text(text) {}
  PendingText(const PendingText&) = delete;
  PendingText& operator=(const PendingText&) = delete;

  void put(char c) {
    if (m_size == kRoom) flush();
    m_chars[m_size++] = c;
  }
  // Room for `count` (at most kRoom) characters; write them, then commit their end.
  char* room(std::size_t count) {
    if (kRoom - m_size < count) flush();
    return m_chars + m_size;
  }
  void commit(const char* end) { m_size = static_cast<std::size_t>(end - m_chars); }
  // The length the text will have once flushed.
  std::size_t mark() const { return m_text.length() + m_size; }
  // Drops what came after `mark`.
  void rollback(std::size_t mark) {
    const std::size_t appended = m_text.length();
    if (mark >= appended) {
      m_size = mark - appended;
      return;
    }
    m_text.modify().resize(mark);
    m_size = 0;
  }
  // The text, with what is pending appended.
  Dunlib400::SAsciiString& flush() {
    m_text.modify().append(m_chars, m_size);
    m_size = 0;
    return m_text;
  }

 private:
  Dunlib400::SAsciiString& m_text;
  std::size_t m_size = 0;
  char m_chars[kRoom] = {};
};

// Appends "," and the digits of `word` (bits 12 and 13 are never written).
void AppendFlagsField(Dunlib400::SAsciiString& text, uint32_t word);
void PutFlagsField(PendingText& text, uint32_t word);
// The word of a flags field without its ","; the empty field reads as 0.
std::optional<uint32_t> ParseFlagsField(std::string_view digits) noexcept;

// Appends the compact id field of `id` (bits 29 to 31 ignored). False, with
// nothing appended, for a dynamic id that has no name in this process.
bool AppendPropertyIdField(Dunlib400::SAsciiString& text, int32_t id);
bool PutPropertyIdField(PendingText& text, int32_t id);
// Appends the URL-encoded name of `id` (the named form). False, with nothing
// appended, when the id has no name.
bool AppendPropertyNameField(Dunlib400::SAsciiString& text, int32_t id);

// A wide text as a bag text. False for a character outside 7-bit ASCII,
// which no form holds (narrowing it would forge separators).
bool NarrowBagText(std::u16string_view wide, Dunlib400::SAsciiString& text);

// The id of an id field in a text of version `textVersion` (1 or 2: a name;
// 3: the compact field). nullopt when the field does not read.
std::optional<int32_t> ParsePropertyIdField(std::string_view field, int textVersion);

}  // namespace Zeplibhelper400::detail

#endif
