/*
 * Represents an operator as a name with a list of text arguments, which toString writes in the
 * form of a call. A function call starts without arguments, a relational operator with two empty
 * ones that serve as its left and right side. The relational accessors go through hasArgument,
 * because the inherited methods can change the length of the list.
 */
#include "zepframework/abstractoperator.h"

#include "frameworkassert.h"

using Dunlib400::SWCharString;

namespace Zeplibhelper400 {

AbstractOperator::AbstractOperator(const SWCharString& name) : m_name(name) {}

// A count of zero or less gives an empty list; cast unchecked, a negative one would become a huge
// size_t.
AbstractOperator::AbstractOperator(const SWCharString& name, int32_t count)
    : m_name(name), m_arguments(count > 0 ? static_cast<size_t>(count) : 0) {}

int AbstractOperator::getType() const { return ABSTRACT; }

SWCharString AbstractOperator::getName() const { return m_name; }

AbstractOperator::Arguments AbstractOperator::getArguments() const { return m_arguments; }

SWCharString AbstractOperator::toString() const {
  SWCharString text = m_name;
  text += u'(';
  // A comma follows each argument, the last one too: name f with a and b gives f(a,b,) and without
  // arguments f().
  for (const SWCharString& argument : m_arguments) {
    text += argument;
    text += u',';
  }
  text += u')';
  return text;
}

void AbstractOperator::setName(const SWCharString& name) { m_name = name; }

void AbstractOperator::clearArguments() { m_arguments.clear(); }

void AbstractOperator::setArguments(const SWCharString& first, const SWCharString& second) {
  m_arguments = {first, second};
}

FunctionCall::FunctionCall(const SWCharString& name) : AbstractOperator(name) {}

int FunctionCall::getType() const { return FUNCTION_CALL; }

RelationalOperator::RelationalOperator(const SWCharString& name) : AbstractOperator(name, 2) {}

int RelationalOperator::getType() const { return RELATIONAL; }

// With one argument left, index 0 passes, while index 1 is reported and answers false; getters
// then give an empty text.
bool RelationalOperator::hasArgument(size_t index) const {
  if (m_arguments.size() > index) return true;
  if (index == 0)
    ZEP_FRAMEWORK_ASSERT("RelationalOperator", u"(m_arguments.GetSize() >0)",
                         u"argument list size should be greater than 1");
  else
    ZEP_FRAMEWORK_ASSERT("RelationalOperator", u"(m_arguments.GetSize() >1)",
                         u"argument list size should be greater than 2");
  return false;
}

SWCharString RelationalOperator::getLeft() const { return hasArgument(0) ? m_arguments[0] : SWCharString(); }

void RelationalOperator::setLeft(const SWCharString& left) {
  // A missing slot is not created, so after clearArguments the value is dropped; setArguments
  // brings both slots back.
  if (hasArgument(0)) m_arguments[0] = left;
}

SWCharString RelationalOperator::getRight() const { return hasArgument(1) ? m_arguments[1] : SWCharString(); }

void RelationalOperator::setRight(const SWCharString& right) {
  if (hasArgument(1)) m_arguments[1] = right;
}

}  // namespace Zeplibhelper400
