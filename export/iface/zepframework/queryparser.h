#ifndef ZEPFRAMEWORK_QUERYPARSER_H
#define ZEPFRAMEWORK_QUERYPARSER_H

// QueryParser: reads a selection-criteria text into an operator. The
// language has two forms, which ask the same: the property named first must
// have the second among its values.
//   propertyListContains(<name>, <value>)   the function name without case;
//                                           split at the first ",", so the
//                                           value may hold more commas
//   <name> = <value>                        split at the first "="
// A text holding "(" is taken for the function form. Each operand is trimmed
// of blanks, tabs and line ends, and is either 'quoted' (the two quotes are
// removed; a quote inside stays, there is no escape) or free of quotes.
// A failure is an assertion report (source "QueryParser") and false, with
// the holder left as it was. A text that is one quote or one "(" alone is
// refused after its length report.
//
// No state; the operations may run on any thread. A failed allocation of the
// new operator throws ZEPFrameworkException code 13 ("Out of memory", 42502).
//
//   AbstractOperator::Ptr op;
//   QueryParser::parse(u"SI_SERVER_KIND = 'pjs'", op);   // "=" with SI_SERVER_KIND and pjs

#include <dunlib/swcharstring.h>
#include <zepframework/abstractoperator.h>

namespace Zeplibhelper400 {

class QueryParser {
 public:
  // True when the text parsed; the holder then holds the new operator.
  static bool parse(const Dunlib400::SWCharString& criteria, AbstractOperator::Ptr& op);
  // Removes the enclosing quotes of a quoted text; true also for a text
  // without quotes, unchanged. False for an empty text or unpaired quotes.
  static bool removeQuote(Dunlib400::SWCharString& text);
  // Removes the enclosing brackets; false when the text is not "(...)".
  static bool removeBrackets(Dunlib400::SWCharString& text);
};

}  // namespace Zeplibhelper400

#endif
