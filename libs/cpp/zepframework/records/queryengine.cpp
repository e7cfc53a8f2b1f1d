/*
 * Turns one parsed operator into one term of a QBQuery. The operator's type picks the name it must
 * carry, then the name and the argument count are checked. The term is added only after all checks
 * pass, so a refused operator leaves the query as it was.
 */
#include "zepframework/queryengine.h"

#include <zeplibhelper/wireob.h>

#include "frameworkassert.h"

using Dunlib400::SWCharString;

namespace Zeplibhelper400 {

namespace {

constexpr const char* kSource = "QueryEngine";

}  // namespace

bool QueryEngine::execute(const AbstractOperator::Ptr& op, const QBQuery::Ptr& query) {
  // No operator means no restriction: this counts as success and adds nothing, even when query is
  // null.
  if (!op) return true;
  const char16_t* expected = nullptr;
  switch (op->getType()) {
    case AbstractOperator::FUNCTION_CALL:
      expected = u"propertyListContains";
      break;
    case AbstractOperator::RELATIONAL:
      expected = u"=";
      break;
    default:
      ZEP_FRAMEWORK_ASSERT(kSource, u"false", u"Unsupported operator type: %1", op->getType());
      return false;
  }
  const SWCharString name = op->getName();
  if (!name.equalsNoCase(expected)) {
    ZEP_FRAMEWORK_ASSERT(kSource, u"false", u"Unsupported operation %1", name.view());
    return false;
  }
  const AbstractOperator::Arguments arguments = op->getArguments();
  if (arguments.size() != 2) {
    ZEP_FRAMEWORK_ASSERT(kSource, u"false", u"Number of parameters is wrong, expecting 2 while getting %1",
                         static_cast<int64_t>(arguments.size()));
    return false;
  }
  if (!query) return false;
  query->addTerm(CWireObject::LookupProperty(Dunlib400::SWCharStringCI(arguments[0])), arguments[1]);
  return true;
}

}  // namespace Zeplibhelper400
