#ifndef DUNLIB_PARAMLINEARGS_H
#define DUNLIB_PARAMLINEARGS_H

// A program's command line: its program name and its words.
//
// An option is a word that begins with "-" or "--". Its value follows "=" in
// the same word ("-ssl_certdir=/etc/certs"); without "=" it is the next word
// unless that word is an option itself ("-protocol Mixed"), else empty
// ("-protocol" at the end). Option names are compared without case; when an
// option is given twice the last one counts. A value that begins with "-"
// needs the "=" form.
//
// A command-line text is split at blanks; double quotes group blanks into a
// word ("-ssl_certdir=\"C:\Program Files\certs\"") and \" stands for a quote.
// Narrow arguments are UTF-8; a byte that is not becomes U+FFFD.

#include "dunlib/containers.h"
#include "dunlib/swcharstring.h"

namespace Dunlib400 {

class CParamLineArgs {
 public:
  CParamLineArgs() = default;
  // argv[0] is the program name; the rest are the words.
  CParamLineArgs(int argc, const char* const* argv);
  // Every word of the text is an argument; there is no program name.
  explicit CParamLineArgs(const SWCharString& commandLine);

  const SWCharString& getProgramName() const noexcept { return programName_; }
  const SIArray<SWCharString>& getWords() const noexcept { return words_; }

  // True when the option is present (its name with or without leading "-"),
  // with its value, possibly empty; false leaves `value` unchanged.
  bool Lookup(const SWCharString& option, SWCharString& value) const;

 private:
  SWCharString programName_;
  SIArray<SWCharString> words_;
};

}  // namespace Dunlib400

#endif
