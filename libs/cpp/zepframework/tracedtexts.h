#ifndef ZEPFRAMEWORK_TRACEDTEXTS_H
#define ZEPFRAMEWORK_TRACEDTEXTS_H

// Traces never carry a user URI or a logon token: this marker stands where a
// trace text names a URI.

namespace Zeplibhelper400::detail {

inline constexpr const char16_t* kHiddenUri = u"<uri not traced>";

}  // namespace Zeplibhelper400::detail

#endif
