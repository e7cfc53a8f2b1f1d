/*
 * Turns numbers into locale-free text and back. Writing goes through std::to_chars for the
 * shortest exact form, except for floats limited to few digits and for integers, which go to
 * SAsciiStringConv. Reading funnels four overloads, narrow or wide text into double or float,
 * through one template that settles the empty text before parsing.
 */
#include "dunlib/neutralstring.h"

#include <charconv>

#include "dunlib/stringconv.h"

namespace Dunlib400 {
namespace {

// Shortest text of a float has at most 9 significant digits.
constexpr int kFloatShortestDigits = 9;

// The result is not NUL-terminated; the returned end marks its length. The longest shortest
// double, such as -1.7976931348623157e+308, takes 24 characters, so it fits in kNumberRoom and the
// error code needs no check.
template <class T>
char* WriteShortest(char* at, T value) {
  return std::to_chars(at, at + NeutralString::kNumberRoom, value).ptr;
}

template <class T>
void AppendShortest(SAsciiString& text, T value) {
  char buf[NeutralString::kNumberRoom];
  text.modify().append(buf, static_cast<std::size_t>(WriteShortest(buf, value) - buf));
}

template <class View, class T>
bool ToReal(View text, T& value) {
  if (text.empty()) {
    value = 0;
    return true;
  }
  return detail::ParseReal(text, value);
}

}  // namespace

SAsciiString NeutralString::FromNumber(double value) {
  SAsciiString text;
  AppendNumber(text, value);
  return text;
}

SAsciiString NeutralString::FromNumber(float value, int digits) {
  SAsciiString text;
  AppendNumber(text, value, digits);
  return text;
}

void NeutralString::AppendNumber(SAsciiString& text, double value) { AppendShortest(text, value); }

char* NeutralString::WriteNumber(char* at, double value) { return WriteShortest(at, value); }

void NeutralString::AppendNumber(SAsciiString& text, float value, int digits) {
  // The value stays a float here: 0.1f gives "0.1", while widened to double it would give
  // "0.10000000149011612". Fewer than 9 digits may not identify a float, so that case rounds
  // through the double conversion.
  if (digits >= kFloatShortestDigits) {
    AppendShortest(text, value);
  } else {
    text += SAsciiStringConv::ToString(static_cast<double>(value), digits).view();
  }
}

SAsciiString NeutralString::FromNumber(int64_t value) { return SAsciiStringConv::ToString(value); }

bool NeutralStringToReal(std::string_view text, double& value) { return ToReal(text, value); }
bool NeutralStringToReal(std::string_view text, float& value) { return ToReal(text, value); }
bool NeutralStringToReal(std::u16string_view text, double& value) { return ToReal(text, value); }
bool NeutralStringToReal(std::u16string_view text, float& value) { return ToReal(text, value); }

}  // namespace Dunlib400
