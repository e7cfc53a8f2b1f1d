/*
 * Checks the type number, argument list and printed text of a plain operator, a function call and
 * a relation, and the log reports given when a relation lacks its operands.
 */
#include <zepframework/abstractoperator.h>

#include <gtest/gtest.h>

#include "../frameworktest.h"

using namespace Dunlib400;
using namespace Zeplibhelper400;
using frameworktest::Report;

TEST(AbstractOperator, TypesArgumentsAndText) {
  AbstractOperator::Ptr plain(new AbstractOperator(u"op", 3));
  EXPECT_EQ(plain->getType(), 0);
  // Each argument prints with a comma after it, so three empty ones give three commas and a
  // cleared list gives none.
  EXPECT_EQ(plain->toString(), u"op(,,,)");
  plain->clearArguments();
  EXPECT_EQ(plain->toString(), u"op()");

  AbstractOperator::Ptr call(new FunctionCall(u"propertyListContains"));
  EXPECT_EQ(call->getType(), 1);
  EXPECT_TRUE(call->getArguments().empty());
  call->setArguments(u"SI_NAME", u"x");
  EXPECT_EQ(call->toString(), u"propertyListContains(SI_NAME,x,)");
  call->setName(u"f");
  EXPECT_EQ(call->getName(), u"f");

  CSmartRefCountPtr<RelationalOperator> relation(new RelationalOperator(u"="));
  EXPECT_EQ(relation->getType(), 2);
  EXPECT_EQ(relation->toString(), u"=(,,)");
  relation->setLeft(u"a");
  relation->setRight(u"b");
  EXPECT_EQ(relation->getLeft(), u"a");
  EXPECT_EQ(relation->getRight(), u"b");
}

TEST(RelationalOperator, OperandsOfAShortListReport) {
  CSmartRefCountPtr<RelationalOperator> relation(new RelationalOperator(u"="));
  relation->clearArguments();
  SLogCapture capture;
  // setLeft needs one argument and getRight two, so on the cleared list each logs a report;
  // setLeft adds nothing and getRight yields an empty string.
  relation->setLeft(u"a");
  EXPECT_EQ(relation->getRight(), u"");
  EXPECT_TRUE(relation->getArguments().empty());
  EXPECT_EQ(frameworktest::Reports(capture),
            (std::vector<Report>{
                {"RelationalOperator", "(m_arguments.GetSize() >0)", "argument list size should be greater than 1"},
                {"RelationalOperator", "(m_arguments.GetSize() >1)", "argument list size should be greater than 2"}}));
}
