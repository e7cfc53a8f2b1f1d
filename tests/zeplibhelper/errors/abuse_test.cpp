/*
 * Checks what abuse puts into the exception it throws, and how getZEPExceptionMsg and
 * buildZEPExceptionMsg turn a message list back into text. Raise runs one abuse expression and
 * returns the caught exception by value, so that a test can inspect it. The message tests need no
 * throw: they fill the list by hand with WireId and WireText, which also allows malformed lists.
 */
#include <dunlib/logcapture.h>
#include <dunlib/resmanager.h>
#include <dunlib/szepstring.h>
#include <gtest/gtest.h>
#include <zeplibhelper/abuse.h>

#include <functional>
#include <typeinfo>

#include "support/wireabuse.h"

using namespace Dunlib400;
using namespace Zeplibhelper400;
using ZepTest::WireId;
using ZepTest::WireMessages;
using ZepTest::WireText;

namespace {

ZEP_zep_abuse Raise(const std::function<void()>& raise) {
  try {
    raise();
  } catch (const ZEP_zep_abuse& a) {
    // The handler would accept a derived class as well; typeid makes sure that the thrown object
    // is exactly the wire exception.
    EXPECT_EQ(typeid(a), typeid(ZEP_zep_abuse));
    return a;
  }
  ADD_FAILURE() << "abuse did not throw";
  return ZEP_zep_abuse();
}

SWCharString Details(const ZEP_zep_abuse& a) { return SZEPString::FromWire(a.details.in()); }

}  // namespace

TEST(Abuse, FillsOneMessageAndTheDetailThenThrows) {
  // Constructing the temporary is what throws, so the lambda needs no throw of its own.
  const ZEP_zep_abuse a = Raise([] { abuse("F", 5, nullptr, 10500, u"a", nullptr, nullptr, nullptr); });
  EXPECT_EQ(a.errCode, 5);
  // A parameter is not stored inside the id element but follows it as a text element, and
  // num_strings tells how many belong to it.
  ASSERT_EQ(a.messages.length(), 2u);
  EXPECT_EQ(a.messages[0]._d(), ZEP::mt_id);
  EXPECT_EQ(a.messages[0].msgId().msgId, 10500);
  EXPECT_EQ(a.messages[0].msgId().num_strings, 1);
  EXPECT_EQ(a.messages[1]._d(), ZEP::mt_string);
  EXPECT_EQ(SZEPString::FromWire(a.messages[1].msgString()), u"a");
  EXPECT_EQ(Details(a), u"ZEP_Abuse exception 5 at F 10500 {a}\n");
  // A null supplementary pointer leaves the Any empty, which shows as tk_null. type() hands over a
  // reference, which the _var releases.
  EXPECT_EQ(CORBA::TypeCode_var(a.supplErrInfo.type())->kind(), CORBA::tk_null);
}

TEST(Abuse, DetailTextForms) {
  const char16_t* params[] = {u"a", u"b"};
  // One call with the detail text it should give and the length of its message list, the id
  // element included.
  struct Case {
    const char* name;
    std::function<void()> raise;
    std::u16string details;
    CORBA::ULong elements;
  };
  // The lambdas hold params by reference, so the array has to outlive the table. With a count of 1
  // the array form takes "a" and ignores "b"; with 0 it takes none.
  const Case cases[] = {
      {"two parameters", [&] { abuse("F", 5, nullptr, 10500, params, 2, nullptr); },
       u"ZEP_Abuse exception 5 at F 10500 {a, b}\n", 3},
      {"additional text", [&] { abuse("F", 5, u"X", 10500, u"a", u"b", nullptr, nullptr); },
       u"ZEP_Abuse exception 5 at F 10500 {a, b}\n\t...X\n", 3},
      {"empty additional text counts as none", [&] { abuse("F", -2, u"", 7, nullptr, nullptr, nullptr, nullptr); },
       u"ZEP_Abuse exception -2 at F 7 {}\n", 1},
      {"no parameters", [&] { abuse("F", 1, nullptr, 7, params, 0, nullptr); }, u"ZEP_Abuse exception 1 at F 7 {}\n", 1},
      {"wide file name", [&] { abuse(u"w\u00e9.cpp", 1, nullptr, 7, u"p", nullptr, nullptr, nullptr); },
       u"ZEP_Abuse exception 1 at w\u00e9.cpp 7 {p}\n", 2},
      {"wide file name, array", [&] { abuse(u"w.cpp", 1, nullptr, 7, params, 1, nullptr); },
       u"ZEP_Abuse exception 1 at w.cpp 7 {a}\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ZEP_zep_abuse a = Raise(c.raise);
    EXPECT_EQ(Details(a).str(), c.details);
    EXPECT_EQ(a.messages.length(), c.elements);
    // One element is the id and the rest are parameters, so three elements mean a count of 2. The
    // additional text adds no element.
    EXPECT_EQ(a.messages[0].msgId().num_strings, static_cast<CORBA::Short>(c.elements - 1));
  }
}

TEST(Abuse, CopiesTheSupplementaryAny) {
  CORBA::Any supplementary;
  supplementary <<= static_cast<CORBA::Long>(77);
  // Raise returns a copy of the exception, so reading 77 from it below shows that the value
  // travelled with the throw.
  const ZEP_zep_abuse a = Raise([&] { abuse("F", 1, nullptr, 7, nullptr, nullptr, nullptr, &supplementary); });
  CORBA::Long value = 0;
  ASSERT_TRUE(a.supplErrInfo >>= value);
  EXPECT_EQ(value, 77);
}

TEST(Abuse, DefaultIsEmptyAndDoesNotThrow) {
  // Without arguments the constructor returns normally and leaves an object with an empty list and
  // an empty Any.
  abuse empty;
  EXPECT_EQ(empty.messages.length(), 0u);
  EXPECT_EQ(CORBA::TypeCode_var(empty.supplErrInfo.type())->kind(), CORBA::tk_null);
}

TEST(GetZEPExceptionMsg, BuildsTheFirstMessageInTheDefaultLocale) {
  ZEP_zep_abuse a;
  // The first message wants two parameters: the text "x" and the nested message 2, which has none
  // of its own. It thus takes elements 0 to 2, and the last element is a message by itself.
  a.messages = WireMessages({WireId(1, 2), WireText(L"x"), WireId(2, 0), WireId(2, 0)});
  EXPECT_EQ(getZEPExceptionMsg(a).str(),
            u"Test message with x and " + SResManager::LoadStringW(2, 0).str() + u".");

  uint32_t position = 0;
  buildZEPExceptionMsg(a.messages, position);
  // The position ends up behind the nested message, at 3, so the next call can go on from there
  // and finish at 4.
  EXPECT_EQ(position, 3u);
  EXPECT_EQ(buildZEPExceptionMsg(a.messages, position), SResManager::LoadStringW(2, 0));
  EXPECT_EQ(position, 4u);
}

TEST(GetZEPExceptionMsg, MalformedListsGiveEmptyText) {
  struct Case {
    const char* name;
    ZEP_MessageSeq messages;
    std::u16string text;
    size_t assertions;
  };
  // A list that does not start with an id, or that ends before the promised parameters, gives
  // empty text and one assertion. A count of -5 is read as 0, so message 2 is built normally
  // without one.
  const Case cases[] = {
      {"empty list", WireMessages({}), u"", 1},
      {"text first", WireMessages({WireText(L"x")}), u"", 1},
      {"missing parameter", WireMessages({WireId(1, 2), WireText(L"x")}), u"", 1},
      {"negative count means none", WireMessages({WireId(2, -5)}), SResManager::LoadStringW(2, 0).str(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each row, so that the assertions of one row are not counted in the next.
    SLogCapture capture;
    ZEP_zep_abuse a;
    a.messages = c.messages;
    EXPECT_EQ(getZEPExceptionMsg(a).str(), c.text);
    EXPECT_EQ(capture.Assertions().size(), c.assertions);
  }
}
