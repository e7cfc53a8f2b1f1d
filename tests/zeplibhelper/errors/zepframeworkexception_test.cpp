/*
 * Checks what a ZEPFrameworkException holds after construction, copying and assignment, and what
 * text it yields. Its constructors take substitution parameters as separate strings, as an array,
 * or after a CORBA exception whose mapped reason becomes the first parameter. getSubstParam()
 * exposes the resulting list, and toString() fills the resource text of the id from it.
 */
#include <dunlib/logcapture.h>
#include <dunlib/resmanager.h>
#include <dunlib/resstring.h>
#include <gtest/gtest.h>
#include <zeplibhelper/zepframeworkexception.h>

using namespace Dunlib400;
using namespace Zeplibhelper400;

namespace {

using Params = SIArray<SWCharString>;

// Fetches the expected reason from the string resources by id, so the tests do not repeat its
// wording.
SWCharString Load(uint32_t id) { return SResManager::LoadStringW(id, 0); }

}  // namespace

TEST(ZEPFrameworkException, KeepsLeadingNonNullParameters) {
  struct Case {
    const char* name;
    ZEPFrameworkException e;
    Params expected;
  };
  // The first null ends the list: u"a", nullptr, u"c" keeps only "a", and a leading null leaves it
  // empty. An empty string does not end it, so the array case keeps both "x" and "".
  const Case cases[] = {
      {"a, null, c", ZEPFrameworkException(ZEPFrameworkException::NOT_FOUND, u"t", 61303, u"a", nullptr, u"c"), {u"a"}},
      {"null first", ZEPFrameworkException(ZEPFrameworkException::NOT_FOUND, u"t", 61303, nullptr, u"b"), {}},
      {"all eight",
       ZEPFrameworkException(ZEPFrameworkException::NOT_FOUND, u"t", 61303, u"1", u"2", u"3", u"4", u"5", u"6", u"7",
                             u"8"),
       {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8"}},
      {"array", ZEPFrameworkException(ZEPFrameworkException::NOT_FOUND, u"t", 61303, Params{u"x", u""}), {u"x", u""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.e.getSubstParam(), c.expected);
    EXPECT_EQ(c.e.errCode(), ZEPFrameworkException::NOT_FOUND);
    EXPECT_EQ(c.e.getResId(), 61303u);
    EXPECT_EQ(c.e.details(), u"t");
  }
}

TEST(ZEPFrameworkException, CorbaFormPutsTheMappedReasonFirstWithoutRecords) {
  // The capture has to exist before the exception is constructed, or records written by the
  // constructor would go unnoticed.
  SLogCapture capture;
  const CORBA::COMM_FAILURE failure;
  ZEPFrameworkException e(ZEPFrameworkException::NOT_RECOVERABLE, u"CORBA system exception that is irrecovrable",
                          61312, failure, u"x");
  // The mapped reason carries its own line break and moves the caller's "x" to second place.
  EXPECT_EQ(e.getSubstParam(), (Params{Load(42158) + u"\n", u"x"}));
  EXPECT_TRUE(capture.Events().empty());
  EXPECT_TRUE(capture.Traces().empty());

  // A user exception is mapped as one: the unknown-exception text.
  const CORBA::ORB::InvalidName user;
  ZEPFrameworkException fromUser(ZEPFrameworkException::RECONNECT_FAILED, u"t", 61311, user);
  EXPECT_EQ(fromUser.getSubstParam(), (Params{Load(42154) + u"\n"}));
}

TEST(ZEPFrameworkException, ToStringFillsTheDefaultLocaleText) {
  // The parameters fill the text in the order given; the details string does not appear in the
  // result.
  ZEPFrameworkException e(ZEPFrameworkException::SERVER_ERROR, u"detail", 1, u"one", u"two");
  EXPECT_EQ(e.toString(), u"Test message with one and two.");
  // An id without a text yields a bracketed placeholder that still shows the number.
  ZEPFrameworkException missing(ZEPFrameworkException::SERVER_ERROR, u"detail", 64999);
  EXPECT_EQ(missing.toString(), u"[message 64999]");
}

TEST(ZEPFrameworkException, CopiesOwnTheirParameters) {
  ZEPFrameworkException original(ZEPFrameworkException::MANUAL_RETRY, u"Manually retry needed", 61310, u"a");
  ZEPFrameworkException copy = original;
  // Assigning a list of another length to the source would show up in the copy if both shared one
  // list.
  original = ZEPFrameworkException(ZEPFrameworkException::OUT_OF_MEMORY, u"Out of memory", 42502, u"b", u"c");
  EXPECT_EQ(copy.getSubstParam(), (Params{u"a"}));
  EXPECT_EQ(copy.errCode(), ZEPFrameworkException::MANUAL_RETRY);
  EXPECT_EQ(original.getSubstParam(), (Params{u"b", u"c"}));
}
