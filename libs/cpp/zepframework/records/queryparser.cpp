/*
 * Parses a criteria text into an operator with two operands, in one of two forms: a
 * propertyListContains call or an = relation. parse picks the form by looking for an opening
 * bracket; both forms then cut the text at a separator, trim the two halves and strip their
 * quotes. A step that refuses the text reports an assertion and returns false, and op is assigned
 * only once the whole text has been accepted.
 */
#include "zepframework/queryparser.h"

#include "frameworkassert.h"
#include "outofmemory.h"

using Dunlib400::SWCharString;

namespace Zeplibhelper400 {

namespace {

constexpr const char* kSource = "QueryParser";
constexpr const char16_t* kFunctionName = u"propertyListContains";

// What removeQuote and removeBrackets share: text must be enclosed by open
// and close; `openRequired` refuses a text that does not start with open.
struct Enclosure {
  char16_t open;
  char16_t close;
  bool openRequired;
  const char16_t* emptyMessage;
  const char16_t* lengthMessage;
  const char16_t* unpairedMessage;
  const char16_t* notOpenMessage;  // when openRequired
};

// Strips one enclosing pair in place: 'abc' of length 5 becomes abc, and '' becomes empty with
// success. A refused text stays unchanged.
bool RemoveEnclosure(SWCharString& text, const Enclosure& e) {
  if (text.isEmpty()) {
    ZEP_FRAMEWORK_ASSERT(kSource, u"false", e.emptyMessage);
    return false;
  }
  if (text[0] != e.open) {
    if (e.openRequired) {
      ZEP_FRAMEWORK_ASSERT(kSource, u"false", e.notOpenMessage, text.view());
      return false;
    }
    // Text without the open character passes as it is unless a close character occurs in it: abc
    // is accepted, abc' is refused.
    if (text.find(e.close) != SWCharString::npos) {
      ZEP_FRAMEWORK_ASSERT(kSource, u"false", e.unpairedMessage, text.view());
      return false;
    }
    return true;
  }
  // A lone quote would otherwise match itself as both ends, and length - 2 would go below zero.
  if (text.length() < 2) {
    ZEP_FRAMEWORK_ASSERT(kSource, u"len >=2", e.lengthMessage);
    return false;
  }
  if (text[text.length() - 1] != e.close) {
    ZEP_FRAMEWORK_ASSERT(kSource, u"false", e.unpairedMessage, text.view());
    return false;
  }
  text = text.substr(1, text.length() - 2);
  return true;
}

const Enclosure kQuotes{u'\'', u'\'', false, u"removeQuote the string is empty",
                        u"removeQuote find one quote, string must longer than 2",
                        u"syntax error, quote doesn't in pair %1", nullptr};
const Enclosure kBrackets{u'(', u')', true, u"removeBrackets the string is empty",
                          u"removeBrackets find one bracket, string must longer than 2",
                          u"syntax error, bracket doesn't in pair %1",
                          u"removeBrackets the first char in the string is not bracket, %1"};

// The trimmed texts before and after position `at` (the separator excluded), each unquoted.
bool SplitOperands(const SWCharString& text, size_t at, SWCharString& first, SWCharString& second) {
  // For SI_KIND = 'aps' the = is at 8, which gives SI_KIND and 'aps', then aps without its quotes.
  // An empty half fails in removeQuote, while '' yields an empty operand.
  first = text.left(at).trimmed();
  second = text.substr(at + 1).trimmed();
  return QueryParser::removeQuote(first) && QueryParser::removeQuote(second);
}

bool ParseFunctionCall(const SWCharString& criteria, size_t open, AbstractOperator::Ptr& op) {
  SWCharString name = criteria.left(open).trimmed();
  if (!QueryParser::removeQuote(name)) return false;
  // The bracket stays in rest because removeBrackets requires it as the first character; trimming
  // lets blanks follow the closing one.
  SWCharString rest = criteria.substr(open).trimmed();
  if (!name.equalsNoCase(kFunctionName)) {
    ZEP_FRAMEWORK_ASSERT(kSource, u"false", u"Syntax not supported: %1", criteria.view());
    return false;
  }
  if (!QueryParser::removeBrackets(rest)) return false;
  // Only the first comma separates: in (a, b,c) the second operand is b,c.
  const size_t comma = rest.find(u',');
  if (comma == SWCharString::npos) {
    ZEP_FRAMEWORK_ASSERT(kSource, u"false", u"Syntax error, failed to get parameters for function call: %1",
                         criteria.view());
    return false;
  }
  SWCharString first, second;
  if (!SplitOperands(rest, comma, first, second)) return false;
  op = detail::CallOrThrowOutOfMemory([&] {
    AbstractOperator::Ptr call(new FunctionCall(name));
    call->setArguments(first, second);
    return call;
  });
  return true;
}

bool ParseRelation(const SWCharString& criteria, AbstractOperator::Ptr& op) {
  const size_t equals = criteria.find(u'=');
  if (equals == SWCharString::npos) {
    ZEP_FRAMEWORK_ASSERT(kSource, u"false", u"Syntax error or not syntax not supported");
    return false;
  }
  SWCharString left, right;
  if (!SplitOperands(criteria, equals, left, right)) return false;
  op = detail::CallOrThrowOutOfMemory([&] {
    Dunlib400::CSmartRefCountPtr<RelationalOperator> relation(new RelationalOperator(u"="));
    relation->setLeft(left);
    relation->setRight(right);
    return AbstractOperator::Ptr(relation);
  });
  return true;
}

}  // namespace

bool QueryParser::removeQuote(SWCharString& text) { return RemoveEnclosure(text, kQuotes); }

bool QueryParser::removeBrackets(SWCharString& text) { return RemoveEnclosure(text, kBrackets); }

bool QueryParser::parse(const SWCharString& criteria, AbstractOperator::Ptr& op) {
  // A filled op is reported here, and a successful parse then replaces it.
  if (op) ZEP_FRAMEWORK_ASSERT(kSource, u"op == NULL", u"The AbstractOperator should be null");
  const size_t open = criteria.find(u'(');
  // An opening bracket anywhere in the text selects the call form, even when an = comes before it.
  if (open != SWCharString::npos) return ParseFunctionCall(criteria, open, op);
  return ParseRelation(criteria, op);
}

}  // namespace Zeplibhelper400
