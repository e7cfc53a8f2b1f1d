/*
 * Pins how QueryTerm stores string, integer and boolean values as text and parses them back, and
 * how QBQuery keeps a single term per id, with copies that do not share their terms with the
 * source.
 */
#include <zepframework/qbquery.h>
#include <zepframework/queryterm.h>

#include <gtest/gtest.h>

#include "../frameworktest.h"

using namespace Dunlib400;
using namespace Zeplibhelper400;

TEST(QueryTerm, KeepsValuesAsTextAndReadsThemBack) {
  struct Case {
    const char* name;
    QueryTerm term;
    const char16_t* text;
  };
  // Without an overload for literals the pointer would convert to bool, and the "literal" row
  // would read "1".
  const Case cases[] = {
      {"text", QueryTerm(3, SWCharString(u"srv")), u"srv"},
      {"literal", QueryTerm(3, u"srv"), u"srv"},
      {"int", QueryTerm(4, -42), u"-42"},
      {"true", QueryTerm(5, true), u"1"},
      {"false", QueryTerm(5, false), u"0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SWCharString text;
    c.term.getValue(text);
    EXPECT_EQ(text, c.text);
  }
  int32_t number = 7;
  QueryTerm(4, -42).getValue(number);
  EXPECT_EQ(number, -42);
  // The text does not parse as a number, so getValue leaves number at the -42 read before it.
  QueryTerm(4, u"12x").getValue(number);
  EXPECT_EQ(number, -42);
  bool flag = false;
  QueryTerm(5, true).getValue(flag);
  EXPECT_TRUE(flag);
  QueryTerm(5, u"true").getValue(flag);
  EXPECT_TRUE(flag);
  QueryTerm copy = QueryTerm(9, false);
  EXPECT_EQ(copy.getID(), 9);
}

TEST(QBQuery, OneTermPerIdWithTheLastValue) {
  QBQuery::Ptr query(new QBQuery());
  query->addTerm(3, u"a");
  // Id 3 is already there, so its text changes from a to b and no second entry appears.
  query->addTerm(3, SWCharString(u"b"));
  query->addTerm(4, 12);
  query->addTerm(5, true);
  EXPECT_EQ(query->getTerms(), (QBQuery::Terms{{3, u"b"}, {4, u"12"}, {5, u"1"}}));
  QBQuery::Ptr copy(new QBQuery(*query));
  query->removeTerm(4);
  query->removeTerm(99);
  EXPECT_EQ(query->getTerms(), (QBQuery::Terms{{3, u"b"}, {5, u"1"}}));
  EXPECT_EQ(copy->getTerms().size(), 3u);
  *copy = *query;
  EXPECT_EQ(copy->getTerms(), query->getTerms());
  query->clear();
  EXPECT_TRUE(query->getTerms().empty());
  EXPECT_EQ(copy->getTerms().size(), 2u);
}
