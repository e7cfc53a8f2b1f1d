/*
 * Splits a command line into words and looks options up among them. Both constructors only fill
 * the word list; dashes, "=" and following values are interpreted anew at each lookup. Option
 * names on both sides pass through the same dash stripping before they are compared.
 */
#include "dunlib/paramlineargs.h"

#include "dunlib/unicode.h"

namespace Dunlib400 {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

bool IsOption(std::u16string_view word) { return word.size() > 1 && word[0] == u'-'; }

// At least one character always remains of a non-empty word: "--x" gives "x", "--" gives "-", and
// a lone "-" stays as it is.
std::u16string_view StripDashes(std::u16string_view word) {
  size_t dashes = word.size() > 1 && word[0] == u'-' ? (word.size() > 2 && word[1] == u'-' ? 2 : 1) : 0;
  return word.substr(dashes);
}

// inWord is tracked apart from the text so that "" yields an empty word. A backslash not followed
// by a quote is kept literally, and an unclosed quote runs to the end of the text.
SIArray<SWCharString> SplitCommandLine(std::u16string_view text) {
  SIArray<SWCharString> words;
  std::u16string word;
  bool inWord = false;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'\\' && i + 1 < text.size() && text[i + 1] == u'"') {
      word += u'"';
      inWord = true;
      ++i;
    } else if (c == u'"') {
      quoted = !quoted;
      inWord = true;
    } else if (IsBlank(c) && !quoted) {
      if (inWord) words.emplace_back(std::move(word));
      // Clearing is needed after the move, which leaves the string in an unspecified state.
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.emplace_back(std::move(word));
  return words;
}

}  // namespace

CParamLineArgs::CParamLineArgs(int argc, const char* const* argv) {
  for (int i = 0; i < argc; ++i) {
    SWCharString word(Utf8ToUtf16Lossy(argv[i] ? argv[i] : ""));
    if (i == 0)
      programName_ = word;
    else
      words_.push_back(word);
  }
}

CParamLineArgs::CParamLineArgs(const SWCharString& commandLine) : words_(SplitCommandLine(commandLine.view())) {}

bool CParamLineArgs::Lookup(const SWCharString& option, SWCharString& value) const {
  std::u16string_view wanted = StripDashes(option.view());
  // Without this an empty name would match a word such as "-=x".
  if (wanted.empty()) return false;
  bool found = false;
  for (size_t i = 0; i < words_.size(); ++i) {
    std::u16string_view word = words_[i].view();
    if (!IsOption(word)) continue;
    std::u16string_view body = StripDashes(word);
    // Only the first "=" splits, so "-a=b=c" has the value "b=c". Without one, npos makes the name
    // the whole body.
    size_t equals = body.find(u'=');
    if (CompareNoCase(body.substr(0, equals), wanted) != 0) continue;
    // The search goes on after a match, so a later occurrence overwrites the value.
    found = true;
    if (equals != std::u16string_view::npos)
      value = SWCharString(body.substr(equals + 1));
    else if (i + 1 < words_.size() && !IsOption(words_[i + 1].view()))
      value = words_[i + 1];
    else
      value = SWCharString();
  }
  return found;
}

}  // namespace Dunlib400
