/*
 * Checks how CORBA exceptions become a GenericClientException, comparing the error code, the
 * message list, the detail text and the event, trace and assertion records written on the way. A
 * table drives the system exceptions, while shorter case lists drive the SOCKS failures and the
 * user and plain forms. The mapping tests open an SLogCapture before they map, because the records
 * are read back from it afterwards. Expected message texts are loaded by id, so the tests pin the
 * ids and not the wording. The last tests cover the throwing wrappers and the conversion of a
 * server number to an error code.
 */
#include <dunlib/logcapture.h>
#include <dunlib/resmanager.h>
#include <dunlib/resstring.h>
#include <gtest/gtest.h>
#include <zeplibhelper/exceptionmapping.h>
#include <zeplibhelper/socksexception.h>

#include <functional>
#include <memory>

#include "support/widetext.h"

using namespace Dunlib400;
using namespace Zeplibhelper400;
using ZepTest::Wide;

namespace {

// Fixed to locale 1033. get_Reason loads its text in the exception locale at read time, so the
// comparisons rely on that locale giving the same texts.
SWCharString Load(uint32_t id) { return SResManager::LoadStringW(id, 1033); }

// Unsigned, because a literal such as 0x80040817 does not fit a signed 32-bit field in a braced
// initializer. The tests cast get_ErrorCode() to the same type before comparing.
struct Mapped {
  uint32_t code;
  uint32_t messageId;
};

using Factory = std::function<std::unique_ptr<CORBA::SystemException>(CORBA::ULong, CORBA::CompletionStatus)>;

struct SystemCase {
  const char* name;
  // Creates the exception on demand, so the loop and not the table chooses the minor code and the
  // completion status.
  Factory make;
  Mapped expected;
};

// The name serves both as the trace label and as the CORBA class to create, so a row cannot be
// labelled with another type. The lambda returns a pointer to the concrete class, which Factory
// converts to the base class while the dynamic type stays the one the mapper has to recognise.
#define ZEP_CASE(name, code, id) \
  {#name, [](CORBA::ULong m, CORBA::CompletionStatus s) { return std::make_unique<CORBA::name>(m, s); }, {code, id}}

// Codes and message ids are not unique: TRANSIENT and TIMEOUT share 0x8004080B, and INTERNAL and
// MARSHAL share message 42161. The repository id in the detail text is what still tells such types
// apart.
const SystemCase kSystemCases[] = {
    ZEP_CASE(UNKNOWN, 0x80040817, 42154),         ZEP_CASE(BAD_PARAM, 0x80070057, 42155),
    ZEP_CASE(NO_MEMORY, 0x8007000E, 42156),       ZEP_CASE(IMP_LIMIT, 0x80040800, 42157),
    ZEP_CASE(COMM_FAILURE, 0x80040801, 42158),    ZEP_CASE(INV_OBJREF, 0x80004003, 42159),
    ZEP_CASE(NO_PERMISSION, 0x80070005, 42160),   ZEP_CASE(INTERNAL, 0x80040802, 42161),
    ZEP_CASE(MARSHAL, 0x80040803, 42161),         ZEP_CASE(INITIALIZE, 0x80040804, 42161),
    ZEP_CASE(NO_IMPLEMENT, 0x80004001, 42162),    ZEP_CASE(BAD_TYPECODE, 0x80040805, 42163),
    ZEP_CASE(BAD_OPERATION, 0x80040806, 42164),   ZEP_CASE(NO_RESOURCES, 0x80040807, 42165),
    ZEP_CASE(NO_RESPONSE, 0x80040808, 42193),     ZEP_CASE(PERSIST_STORE, 0x80040809, 42166),
    ZEP_CASE(BAD_INV_ORDER, 0x8004080A, 42161),   ZEP_CASE(TRANSIENT, 0x8004080B, 42161),
    ZEP_CASE(TIMEOUT, 0x8004080B, 42161),         ZEP_CASE(FREE_MEM, 0x8004080C, 42167),
    ZEP_CASE(INV_IDENT, 0x8004080D, 42161),       ZEP_CASE(INV_FLAG, 0x8004080E, 42161),
    ZEP_CASE(INTF_REPOS, 0x8004080F, 42161),      ZEP_CASE(BAD_CONTEXT, 0x80040810, 42161),
    ZEP_CASE(OBJ_ADAPTER, 0x80040811, 42159),     ZEP_CASE(DATA_CONVERSION, 0x80040812, 42161),
    ZEP_CASE(OBJECT_NOT_EXIST, 0x80040813, 42159), ZEP_CASE(INV_POLICY, 0x80040814, 42161),
    // System exceptions outside the table map as unknown.
    ZEP_CASE(TRANSACTION_REQUIRED, 0x80040817, 42154), ZEP_CASE(CODESET_INCOMPATIBLE, 0x80040817, 42154),
    ZEP_CASE(BAD_QOS, 0x80040817, 42154),
};

#undef ZEP_CASE

// Decided by name, because UNKNOWN has the same code and message id (0x80040817, 42154) as the
// three types outside the table. A new row for another outside type must be named here too, or the
// test expects no assertion where the mapper reports one.
bool IsTableRow(const SystemCase& c) {
  const std::string name = c.name;
  return name != "TRANSACTION_REQUIRED" && name != "CODESET_INCOMPATIBLE" && name != "BAD_QOS";
}

// A system exception derived from a table type is not that type.
class DerivedCommFailure : public CORBA::COMM_FAILURE {
 public:
  using CORBA::COMM_FAILURE::COMM_FAILURE;
};

// Counterpart of DerivedCommFailure with the opposite result: a class derived from this one still
// maps as the SOCKS server failure, 0x80040816 with message 47631.
class DerivedSocksServer : public CORBA_SOCKS_SERVER {
 public:
  using CORBA_SOCKS_SERVER::CORBA_SOCKS_SERVER;
};

// The leading space is part of each text, since it is joined directly to the repository id.
// COMPLETED_MAYBE takes the default branch.
std::u16string StatusText(CORBA::CompletionStatus status) {
  switch (status) {
    case CORBA::COMPLETED_YES:
      return u" Status: Failed on the server.";
    case CORBA::COMPLETED_NO:
      return u" Status: Failed on the client.";
    default:
      return u" Status: not known.";
  }
}

}  // namespace

TEST(MapCORBASystemException, EverySystemExceptionMapsToItsCodeMessageDetailAndRecords) {
  const CORBA::CompletionStatus statuses[] = {CORBA::COMPLETED_YES, CORBA::COMPLETED_NO, CORBA::COMPLETED_MAYBE};
  int round = 0;
  for (const SystemCase& c : kSystemCases) {
    SCOPED_TRACE(c.name);
    // The statuses rotate by row: UNKNOWN gets COMPLETED_YES, BAD_PARAM COMPLETED_NO, NO_MEMORY
    // COMPLETED_MAYBE, and IMP_LIMIT starts again with COMPLETED_YES. Inserting a row shifts the
    // status of the rows after it, which is harmless because the expected detail is built from the
    // same variable.
    const CORBA::CompletionStatus status = statuses[round++ % 3];
    // Minor code 0 has no name in the ORB: the reason is the number.
    const std::unique_ptr<CORBA::SystemException> e = c.make(0, status);
    // Opened anew for each row, because the exact record counts below would otherwise add up over
    // the table.
    SLogCapture capture;
    GenericClientException out;
    MapCORBASystemException(*e, "client.cpp", 12, out);

    EXPECT_EQ(static_cast<uint32_t>(out.get_ErrorCode()), c.expected.code);
    ASSERT_EQ(out.get_messages().size(), 1u);
    EXPECT_EQ(out.get_messages()[0].msgId().msgId, c.expected.messageId);
    EXPECT_EQ(out.get_messages()[0].msgId().num_strings, 0);
    // Each top-level message in the reason ends with a line break, and the event parameter below
    // carries that break as well.
    const std::u16string reason = Load(c.expected.messageId).str() + u"\n";
    EXPECT_EQ(out.get_Reason().str(), reason);
    // The place comes first as file(line), followed by a space and a line break. After it stand
    // the type, the status and the minor code as eight hexadecimal digits.
    const std::u16string detail = u"client.cpp(12) \nType:" + Wide(e->_rep_id()).str() + StatusText(status) +
                                  u" Reason: 0x00000000";
    EXPECT_EQ(out.get_Detail().str(), detail);
    EXPECT_EQ(out.get_SupplErrInfo().get_Discriminant(), SupplErrorInfo::NotUsed);

    const std::vector<SEventRecord> events = capture.Events();
    ASSERT_EQ(events.size(), 1u);
    // System exceptions are recorded at level 2, the user and plain forms at level 0 with the same
    // category and message.
    EXPECT_EQ(events[0].level, 2);
    EXPECT_EQ(events[0].category, 21);
    EXPECT_EQ(events[0].messageId, 34700u);
    EXPECT_EQ(events[0].params, (SIArray<SWCharString>{SWCharString(reason)}));
    const std::vector<STraceRecord> traces = capture.Traces();
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0].level, 0);
    EXPECT_EQ(traces[0].text.str(), u"CORBA System exception: " + detail);
    // Rows of the table are mapped without complaint; the others are reported.
    EXPECT_EQ(capture.Assertions().size(), IsTableRow(c) ? 0u : 1u);
  }
}

TEST(MapCORBASystemException, CommFailureExample) {
  SLogCapture capture;
  GenericClientException out;
  // A minor code known to the ORB appears under its symbolic name instead of the number.
  MapCORBASystemException(CORBA::COMM_FAILURE(omni::COMM_FAILURE_WaitingForReply, CORBA::COMPLETED_NO), "F", 12,
                          out);
  EXPECT_EQ(static_cast<uint32_t>(out.get_ErrorCode()), 0x80040801u);
  EXPECT_EQ(out.get_Detail(),
            u"F(12) \nType:IDL:omg.org/CORBA/COMM_FAILURE:1.0 Status: Failed on the client. Reason: "
            u"COMM_FAILURE_WaitingForReply");
}

TEST(MapCORBASystemException, MinorCodeWithoutNameStandsAsNumber) {
  SLogCapture capture;
  // Constructing straight from the exception gives no place, so the detail begins at "Type:".
  GenericClientException out(CORBA::TRANSIENT(0x1234, CORBA::COMPLETED_MAYBE));
  EXPECT_EQ(out.get_Detail(), u"Type:IDL:omg.org/CORBA/TRANSIENT:1.0 Status: not known. Reason: 0x00001234");
}

TEST(MapCORBASystemException, SocksFailuresNameStepAndReply) {
  // params lists the texts expected after the leading id element, and assertions is the number of
  // reports the mapping must make.
  struct Case {
    const char* name;
    std::function<std::unique_ptr<CORBA::SystemException>()> make;
    uint32_t code;
    uint32_t messageId;
    std::vector<std::u16string> params;
    size_t assertions;
  };
  // The minor code holds the step in its upper 16 bits and the reply in its lower 16. 0x00020005
  // is therefore step 2 with reply 5, and the message shows "3" because steps are counted from one
  // in the text.
  const auto negotiation = [](CORBA::ULong minor) { return std::make_unique<CORBA_SOCKS_NEGOTIATION>(minor); };
  // Step 0xFFFF must show as 65536, so the one has to be added in a type wider than 16 bits.
  // Replies 12 and 17 give the same text, and only the assertion count shows that 17 is unknown.
  const Case cases[] = {
      {"negotiation step 3, reply 5", [&] { return negotiation(0x00020005); }, 0x80040815, 47630,
       {u"3", Load(47615).str()}, 0},
      {"reply 16 and 13 are not swapped", [&] { return negotiation(SocksMinorCode(0, 16)); }, 0x80040815, 47630,
       {u"1", Load(47622).str()}, 0},
      {"reply 13", [&] { return negotiation(SocksMinorCode(0, 13)); }, 0x80040815, 47630, {u"1", Load(47623).str()}, 0},
      {"reply 100", [&] { return negotiation(SocksMinorCode(1, 100)); }, 0x80040815, 47630, {u"2", Load(47629).str()}, 0},
      {"reply 12 shares 4's text", [&] { return negotiation(SocksMinorCode(0, 12)); }, 0x80040815, 47630,
       {u"1", Load(47614).str()}, 0},
      {"unknown reply 17", [&] { return negotiation(SocksMinorCode(0, 17)); }, 0x80040815, 47630,
       {u"1", Load(47614).str()}, 1},
      {"server, minor 0", [] { return std::make_unique<CORBA_SOCKS_SERVER>(0); }, 0x80040816, 47631, {u"1"}, 0},
      {"derived from server", [] { return std::make_unique<DerivedSocksServer>(SocksMinorCode(0xFFFF, 0)); },
       0x80040816, 47631, {u"65536"}, 0},
      {"derived from a table type", [] { return std::make_unique<DerivedCommFailure>(); }, 0x80040817, 42154, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<CORBA::SystemException> e = c.make();
    SLogCapture capture;
    GenericClientException out(*e);
    EXPECT_EQ(static_cast<uint32_t>(out.get_ErrorCode()), c.code);
    const GenericClientException::MessageList& messages = out.get_messages();
    // One id element plus one element per parameter. This is an ASSERT because the loop below
    // indexes the list up to that size.
    ASSERT_EQ(messages.size(), c.params.size() + 1);
    EXPECT_EQ(messages[0].msgId().msgId, c.messageId);
    EXPECT_EQ(messages[0].msgId().num_strings, static_cast<int32_t>(c.params.size()));
    for (size_t i = 0; i < c.params.size(); ++i) EXPECT_EQ(messages[i + 1].msgString().str(), c.params[i]);
    EXPECT_EQ(capture.Assertions().size(), c.assertions);
  }
}

TEST(MapCORBASystemException, SocksExceptionsBehaveAsOrbSystemExceptions) {
  const CORBA_SOCKS_NEGOTIATION negotiation(SocksMinorCode(2, 5), CORBA::COMPLETED_MAYBE);
  const CORBA::Exception& asException = negotiation;
  EXPECT_NE(CORBA::SystemException::_downcast(&asException), nullptr);
  EXPECT_EQ(CORBA::UserException::_downcast(&asException), nullptr);
  // _duplicate hands over a heap copy that the caller owns. The cast then shows that the copy kept
  // its full type although it was made through the base class.
  std::unique_ptr<CORBA::Exception> copy(CORBA::Exception::_duplicate(&asException));
  EXPECT_NE(dynamic_cast<CORBA_SOCKS_NEGOTIATION*>(copy.get()), nullptr);
  try {
    negotiation._raise();
    // Reached only if _raise returns, so an exception that is not thrown fails the test.
    FAIL() << "not raised";
  } catch (const CORBA_SOCKS_NEGOTIATION& raised) {
    EXPECT_EQ(raised.minor(), SocksMinorCode(2, 5));
    EXPECT_EQ(raised.completed(), CORBA::COMPLETED_MAYBE);
  }
  EXPECT_STREQ(CORBA_SOCKS_SERVER()._rep_id(), "IDL:ZEP/CORBA/SOCKS_SERVER:1.0");
}

// The three cases agree in code, message and detail, so the trace prefix is what shows which
// mapping ran.
TEST(MapCORBAException, UserAndPlainFormsMapAsUnknownWithLevelZeroRecord) {
  struct Case {
    const char* name;
    std::function<void(GenericClientException&)> map;
    const char16_t* trace;
  };
  const CORBA::ORB::InvalidName user;
  const CORBA::COMM_FAILURE system;
  const Case cases[] = {
      {"user", [&](GenericClientException& out) { MapCORBAUserException(user, "u.cpp", 3, out); },
       u"CORBA User exception: "},
      {"plain", [&](GenericClientException& out) { MapCORBAException(user, "u.cpp", 3, out); }, u"CORBA exception: "},
      // The plain form does not look at the dynamic type.
      {"plain with a system exception", [&](GenericClientException& out) { MapCORBAException(system, "u.cpp", 3, out); },
       u"CORBA exception: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SLogCapture capture;
    GenericClientException out;
    c.map(out);
    EXPECT_EQ(static_cast<uint32_t>(out.get_ErrorCode()), 0x80040817u);
    ASSERT_EQ(out.get_messages().size(), 1u);
    EXPECT_EQ(out.get_messages()[0].msgId().msgId, 42154u);
    EXPECT_EQ(out.get_Detail(), u"u.cpp(3) \nUnknown corba exception");
    ASSERT_EQ(capture.Assertions().size(), 1u);
    EXPECT_EQ(capture.Assertions()[0].expression, u"false");
    EXPECT_EQ(capture.Assertions()[0].message, u"Unknown corba exception");
    const std::vector<SEventRecord> events = capture.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].level, 0);
    EXPECT_EQ(events[0].category, 21);
    EXPECT_EQ(events[0].messageId, 34700u);
    EXPECT_EQ(events[0].params, (SIArray<SWCharString>{Load(42154) + u"\n"}));
    ASSERT_EQ(capture.Traces().size(), 1u);
    EXPECT_EQ(capture.Traces()[0].text.str(), c.trace + out.get_Detail().str());
  }
}

TEST(MapThrowCORBASystem, ThrowsTheMappedExceptionWithThePlaceOfTheCall) {
  SLogCapture capture;
  try {
    // The detail must start with the path of this test, so the recorded place is where ZEP_HERE is
    // written and not a line inside the mapper.
    MapThrowCORBASystem(CORBA::NO_PERMISSION(), ZEP_HERE);
    FAIL() << "not thrown";
  } catch (const GenericClientException& e) {
    EXPECT_EQ(static_cast<uint32_t>(e.get_ErrorCode()), 0x80070005u);
    EXPECT_TRUE(e.get_Detail().startsWith(Wide(__FILE__).view()));
  }
  EXPECT_THROW(MapThrowCORBAUser(CORBA::ORB::InvalidName(), ZEP_HERE), GenericClientException);
  EXPECT_THROW(MapThrowCORBAException(CORBA::BAD_PARAM(), ZEP_HERE), GenericClientException);
}

// The results match widening the signed 16-bit number to 32 bits and then combining it with
// 0x80040000 by a bitwise or. 1 gives 0x80040001, but -1 widens to 0xFFFFFFFF, whose set upper
// bits absorb the base. Negative numbers therefore lose the 0x8004 prefix.
TEST(MapServerErrorCode, SignExtendsTheServerNumber) {
  EXPECT_EQ(Map_Server_ErrorCode(0), 0x80040000u);
  EXPECT_EQ(Map_Server_ErrorCode(1), 0x80040001u);
  EXPECT_EQ(Map_Server_ErrorCode(32767), 0x80047FFFu);
  EXPECT_EQ(Map_Server_ErrorCode(-1), 0xFFFFFFFFu);
  EXPECT_EQ(Map_Server_ErrorCode(-32768), 0xFFFF8000u);
}
