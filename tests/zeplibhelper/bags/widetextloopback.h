#ifndef ZEPTEST_WIDETEXTLOOPBACK_H
#define ZEPTEST_WIDETEXTLOOPBACK_H

// What the wide-text peer (widetext_peer.cpp) and its test both know: texts
// beyond the Basic Multilingual Plane (U+1D11E, a surrogate pair in UTF-16)
// and beside it (U+00C4).

namespace ZepTest {

constexpr const char16_t* kWideQuery = u"SELECT * FROM KX_\U0001D11E\u00C4";
constexpr const char16_t* kWidePropertyName = u"SI_\U0001D11E\u00C4";
constexpr const char16_t* kWideValue = u"\u00C4 \U0001D11E";

// query flags of the peer's InfoStore
constexpr int kAnswerBag = 0;    // one object whose bag holds kWidePropertyName = the query text
constexpr int kRaiseAbuse = 1;   // zep_abuse with the query text as its one parameter
// The code of the zep_abuse by which the peer reports a text that did not arrive as sent.
constexpr int kGarbledCode = 99;

}  // namespace ZepTest

#endif
