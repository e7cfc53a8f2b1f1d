#ifndef ZEPDEMO_LINEOUTPUT_H
#define ZEPDEMO_LINEOUTPUT_H

// The output of the demo's servers: one line per event, written whole and
// flushed, from any thread. Control characters in a text are written as
// "\xNN", so a text from a peer always stays on its line.
//
//   query SELECT SI_ID FROM ...
//   ping <id>,<id>

#include <string>
#include <string_view>

namespace ZepDemo {

void WriteLine(std::string_view line);
// A text written in front of every line from now on (none until then).
void SetLinePrefix(std::string prefix);
// The UTF-8 form of a wide text, control characters escaped.
std::string Printable(std::u16string_view text);

}  // namespace ZepDemo

#endif
