#ifndef ZEPLIBHELPER_BAGTEXTSCANNER_H
#define ZEPLIBHELPER_BAGTEXTSCANNER_H

// Splitting the bag texts into elements, without reading their values.
//
// ScanCompactText walks the body of a "3" or "2:" text (everything after the
// two header characters; a shorter text has an empty body). An element is
// id ["=" value] "," flags; elements are joined by "&". A nested bag's value
// is "{" text "}" and must be the whole value; inside the braces only braces
// count. Found elements go to `sink` (bool(const CompactElement&)) as they are
// found, so the elements before a fault are kept by the caller.
//
// ScanWideText walks a "wireob01://" text: elements name "=" value "," flags
// "," kind, joined by "&"; the 11 header characters are skipped unread.
//
// Faults a peer's text can hold and what they give:
//  - a separator in the wrong place, a "}" with no "{" before it, a "{" that
//    does not open a value, text after a nested value's "}": Malformed;
//  - a nested value more than kMaxBagNesting braces deep: that element fails
//    (TooDeep is set and the sink decides);
//  - the text ends inside an element: Truncated;
//  - a version-1 text shorter than its header: Malformed.

#include <cstddef>
#include <string_view>

namespace Zeplibhelper400::detail {

// The deepest nesting of bags that a text may carry and the recursive walks
// (listing, size, copies) descend to.
inline constexpr std::size_t kMaxBagNesting = 64;

enum class ScanOutcome {
  Complete,          // every element was handed to the sink; the last one was taken
  LastElementFailed, // the sink refused the last element
  ElementFailed,     // the sink refused an element before the end (version 1: the scan stops)
  Truncated,         // the text ended inside an element; the state is in `state`
  Malformed          // a separator or brace out of place
};

struct ScanResult {
  ScanOutcome outcome;
  int state;  // the reader state at the end: 0 id, 1 value, 2 flags, 5 nested (compact form)
};

struct CompactElement {
  std::string_view id;
  std::string_view value;  // for a nested bag: the text between the braces
  std::string_view flags;
  bool nested = false;     // the value was "{" ... "}"
  bool tooDeep = false;    // the nested value goes deeper than kMaxBagNesting
};

struct WideElement {
  std::string_view name, value, flags, kind;  // still URL-encoded
};

// True when text's braces open before they close, all close, and nest no
// deeper than kMaxBagNesting: such a text can stand between braces in a
// parent's text without changing where the parent's elements end.
inline bool NestsSafely(std::string_view text) {
  std::size_t depth = 0;
  for (char c : text) {
    if (c == '{') {
      if (++depth >= kMaxBagNesting) return false;  // the parent's braces add one
    } else if (c == '}') {
      if (depth == 0) return false;
      --depth;
    }
  }
  return depth == 0;
}

inline constexpr std::size_t kCompactHeaderLength = 2;
inline constexpr std::string_view kWideHeader = "wireob01://";

template <class Sink>
ScanResult ScanCompactText(std::string_view text, Sink&& sink) {
  enum State { kId = 0, kValue = 1, kFlags = 2, kNested = 5 };
  const std::string_view body = text.size() > kCompactHeaderLength ? text.substr(kCompactHeaderLength) : std::string_view();
  State state = kId;
  std::size_t depth = 0, token = 0;
  bool closed = false;  // a nested value has just been closed
  CompactElement element;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c == '{') {
      if (depth == 0) {
        if (state != kValue || i != token) return {ScanOutcome::Malformed, state};
        state = kNested;
      }
      if (++depth > kMaxBagNesting) element.tooDeep = true;
      continue;
    }
    if (c == '}') {
      if (depth == 0) return {ScanOutcome::Malformed, state};
      if (--depth == 0) {
        state = kValue;
        closed = true;
      }
      continue;
    }
    if (state == kNested) continue;
    if (closed && c != ',') return {ScanOutcome::Malformed, state};
    switch (c) {
      case '=':
        if (state != kId) return {ScanOutcome::Malformed, state};
        element.id = body.substr(token, i - token);
        state = kValue;
        token = i + 1;
        break;
      case ',':
        if (state == kFlags) return {ScanOutcome::Malformed, state};
        if (state == kId) {
          element.id = body.substr(token, i - token);
          element.value = {};
        } else if (closed) {
          element.value = body.substr(token + 1, i - token - 2);
          element.nested = true;
        } else {
          element.value = body.substr(token, i - token);
        }
        closed = false;
        state = kFlags;
        token = i + 1;
        break;
      case '&':
        if (state != kFlags) return {ScanOutcome::Malformed, state};
        element.flags = body.substr(token, i - token);
        sink(static_cast<const CompactElement&>(element));
        element = CompactElement();
        state = kId;
        token = i + 1;
        break;
      default:
        break;
    }
  }
  if (state != kFlags) return {ScanOutcome::Truncated, state};
  element.flags = body.substr(token);
  return {sink(static_cast<const CompactElement&>(element)) ? ScanOutcome::Complete : ScanOutcome::LastElementFailed,
          state};
}

// The sink (bool(const WideElement&)) refusing an element ends the scan.
template <class Sink>
ScanResult ScanWideText(std::string_view text, Sink&& sink) {
  enum State { kName = 0, kValue = 1, kFlags = 2, kKind = 3 };
  if (text.size() < kWideHeader.size()) return {ScanOutcome::Malformed, kName};
  const std::string_view body = text.substr(kWideHeader.size());
  State state = kName;
  std::size_t token = 0;
  WideElement element;
  auto take = [&](std::size_t end) { return body.substr(token, end - token); };
  for (std::size_t i = 0; i < body.size(); ++i) {
    switch (body[i]) {
      case '=':
        if (state != kName) return {ScanOutcome::Malformed, state};
        element.name = take(i);
        state = kValue;
        break;
      case ',':
        if (state == kValue) {
          element.value = take(i);
          state = kFlags;
        } else if (state == kFlags) {
          element.flags = take(i);
          state = kKind;
        } else {
          return {ScanOutcome::Malformed, state};
        }
        break;
      case '&':
        if (state != kKind) return {ScanOutcome::Malformed, state};
        element.kind = take(i);
        if (!sink(static_cast<const WideElement&>(element))) return {ScanOutcome::ElementFailed, state};
        state = kName;
        break;
      default:
        continue;
    }
    token = i + 1;
  }
  if (state != kKind) return {ScanOutcome::Truncated, state};
  element.kind = body.substr(token);
  return {sink(static_cast<const WideElement&>(element)) ? ScanOutcome::Complete : ScanOutcome::LastElementFailed,
          state};
}

}  // namespace Zeplibhelper400::detail

#endif
