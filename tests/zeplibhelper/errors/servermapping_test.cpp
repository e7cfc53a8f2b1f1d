/*
 * Runs ZEP_zep_abuse exceptions, built as a server would send them, through MapServerException and
 * checks the resulting GenericClientException. The server number becomes the error code, the
 * messages are carried over, the place of the catch is added to the detail, and the supplementary
 * Any decides the state of the SupplErrorInfo. A lone batch message is treated differently: its
 * text and the error code are then taken from the batch record. Message lists are turned into
 * plain Element values first, so that they can be compared as a whole.
 */
#include <dunlib/logcapture.h>
#include <dunlib/resmanager.h>
#include <dunlib/szepstring.h>
#include <gtest/gtest.h>
#include <zepinames.h>
#include <zeplibhelper/exceptionmapping.h>

#include <optional>

#include "support/wireabuse.h"

using namespace Dunlib400;
using namespace Zeplibhelper400;
using ZepTest::WireId;
using ZepTest::WireMessages;
using ZepTest::WireText;

namespace {

using MessageList = GenericClientException::MessageList;

// The number has the 16-bit width of the server's code, which the mapping sign-extends: 5 becomes
// 0x80040005, but -1 becomes 0xFFFFFFFF.
ZEP_zep_abuse Abuse(int16_t code, std::initializer_list<ZEP_message_union> messages, const CORBA::Any& supplementary,
                    const wchar_t* details = L"server details") {
  return ZEP_zep_abuse(code, WireMessages(messages), details, supplementary);
}

// An Any records the type of the value put into it, which lets the mapping tell a batch record
// from the long and the ZEP_dateTime used in the cases below.
CORBA::Any BatchAny(std::initializer_list<CORBA::Long> failed, std::initializer_list<CORBA::Long> codes,
                    std::initializer_list<CORBA::Long> untried) {
  CORBA::Any any;
  any <<= ZepTest::WireBatchError(failed, codes, untried);
  return any;
}

// The mapped message list as (id, count) or text, for comparison.
struct Element {
  // Empty for a text element, so a text never compares equal to an id element, even when the text
  // is empty.
  std::optional<std::pair<uint32_t, int32_t>> id;
  std::u16string text;
  bool operator==(const Element& o) const { return id == o.id && text == o.text; }
};

Element Id(uint32_t id, int32_t count) { return {std::make_pair(id, count), {}}; }
Element Text(std::u16string text) { return {std::nullopt, std::move(text)}; }

std::vector<Element> Elements(const MessageList& list) {
  std::vector<Element> elements;
  for (const GenericClientException::message_union& e : list) {
    // Reads only the selected member. The wrong getter would report misuse to the open capture and
    // break the check for no assertions.
    if (e._d() == GenericClientException::msgId)
      elements.push_back(Id(e.msgId().msgId, e.msgId().num_strings));
    else
      elements.push_back(Text(e.msgString().str()));
  }
  return elements;
}

// Takes unsigned literals such as 0x80040007 and converts them to the signed values that the
// failure code list holds.
SIArray<PLong> Codes(std::initializer_list<uint32_t> codes) {
  SIArray<PLong> result;
  for (uint32_t code : codes) result.emplace_back(static_cast<int32_t>(code));
  return result;
}

std::u16string TextOf(uint32_t id) { return SResManager::LoadStringW(id, 1033).str(); }

}  // namespace

TEST(MapServerException, KeepsMessagesAndDecodesSupplementaryInfo) {
  CORBA::Any none;
  CORBA::Any number;
  number <<= static_cast<CORBA::Long>(3);
  CORBA::Any otherStruct;
  otherStruct <<= ZEP_dateTime{2024, 1, 2, 3};
  // Codes 7 and 9 become 0x80040007 and 0x80040009. Both lie below 0x80041E00, so each gets text
  // id 0.
  const std::u16string batchText = u"\n" + TextOf(0) + u"\n" + TextOf(0);
  // 0xFFFFFFFF lies above 0x80041E00: its text id is computed (and has no text).
  const std::u16string signExtendedText = u"\n" + TextOf(0) + u"\n" + TextOf(0xFFFFFFFFu - 0x80041E00u + 48160u);

  struct Case {
    const char* name;
    ZEP_zep_abuse abuse;
    uint32_t code;
    std::vector<Element> messages;
    SupplErrorInfo::Discriminant discriminant;
    SIArray<PLong> failureCodes;
  };
  // The override needs the batch message alone, without parameters, and at least one failure code.
  // In the first case the number 5 would give 0x80040005, but the first failure code, 7, makes it
  // 0x80040007, and message 48162 gets the joined batch texts as its one parameter. A second
  // message, a parameter of its own or an empty code list each leave 0x80040005 and the messages
  // unchanged.
  const Case cases[] = {
      {"lone batch message takes the batch texts and the first code",
       Abuse(5, {WireId(48162, 0)}, BatchAny({11, 12}, {7, 9}, {13})), 0x80040007,
       {Id(48162, 1), Text(batchText)}, SupplErrorInfo::BatchError, Codes({0x80040007, 0x80040009})},
      {"two messages stay as they are", Abuse(5, {WireId(48162, 0), WireId(2, 0)}, BatchAny({11, 12}, {7, 9}, {})),
       0x80040005, {Id(48162, 0), Id(2, 0)}, SupplErrorInfo::BatchError, Codes({0x80040007, 0x80040009})},
      {"batch message with a parameter stays", Abuse(5, {WireId(48162, 1), WireText(L"p")}, BatchAny({1}, {7}, {})),
       0x80040005, {Id(48162, 1), Text(u"p")}, SupplErrorInfo::BatchError, Codes({0x80040007})},
      {"batch without failure codes gives no override", Abuse(5, {WireId(48162, 0)}, BatchAny({}, {}, {})),
       0x80040005, {Id(48162, 0)}, SupplErrorInfo::BatchError, {}},
      {"failure codes use their low 16 bits, sign-extended", Abuse(1, {WireId(48162, 0)}, BatchAny({1, 2}, {0x12340007, 0xFFFF}, {})),
       0x80040007, {Id(48162, 1), Text(signExtendedText)}, SupplErrorInfo::BatchError, Codes({0x80040007, 0xFFFFFFFF})},
      {"empty Any", Abuse(-1, {WireId(2, 1), WireText(L"t")}, none), 0xFFFFFFFF, {Id(2, 1), Text(u"t")},
       SupplErrorInfo::NotUsed, {}},
      {"a long", Abuse(3, {WireId(2, 0)}, number), 0x80040003, {Id(2, 0)}, SupplErrorInfo::Undefined, {}},
      {"another struct", Abuse(3, {WireId(2, 0)}, otherStruct), 0x80040003, {Id(2, 0)}, SupplErrorInfo::Undefined, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SLogCapture capture;
    GenericClientException out;
    MapServerException(c.abuse, "server.cpp", 40, out);
    EXPECT_EQ(static_cast<uint32_t>(out.get_ErrorCode()), c.code);
    EXPECT_TRUE(Elements(out.get_messages()) == c.messages);
    EXPECT_EQ(out.get_Detail(), u"server details\nServer exception caught at server.cpp(40) ");
    ASSERT_EQ(out.get_SupplErrInfo().get_Discriminant(), c.discriminant);
    // Read only when the batch record is selected, since any other state would add an assertion to
    // the capture.
    if (c.discriminant == SupplErrorInfo::BatchError) {
      EXPECT_EQ(out.get_SupplErrInfo().get_BatchError().m_failureCodes, c.failureCodes);
    }
    // Unlike the CORBA mappings, a server exception leaves no event record, just one trace.
    EXPECT_TRUE(capture.Events().empty());
    const std::vector<STraceRecord> traces = capture.Traces();
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0].text.str(), u"Server exception: " + out.get_Reason().str() + u" " + out.get_Detail().str());
    EXPECT_TRUE(capture.Assertions().empty());
  }
}

TEST(MapServerException, BatchRecordCarriesAllThreeLists) {
  GenericClientException out;
  // The lists hold different values, and the untried list is longer, so mixing them up would show.
  MapServerException(Abuse(5, {WireId(48162, 0)}, BatchAny({11, 12}, {7, 9}, {13, 14, 15})), "s", 1, out);
  const SupplErrorInfo::ErrInfoBatch batch = out.get_SupplErrInfo().get_BatchError();
  EXPECT_EQ(batch.m_failedItems, (SIArray<PLong>{11, 12}));
  EXPECT_EQ(batch.m_untriedItems, (SIArray<PLong>{13, 14, 15}));
  int32_t id = 0;
  SLogCapture capture;
  // The record names two failed items, so no single id can be returned.
  EXPECT_EQ(GetObjectIDThatFailed(out, id), static_cast<int32_t>(0x80004005));
}

TEST(MapThrowServer, ThrowsTheMappedException) {
  SLogCapture capture;
  try {
    // With an empty Any there is no batch record to override the code, so 9 maps directly to
    // 0x80040009.
    MapThrowServer(Abuse(9, {WireId(2, 0)}, CORBA::Any()), ZEP_HERE);
    FAIL() << "not thrown";
  } catch (const GenericClientException& e) {
    EXPECT_EQ(static_cast<uint32_t>(e.get_ErrorCode()), 0x80040009u);
  }
}

// A peer's message whose text is not installed here (a refused logon without
// ZEP_RESOURCE_DIR): the reader still sees the id, every parameter and the
// peer's detail text.
TEST(MapServerException, AMessageWithoutATextShowsItsIdParametersAndDetail) {
  CORBA::Any none;
  // Without an installed text the reason quotes the parameters, separated by commas, and then adds
  // the detail, including the place that the mapping appended. That line appears even when the
  // server sent no detail. The last case uses the default "server details", which must stay out of
  // the reason because message 1 has a text.
  const struct {
    const char* name;
    ZEP_zep_abuse abuse;
    std::u16string reason;
  } cases[] = {
      {"parameters and detail", Abuse(14, {WireId(90103, 2), WireText(L"jdoe"), WireText(L"CMS1")}, none, L"bad password"),
       u"[message 90103] parameters: \"jdoe\", \"CMS1\"\n"
       u"detail: bad password\nServer exception caught at server.cpp(40) \n"},
      {"a nested message keeps its text", Abuse(14, {WireId(90103, 1), WireId(1, 2), WireText(L"a"), WireText(L"b")}, none, L""),
       u"[message 90103] parameters: \"Test message with a and b.\"\n"
       u"detail: \nServer exception caught at server.cpp(40) \n"},
      {"a message with its text adds no detail", Abuse(14, {WireId(1, 2), WireText(L"a"), WireText(L"b")}, none),
       u"Test message with a and b.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SLogCapture capture;
    GenericClientException out;
    MapServerException(c.abuse, "server.cpp", 40, out);
    EXPECT_EQ(out.get_Reason().str(), c.reason);
  }
}
