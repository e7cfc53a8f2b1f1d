#ifndef STANDINCMS_CMSOUTPUT_H
#define STANDINCMS_CMSOUTPUT_H

// The stand-in CMS's output: one line per event, written whole and flushed,
// from any thread. Control characters in a text are written as "\xNN", so a
// text from a peer always stays on its line.
//
//   query SELECT SI_ID FROM ...
//   free
//   free iterator
//   ping <id>,<id>

#include <string>
#include <string_view>

namespace StandInCms {

void WriteLine(std::string_view line);
// The UTF-8 form of a wide text, control characters escaped.
std::string Printable(std::u16string_view text);

}  // namespace StandInCms

#endif
