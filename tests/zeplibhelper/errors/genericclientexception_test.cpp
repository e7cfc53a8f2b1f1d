/*
 * Exercises GenericClientException and the helpers around it: the reason text built from a flat
 * message list, the message union, the supplementary batch record and the publishing of an error
 * as thread error info. In a message list an id element is followed by its parameters, and a
 * parameter can itself be an id element with parameters of its own. Misuse is reported as an
 * assertion and not thrown, so the tests collect the reports in an SLogCapture and compare their
 * expressions. The exception locale, the registered ProgID and the thread error info live outside
 * the objects, so tests that change them set a known state first or put it back.
 */
#include <dunlib/logcapture.h>
#include <dunlib/resmanager.h>
#include <dunlib/resstring.h>
#include <gtest/gtest.h>
#include <win/errorinfo.h>
#include <zeplibhelper/genericclientexception.h>

using namespace Dunlib400;
using namespace Zeplibhelper400;

namespace {

using MessageList = GenericClientException::MessageList;

// count is the number of parameters that follow, not the number of elements. Id(1, 2), Text(x),
// Id(1, 2), Text(y), Text(z) is one message of five elements, because the nested message fills a
// single parameter of the outer one.
GenericClientException::message_union Id(uint32_t id, int32_t count) {
  GenericClientException::message_union element;
  element.msgId(GenericClientException::message_id{id, count});
  return element;
}

// Setting the text also selects the msgString member, so reading msgId from this element
// afterwards is reported as misuse.
GenericClientException::message_union Text(const char16_t* text) {
  GenericClientException::message_union element;
  element.msgString(text);
  return element;
}

// Uses 1033 even where a test sets another exception locale, since that is the locale whose texts
// are expected after the fallback.
SWCharString Load(uint32_t id) { return SResManager::LoadStringW(id, 1033); }

// The test resource 1 reads "Test message with %1 and %2."
SWCharString Message1(std::u16string_view a, std::u16string_view b) {
  // Fills the resource text directly and not through an exception, so the expected value does not
  // depend on the list handling being tested.
  SResString text(Load(1));
  text.AddParam(a).AddParam(b);
  return text.GetString();
}

// Keeps the order of the reports, so comparing with a whole list checks their number and sequence
// too.
std::vector<std::u16string> Expressions(const SLogCapture& capture) {
  std::vector<std::u16string> expressions;
  for (const SAssertRecord& record : capture.Assertions()) expressions.push_back(record.expression.str());
  return expressions;
}

// The two ids differ in their first and last parts, so publishing the class id where the interface
// id belongs would be noticed.
const GUID kClass = {0x1234, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
const GUID kInterface = {0x5678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 11}};

}  // namespace

// A default exception is not empty: it has error code 0 but still carries one message, so its
// reason has text to show.
TEST(GenericClientException, DefaultIsMessage48133) {
  GenericClientException e;
  EXPECT_EQ(e.get_ErrorCode(), 0);
  ASSERT_EQ(e.get_messages().size(), 1u);
  EXPECT_EQ(e.get_messages()[0].msgId().msgId, 48133u);
  EXPECT_EQ(e.get_Reason(), Load(48133) + u"\n");
  EXPECT_EQ(e.get_SupplErrInfo().get_Discriminant(), SupplErrorInfo::NotUsed);
}

// The outer message takes x and the nested message as its two parameters, and the nested one takes
// y and z. Reading must then be back at the top level to find Id(2, 0). Only top-level messages
// end with a line break.
TEST(GenericClientException, ReasonBuildsNestedMessagesInOrder) {
  SLogCapture capture;
  // Message 1 with x and the nested message 1 (with y, z), then message 2.
  MessageList list = {Id(1, 2), Text(u"x"), Id(1, 2), Text(u"y"), Text(u"z"), Id(2, 0)};
  GenericClientException e(5, list, u"detail");
  // The view points into a temporary that lives until the end of this statement, so the nested
  // text must be built and used in one expression.
  EXPECT_EQ(e.get_Reason(), Message1(u"x", Message1(u"y", u"z").view()) + u"\n" + Load(2).view() + u"\n");
  EXPECT_TRUE(capture.Assertions().empty());
}

TEST(GenericClientException, MalformedMessagesGiveEmptyTextAndAssertions) {
  struct Case {
    const char* name;
    MessageList list;
    std::u16string reason;
    size_t assertions;
  };
  const std::u16string second = Load(2).str() + u"\n";
  // A faulty element yields an empty line and reading goes on behind it. In the nested case Id(1,
  // 2) takes x and the first Id(2, 0), which leaves the second Id(2, 0) as a message of its own. A
  // count of -3 acts as 0, so the following element is not consumed.
  const Case cases[] = {
      {"missing parameter", {Id(1, 1)}, u"\n", 1},
      {"text without message", {Text(u"x")}, u"\n", 1},
      {"later messages still built", {Text(u"x"), Id(2, 0)}, u"\n" + second, 1},
      {"nested message as the last parameter", {Id(1, 2), Text(u"x"), Id(2, 0), Id(2, 0)}, Message1(u"x", Load(2).view()).str() + u"\n" + second, 0},
      {"negative count means none", {Id(2, -3), Id(2, 0)}, second + second, 0},
      {"unset element", {GenericClientException::message_union()}, u"\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SLogCapture capture;
    EXPECT_EQ(GenericClientException(0, c.list, u"").get_Reason().str(), c.reason);
    EXPECT_EQ(capture.Assertions().size(), c.assertions);
    // Only the last expression is pinned, because the unset element makes two reports.
    if (c.assertions > 0) {
      EXPECT_EQ(Expressions(capture).back(), u"0");
    }
  }
}

TEST(GenericClientException, DeeplyNestedListIsBoundedAndSkippedWhole) {
  SLogCapture capture(SLogSwitches{});
  MessageList list;
  // Each id asks for one parameter, so every further one lies a level deeper. Recursion without a
  // limit could exhaust the stack on such a list.
  for (int i = 0; i < 100000; ++i) list.push_back(Id(1, 1));
  list.push_back(Text(u"leaf"));
  list.push_back(Id(2, 0));
  const SWCharString reason = GenericClientException(0, list, u"").get_Reason();
  // The over-deep part is dropped; the message after the nesting is still built.
  EXPECT_NE(reason.find(Load(2).view()), SWCharString::npos);
  // The leaf belongs to the dropped nesting. If it turned up, skipping would have stopped too
  // early and read it as an element of the top level.
  EXPECT_EQ(reason.find(u"leaf"), SWCharString::npos);
}

TEST(GenericClientException, ReasonFollowsExceptionLocaleAtReadTime) {
  // This form builds the list itself: the id with the number of parameters, then one text for
  // each.
  GenericClientException e(0, 1, {u"a", u"b"}, u"");
  GenericClientException::SetExceptionLocale(1031);  // no texts of its own: falls back to 1033
  EXPECT_EQ(GenericClientException::GetExceptionLocale(), 1031u);
  EXPECT_EQ(e.get_Reason(), Message1(u"a", u"b") + u"\n");
  // Put back because the locale applies to exceptions in general, and other tests expect texts in
  // 1033.
  GenericClientException::SetExceptionLocale(1033);
}

// The size includes the terminator: 4 leaves room for "abc" out of "abcdef", and 1 leaves room for
// the terminator alone.
TEST(GenericClientException, BufferCopiesCutAndTerminate) {
  GenericClientException e(0, 2, {}, u"abcdef");
  char16_t buffer[4] = {u'x', u'x', u'x', u'x'};
  e.get_Detail(buffer, 4);
  EXPECT_EQ(std::u16string(buffer), u"abc");
  e.get_Reason(buffer, 1);
  EXPECT_EQ(buffer[0], u'\0');
  GenericClientException shortDetail(0, 2, {}, u"a");
  // Refilled with x to show that the call clears the whole rest of the buffer: "a" with size 4
  // must give one letter and three zeros.
  std::fill(std::begin(buffer), std::end(buffer), u'x');
  shortDetail.get_Detail(buffer, 4);
  EXPECT_EQ(std::u16string(buffer, 4), std::u16string(u"a\0\0\0", 4));

  SLogCapture capture;
  e.get_Detail(nullptr, 4);
  e.get_Detail(buffer, 0);
  EXPECT_EQ(Expressions(capture), (std::vector<std::u16string>{u"buffer != NULL", u"size > 0"}));
}

TEST(GenericClientException, AddDetailPutsTextInFront) {
  GenericClientException e(0, 2, {}, u"b");
  e.add_Detail(u"a");
  EXPECT_EQ(e.get_Detail(), u"a\nb");
  GenericClientException empty(0, 2, {}, u"");
  // The line break is added even when there was no detail before, hence the trailing break in the
  // result.
  empty.add_Detail(u"a");
  EXPECT_EQ(empty.get_Detail(), u"a\n");
}

TEST(GenericClientException, CopiesAreDeepAndIndependent) {
  SupplErrorInfo info;
  SupplErrorInfo::ErrInfoBatch batch;
  batch.m_failedItems = {7};
  info.set_BatchError(batch);
  GenericClientException original(3, 1, {u"p", u"q"}, u"d");
  original.set_SupplErrInfo(info);
  GenericClientException copy = original;
  // Changes the original after copying. The copy must keep its three elements, the id with p and
  // q, and its own batch record.
  original.add_Message(2, {});
  original.set_SupplErrInfo(SupplErrorInfo());
  EXPECT_EQ(copy.get_messages().size(), 3u);
  EXPECT_EQ(copy.get_SupplErrInfo().get_BatchError().m_failedItems, (SIArray<PLong>{7}));
  // Self-assignment must leave the contents intact, which fails if the old state is released
  // before it is read.
  copy = copy;
  EXPECT_EQ(copy.get_ErrorCode(), 3);
  EXPECT_EQ(copy.get_Detail(), u"d");
}

TEST(GenericClientException, MessageUnionReportsMisuse) {
  SLogCapture capture;
  GenericClientException::message_union unset;
  unset._d();
  const GenericClientException::message_union text = Text(u"t");
  text.msgId();
  const GenericClientException::message_union id = Id(1, 0);
  id.msgString();
  // Copying an unset union makes no report by itself. The copy is unset as well, so it is the read
  // of its discriminator that adds the fourth expression.
  GenericClientException::message_union copy(unset);
  copy._d();
  EXPECT_EQ(Expressions(capture), (std::vector<std::u16string>{u"_ob_i_", u"_OB_check((message_type)0)",
                                                              u"_OB_check((message_type)1)", u"_ob_i_"}));
}

TEST(GenericClientException, MessageUnionSettersReplaceTheMember) {
  SLogCapture capture;
  GenericClientException::message_union u = Text(u"old");
  u.msgId(Id(7, 2).msgId());
  u.msgString(u.msgString() + u"x");  // reported: msgId is selected; the text read is empty
  EXPECT_EQ(u.msgString(), u"x");
  // The argument can refer to the very member that the setter replaces, so the value has to
  // survive the replacement. The same holds for u.msgId(u.msgId()) below.
  u.msgString(u.msgString());
  EXPECT_EQ(u.msgString(), u"x");
  u.msgId(Id(9, 1).msgId());
  u.msgId(u.msgId());
  EXPECT_EQ(u._d(), GenericClientException::message_type::msgId);
  EXPECT_EQ(u.msgId().msgId, 9u);
  EXPECT_EQ(Expressions(capture), (std::vector<std::u16string>{u"_OB_check((message_type)1)"}));
}

TEST(SupplErrorInfo, BatchRecordIsCopiedAndGuarded) {
  SupplErrorInfo info;
  EXPECT_EQ(info.get_Discriminant(), SupplErrorInfo::NotUsed);
  {
    SLogCapture capture;
    // Reading the batch record while another state is selected gives an empty record and one
    // report.
    EXPECT_TRUE(info.get_BatchError().m_failedItems.empty());
    EXPECT_EQ(Expressions(capture), (std::vector<std::u16string>{u"m_discriminant == BatchError"}));
  }
  SupplErrorInfo::ErrInfoBatch batch;
  batch.m_failedItems = {1, 2};
  batch.m_failureCodes = {static_cast<int32_t>(0x80041E00), static_cast<int32_t>(0x80041E02)};
  batch.m_untriedItems = {3};
  info.set_BatchError(batch);
  SupplErrorInfo copy(info);
  // Both the source batch and the first object change after the copy was made, so the checks on
  // copy fail if any list is shared.
  batch.m_failedItems.clear();
  info.set_Undefined();
  EXPECT_EQ(info.get_Discriminant(), SupplErrorInfo::Undefined);
  EXPECT_EQ(copy.get_Discriminant(), SupplErrorInfo::BatchError);
  EXPECT_EQ(copy.get_BatchError().m_failedItems, (SIArray<PLong>{1, 2}));
  EXPECT_EQ(copy.get_BatchError().m_untriedItems, (SIArray<PLong>{3}));
  copy.set_NotUsed();
  EXPECT_EQ(copy.get_Discriminant(), SupplErrorInfo::NotUsed);
}

TEST(SupplErrorInfo, FailureCodesNameTheirTexts) {
  using Batch = SupplErrorInfo::ErrInfoBatch;
  // The text id is the distance from 0x80041E00 plus 48160, so 0x80041E02 gives 48162. Codes below
  // that base, such as 0x80041DFF and 5, give 0.
  EXPECT_EQ(Batch::StringIdFromFailureCode(static_cast<int32_t>(0x80041DFF)), 0u);
  EXPECT_EQ(Batch::StringIdFromFailureCode(static_cast<int32_t>(0x80041E00)), 48160u);
  EXPECT_EQ(Batch::StringIdFromFailureCode(static_cast<int32_t>(0x80041E02)), 48162u);
  EXPECT_EQ(Batch::StringIdFromFailureCode(5), 0u);

  Batch batch;
  EXPECT_EQ(batch.FullErrorMessage(), u"");
  batch.m_failedItems = {1, 2, 3};
  // Three items but two codes: the mismatch is reported, and the text is still built from the
  // codes present, each preceded by a line break.
  batch.m_failureCodes = {static_cast<int32_t>(0x80041E02), static_cast<int32_t>(0x80041E00)};
  SLogCapture capture;
  EXPECT_EQ(batch.FullErrorMessage().str(), u"\n" + Load(48162).str() + u"\n" + Load(48160).str());
  EXPECT_EQ(Expressions(capture), (std::vector<std::u16string>{u"m_failedItems.GetSize() == m_failureCodes.GetSize()"}));
}

TEST(GetObjectIDThatFailed, NeedsExactlyOneFailedItem) {
  // Starts at 9 so that the reset to 0 is visible. An exception without a batch record counts as
  // success with no id.
  int32_t id = 9;
  EXPECT_EQ(GetObjectIDThatFailed(GenericClientException(), id), 0);
  EXPECT_EQ(id, 0);

  SupplErrorInfo info;
  SupplErrorInfo::ErrInfoBatch batch;
  batch.m_failedItems = {42};
  info.set_BatchError(batch);
  GenericClientException one;
  one.set_SupplErrInfo(info);
  EXPECT_EQ(GetObjectIDThatFailed(one, id), 0);
  EXPECT_EQ(id, 42);

  batch.m_failedItems = {1, 2};
  info.set_BatchError(batch);
  GenericClientException two;
  two.set_SupplErrInfo(info);
  SLogCapture capture;
  // Two failed items cannot be reduced to one id, so the call fails. id still held 42 from the
  // call before, which shows that it is cleared on failure too.
  EXPECT_EQ(GetObjectIDThatFailed(two, id), static_cast<int32_t>(0x80004005));
  EXPECT_EQ(id, 0);
  ASSERT_EQ(capture.Assertions().size(), 2u);
  EXPECT_EQ(capture.Assertions()[0].expression, u"gce_BatchError.m_failedItems.GetSize() == 1");
  EXPECT_EQ(capture.Assertions()[1].message, u"An error occurred but no Batch error returned");
}

TEST(ReportTarnwellError, PublishesFirstMessageAsThreadErrorInfo) {
  RegisterProgID(kClass, u"Zep.TestClass.1");
  SetErrorInfo(0, nullptr);
  // Only the first message is published: Id(1, 2) with x and the nested message 2. The last
  // element is a second message and must not appear, and the description has no closing line
  // break, unlike get_Reason.
  MessageList list = {Id(1, 2), Text(u"x"), Id(2, 0), Id(2, 0)};
  GenericClientException e(static_cast<int32_t>(0x80040005), list, u"");
  EXPECT_EQ(ReportTarnwellError(kClass, kInterface, e), static_cast<int32_t>(0x80040005));
  ErrorInfo info;
  ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
  EXPECT_EQ(info.guid, kInterface);
  EXPECT_EQ(info.source, u"Zep.TestClass.1");
  EXPECT_EQ(info.description, Message1(u"x", Load(2).view()).str());
  // Reading the error info also removes it from the thread, so a second read finds nothing.
  EXPECT_EQ(GetErrorInfo(0, &info), S_FALSE);
  // Clears the ProgID again, because ResourceFormAndCodes expects an empty source for the same
  // class.
  RegisterProgID(kClass, u"");
}

TEST(ReportTarnwellError, ResourceFormAndCodes) {
  SetErrorInfo(0, nullptr);
  // A code of 0 would read as success to the caller, so 0x80020009 is returned in its place. A
  // nonzero code such as the 7 below is passed through.
  EXPECT_EQ(ReportTarnwellError(kClass, kInterface, 1, {u"a", u"b"}, 0), static_cast<int32_t>(0x80020009));
  ErrorInfo info;
  ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
  EXPECT_EQ(info.source, u"");  // no ProgID registered
  EXPECT_EQ(info.description, Message1(u"a", u"b").str());

  // A missing parameter contributes nothing but the message is still published.
  SLogCapture capture;
  EXPECT_EQ(ReportTarnwellError(kClass, kInterface, GenericClientException(7, {Id(1, 2), Text(u"a")}, u"")), 7);
  ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
  // The placeholder of the absent second parameter stays in the text as it is.
  EXPECT_EQ(info.description, Message1(u"a", u"%2").str());
}

TEST(ReportTarnwellError, ListWithoutLeadingMessageLeavesErrorInfoAlone) {
  ErrorInfo previous;
  previous.description = u"earlier";
  for (const MessageList& list : {MessageList{}, MessageList{Text(u"x")}}) {
    // Set again for each list, because GetErrorInfo below takes it away.
    SetErrorInfo(0, &previous);
    SLogCapture capture;
    // Without a leading id there is nothing to publish, so the result is 0x80070057 and not the
    // exception's own code 1.
    EXPECT_EQ(ReportTarnwellError(kClass, kInterface, GenericClientException(1, list, u"")),
              static_cast<int32_t>(0x80070057));
    ErrorInfo info;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    EXPECT_EQ(info.description, u"earlier");
    EXPECT_EQ(Expressions(capture).back(), u"0");
  }
}

TEST(TarnwellErrorParams, FreshObjectIsOK) {
  MessageList list = {Id(1, 0)};
  TarnwellErrorParams params(list);
  EXPECT_TRUE(params.IsOK());
  // The same address comes back, so params refers to the caller's list and the list must outlive
  // it.
  EXPECT_EQ(params.messages(), &list);
}
