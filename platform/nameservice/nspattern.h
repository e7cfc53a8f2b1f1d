#ifndef NAMESERVICE_NSPATTERN_H
#define NAMESERVICE_NSPATTERN_H

// Private: search patterns. "%" matches any run of characters (none
// included), "\" makes the next character literal (a "\" at the end stands
// for itself); every other character matches itself exactly.

#include <string_view>

namespace Zepnameservice {

bool MatchesPattern(std::u16string_view pattern, std::u16string_view text);

}  // namespace Zepnameservice

#endif
