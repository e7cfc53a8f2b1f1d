#ifndef ZEPLIBHELPER_SICONFIGPLACEHOLDERS_H
#define ZEPLIBHELPER_SICONFIGPLACEHOLDERS_H

// Path placeholders of configuration values: "%" + name + "%" stands for
// the path the placeholder map gives the name; "%%" is a literal "%".
//
// ReplacePlaceholders expands a text in one pass (a path that holds "%X%"
// stays as it is). An empty text or map gives the text unchanged, and so
// does a text with an unclosed "%" (reported) or an unknown name: the
// caller's validator judges it as it stands.
//
// InsertPlaceholders is the reverse, with the inverted map (path to name):
// it looks for the paths in the text, in ascending path order, each where
// no earlier path was found, writes "%" + name + "%" for each, and doubles
// every "%" of the rest. Entries with an empty path, or a name that is empty
// or holds "%", are left out. For a non-empty placeholder map and its
// inverted map, expanding the inserted text gives the text back.
//
//   PlaceholderMap map{{u"ROOT", u"/opt/app"}};
//   ReplacePlaceholders(u"%ROOT%/bin", map);               // "/opt/app/bin"
//   InsertPlaceholders(u"/opt/app/50%", {{u"/opt/app", u"ROOT"}});  // "%ROOT%/50%%"
//
// NormalizeFilePath replaces every "\" by "/" (this platform's separator),
// DeNormalizeFilePath every "/" by "\".
//
// Thread safety: pure functions.

#include <map>

#include <dunlib/swcharstring.h>

namespace Zeplibhelper400::SIConfigHelper {

using PlaceholderMap = std::map<Dunlib400::SWCharString, Dunlib400::SWCharString>;

Dunlib400::SWCharString ReplacePlaceholders(const Dunlib400::SWCharString& text, const PlaceholderMap& placeholders);
Dunlib400::SWCharString InsertPlaceholders(const Dunlib400::SWCharString& text, const PlaceholderMap& inverted);
Dunlib400::SWCharString NormalizeFilePath(const Dunlib400::SWCharString& text);
Dunlib400::SWCharString DeNormalizeFilePath(const Dunlib400::SWCharString& text);

}  // namespace Zeplibhelper400::SIConfigHelper

#endif
