/*
 * Runs criteria texts through the parser and the engine. parse turns a text into a function call
 * or a relation with two arguments, and execute then turns that operator into one term: the id of
 * the first argument's name, with the second argument as its value. A refused text or operator
 * returns false and logs its reason, which the tests capture and compare. The quote and bracket
 * helpers and the engine's own refusals are also tested separately, without going through parse.
 */
#include <zepframework/queryengine.h>
#include <zepframework/queryparser.h>
#include <zeplibhelper/wireob.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../frameworktest.h"

using namespace Dunlib400;
using namespace Zeplibhelper400;
using frameworktest::Report;

namespace {

constexpr int32_t SI_NAME = 3;

// What a successful parse must give, and the one term made from it. The arguments are listed after
// outer blanks and quotes are gone; text shows each followed by a comma.
struct Parsed {
  int type;
  std::string name;
  std::vector<std::string> arguments;
  std::string text;   // toString
  const char16_t* termName;  // the term execute adds: the id of this name, and the value
  std::string termValue;
};

struct Case {
  const char16_t* criteria;
  std::optional<Parsed> parsed;  // none: refused with `report`
  Report report;
};

std::vector<std::string> Narrow(const AbstractOperator::Arguments& arguments) {
  std::vector<std::string> out;
  for (const SWCharString& a : arguments) out.push_back(ZepTest::Narrow(a));
  return out;
}

// The default expression fits the syntax refusals; the length checks for a lone quote or bracket
// log len >=2 instead.
Report Refused(const char* message, const char* expression = "false") { return {"QueryParser", expression, message}; }

}  // namespace

TEST(QueryParser, CriteriaTextsToOperatorsTermsOrReports) {
  // The first separator splits and the rest belongs to the second argument: a = b = c gives a and
  // b = c. A bracket makes a text a function call even inside a quoted value: SI_NAME = 'x(1)' is
  // cut at the bracket, and its name part, SI_NAME = 'x, fails the quote check. An unknown
  // function such as contains is refused here already, before the engine sees it.
  const Case cases[] = {
      {u"SI_SERVER_KIND = 'pjs'",
       Parsed{2, "=", {"SI_SERVER_KIND", "pjs"}, "=(SI_SERVER_KIND,pjs,)", u"SI_SERVER_KIND", "pjs"}, {}},
      {u"propertyListContains(SI_NAME, 'a,b')",
       Parsed{1, "propertyListContains", {"SI_NAME", "a,b"}, "propertyListContains(SI_NAME,a,b,)", u"SI_NAME", "a,b"},
       {}},
      {u"PROPERTYLISTCONTAINS(SI_NAME, x)",
       Parsed{1, "PROPERTYLISTCONTAINS", {"SI_NAME", "x"}, "PROPERTYLISTCONTAINS(SI_NAME,x,)", u"SI_NAME", "x"}, {}},
      {u" 'propertyListContains' ( 'SI_NAME' , x, y ) ",
       Parsed{1, "propertyListContains", {"SI_NAME", "x, y"}, "propertyListContains(SI_NAME,x, y,)", u"SI_NAME", "x, y"},
       {}},
      {u"\tsi_name\n=\r'v' ", Parsed{2, "=", {"si_name", "v"}, "=(si_name,v,)", u"SI_NAME", "v"}, {}},
      {u"SI_NAME = 'it's'", Parsed{2, "=", {"SI_NAME", "it's"}, "=(SI_NAME,it's,)", u"SI_NAME", "it's"}, {}},
      {u"a = b = c", Parsed{2, "=", {"a", "b = c"}, "=(a,b = c,)", u"a", "b = c"}, {}},
      {u"SI_NAME = ''", Parsed{2, "=", {"SI_NAME", ""}, "=(SI_NAME,,)", u"SI_NAME", ""}, {}},
      {u"contains(SI_NAME, x)", std::nullopt, Refused("Syntax not supported: contains(SI_NAME, x)")},
      {u"propertyListContains(SI_NAME x)", std::nullopt,
       Refused("Syntax error, failed to get parameters for function call: propertyListContains(SI_NAME x)")},
      {u"propertyListContains()", std::nullopt,
       Refused("Syntax error, failed to get parameters for function call: propertyListContains()")},
      {u"propertyListContains(SI_NAME, x", std::nullopt, Refused("syntax error, bracket doesn't in pair (SI_NAME, x")},
      {u"propertyListContains(SI_NAME, x) y", std::nullopt,
       Refused("syntax error, bracket doesn't in pair (SI_NAME, x) y")},
      {u"propertyListContains(", std::nullopt,
       Refused("removeBrackets find one bracket, string must longer than 2", "len >=2")},
      {u"propertyListContains(, x)", std::nullopt, Refused("removeQuote the string is empty")},
      {u"(SI_NAME, x)", std::nullopt, Refused("removeQuote the string is empty")},
      {u"SI_NAME = it's", std::nullopt, Refused("syntax error, quote doesn't in pair it's")},
      {u"'a'b = c", std::nullopt, Refused("syntax error, quote doesn't in pair 'a'b")},
      {u"SI_NAME = 'x", std::nullopt, Refused("syntax error, quote doesn't in pair 'x")},
      {u"SI_NAME = '", std::nullopt, Refused("removeQuote find one quote, string must longer than 2", "len >=2")},
      {u"SI_NAME", std::nullopt, Refused("Syntax error or not syntax not supported")},
      {u"", std::nullopt, Refused("Syntax error or not syntax not supported")},
      {u"SI_NAME =", std::nullopt, Refused("removeQuote the string is empty")},
      {u"SI_NAME = 'x(1)'", std::nullopt, Refused("syntax error, quote doesn't in pair SI_NAME = 'x")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ZepTest::Narrow(c.criteria));
    SLogCapture capture;
    AbstractOperator::Ptr op;
    const bool ok = QueryParser::parse(c.criteria, op);
    ASSERT_EQ(ok, c.parsed.has_value());
    if (!ok) {
      EXPECT_EQ(op, nullptr);
      EXPECT_EQ(frameworktest::Reports(capture), std::vector<Report>{c.report});
      continue;
    }
    EXPECT_TRUE(capture.Assertions().empty());
    EXPECT_EQ(op->getType(), c.parsed->type);
    EXPECT_EQ(ZepTest::Narrow(op->getName()), c.parsed->name);
    EXPECT_EQ(Narrow(op->getArguments()), c.parsed->arguments);
    EXPECT_EQ(ZepTest::Narrow(op->toString()), c.parsed->text);
    QBQuery::Ptr query(new QBQuery());
    EXPECT_TRUE(QueryEngine::execute(op, query));
    const QBQuery::Terms terms = query->getTerms();
    ASSERT_EQ(terms.size(), 1u);
    const auto& [id, value] = *terms.begin();
    // execute looks up the first argument without regard to case, so si_name has to give the id of
    // SI_NAME.
    EXPECT_EQ(id, CWireObject::LookupProperty(c.parsed->termName));
    EXPECT_EQ(ZepTest::Narrow(value), c.parsed->termValue);
  }
}

TEST(QueryParser, AHeldOperatorIsReportedAndReplacedOnlyOnSuccess) {
  // held keeps a second reference, so the old operator outlives its replacement in op and the
  // pointer comparison stays meaningful.
  AbstractOperator::Ptr held(new FunctionCall(u"old"));
  AbstractOperator::Ptr op = held;
  SLogCapture capture;
  // A filled holder is reported, but parsing goes on. Failure leaves the old operator in place, so
  // a caller cannot take a non-null holder for success and has to use the return value.
  EXPECT_FALSE(QueryParser::parse(u"SI_NAME", op));
  EXPECT_EQ(op, held);
  EXPECT_TRUE(QueryParser::parse(u"SI_NAME = x", op));
  EXPECT_NE(op, held);
  EXPECT_EQ(op->getType(), AbstractOperator::RELATIONAL);
  const Report held_report{"QueryParser", "op == NULL", "The AbstractOperator should be null"};
  EXPECT_EQ(frameworktest::Reports(capture),
            (std::vector<Report>{held_report, Refused("Syntax error or not syntax not supported"), held_report}));
}

TEST(QueryParser, RemoveQuoteAndBracketsWorkInPlace) {
  struct Case {
    bool brackets;
    const char16_t* text;
    bool ok;
    const char16_t* after;
  };
  // Only one outer pair is taken off, so 'a'b' becomes a'b. Text without quotes passes removeQuote
  // unchanged, but removeBrackets requires the pair. A lone quote or bracket cannot be both ends
  // of a pair; on refusal the text stays as it was.
  const Case cases[] = {
      {false, u"'abc'", true, u"abc"},  {false, u"abc", true, u"abc"},  {false, u"''", true, u""},
      {false, u"'a'b'", true, u"a'b"},  {false, u"'", false, u"'"},     {false, u"a'", false, u"a'"},
      {true, u"(a,b)", true, u"a,b"},   {true, u"()", true, u""},       {true, u"(", false, u"("},
      {true, u"a)", false, u"a)"},      {true, u"(a", false, u"(a"},    {true, u"", false, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ZepTest::Narrow(c.text));
    SLogCapture capture;
    SWCharString text(c.text);
    EXPECT_EQ(c.brackets ? QueryParser::removeBrackets(text) : QueryParser::removeQuote(text), c.ok);
    EXPECT_EQ(text, c.after);
    EXPECT_EQ(capture.Assertions().empty(), c.ok);
  }
}

TEST(QueryEngine, RefusesOperatorsItCannotTurnIntoTerms) {
  auto withArguments = [](AbstractOperator* op, int count) {
    AbstractOperator::Ptr ptr(op);
    if (count == 0) ptr->clearArguments();
    if (count == 2) ptr->setArguments(u"SI_NAME", u"x");
    return ptr;
  };
  struct Case {
    const char* name;
    AbstractOperator::Ptr op;
    const char* message;
  };
  // The type is judged before the count, so a plain operator with three arguments is refused for
  // type 0. PropertyListContains passes the name check in spite of its capital P, so only its
  // missing arguments are reported.
  const Case cases[] = {
      {"plain operator", withArguments(new AbstractOperator(u"="), 2), "Unsupported operator type: 0"},
      {"other function", withArguments(new FunctionCall(u"contains"), 2), "Unsupported operation contains"},
      {"other relation", withArguments(new RelationalOperator(u"=="), 2), "Unsupported operation =="},
      {"no arguments", withArguments(new FunctionCall(u"PropertyListContains"), 0),
       "Number of parameters is wrong, expecting 2 while getting 0"},
      {"three arguments", withArguments(new AbstractOperator(u"=", 3), -1), "Unsupported operator type: 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QBQuery::Ptr query(new QBQuery());
    SLogCapture capture;
    EXPECT_FALSE(QueryEngine::execute(c.op, query));
    EXPECT_TRUE(query->getTerms().empty());
    EXPECT_EQ(frameworktest::Reports(capture), (std::vector<Report>{{"QueryEngine", "false", c.message}}));
  }
}

TEST(QueryEngine, NoOperatorLeavesTheQueryAndATermReplacesItsId) {
  QBQuery::Ptr query(new QBQuery());
  query->addTerm(SI_NAME, u"old");
  // No operator counts as no condition: execute succeeds and the earlier term stays.
  EXPECT_TRUE(QueryEngine::execute(nullptr, query));
  EXPECT_EQ(query->getTerms().at(SI_NAME), u"old");
  AbstractOperator::Ptr op;
  ASSERT_TRUE(QueryParser::parse(u"propertyListContains(SI_NAME, new)", op));
  EXPECT_TRUE(QueryEngine::execute(op, query));
  EXPECT_EQ(query->getTerms(), (QBQuery::Terms{{SI_NAME, u"new"}}));
  // A name outside the property table gets a run-time id.
  ASSERT_TRUE(QueryParser::parse(u"NO_SUCH_PROPERTY_QP = 1", op));
  EXPECT_TRUE(QueryEngine::execute(op, query));
  // Terms are ordered by id and SI_NAME has 3, so the last entry is the new property.
  EXPECT_GE(query->getTerms().rbegin()->first, 0x10000001);
}
