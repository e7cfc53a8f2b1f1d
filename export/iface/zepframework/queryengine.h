#ifndef ZEPFRAMEWORK_QUERYENGINE_H
#define ZEPFRAMEWORK_QUERYENGINE_H

// QueryEngine: turns a parsed criteria operator (queryparser.h) into one term
// of a bag query: (the property id of the first argument, the second
// argument), replacing an earlier term of that id. The name is looked up with
// CWireObject::LookupProperty; a name outside the property table gets a
// run-time id that no cached bag has, so the criteria then match nothing.
// Failures are assertion reports (source "QueryEngine") and false.
//
// No state; may run on any thread. The query is changed, so it must not be
// shared with another thread meanwhile.
//
//   QueryEngine::execute(spec->getOperator(), query);

#include <zepframework/abstractoperator.h>
#include <zepframework/qbquery.h>

namespace Zeplibhelper400 {

class QueryEngine {
 public:
  // True when the operator became a term, or when there is no operator.
  static bool execute(const AbstractOperator::Ptr& op, const QBQuery::Ptr& query);
};

}  // namespace Zeplibhelper400

#endif
