// zep_abuse raised by abuse in a second process arrives over IIOP with every
// member and maps to the GenericClientException the client expects.
#include <dunlib/logcapture.h>
#include <dunlib/resmanager.h>
#include <dunlib/szepstring.h>
#include <gtest/gtest.h>
#include <zepinames.h>
#include <zeplibhelper/abuse.h>
#include <zeplibhelper/exceptionmapping.h>

#include "support/orbfixture.h"

using namespace Dunlib400;
using namespace Zeplibhelper400;

namespace {

// Shares one peer process and one listener reference among the tests of the suite, which is why
// both are static. A test calls Push with the number of a scenario, checks the exception as it
// came off the wire, then passes it to MapServerException and checks the client's view.
class AbuseLoopbackTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    peer_ = new ZepTest::Peer(ZepTest::StartPeer("zeplibhelper_abuse_peer", 1));
    // Without exactly one IOR the listener stays nil, and Push then reports a failure instead of
    // calling through it.
    if (peer_->iors.size() == 1) {
      CORBA::Object_var object = ZepTest::TestOrb()->string_to_object(peer_->iors[0].c_str());
      listener_ = ZEP::ZEPi::InfoCollectionListener::_narrow(object);
    }
  }
  static void TearDownTestSuite() {
    // Drops the reference before waiting for the peer to end; the static _var would otherwise keep
    // it until the program exits.
    listener_ = ZEP::ZEPi::InfoCollectionListener::_nil();
    if (peer_->process) {
      EXPECT_EQ(peer_->process->Finish(ZepTest::kPeerTimeout), 0);
    }
    delete peer_;
    peer_ = nullptr;
  }

  // The abuse raised by push(queryId); fails the test when none arrives.
  static ZEP_zep_abuse Push(CORBA::Long queryId) {
    // EXPECT with a separate return, since the ASSERT macros need a function that returns void.
    EXPECT_FALSE(CORBA::is_nil(listener_));
    if (CORBA::is_nil(listener_)) return ZEP_zep_abuse();
    try {
      // For a number it does not know the peer raises BAD_PARAM, which is not caught here and so
      // fails the test as an unexpected exception.
      listener_->push(queryId, ZEP::ZEPi::InfoWireObjects());
    } catch (const ZEP_zep_abuse& a) {
      return a;
    }
    ADD_FAILURE() << "no zep_abuse for " << queryId;
    return ZEP_zep_abuse();
  }

  static inline ZepTest::Peer* peer_ = nullptr;
  static inline ZEP::ZEPi::InfoCollectionListener_var listener_;
};

SWCharString Wide(const CORBA::WChar* text) { return SZEPString::FromWire(text); }

}  // namespace

TEST_F(AbuseLoopbackTest, BatchErrorArrivesAndRewritesTheBatchMessage) {
  const ZEP_zep_abuse a = Push(1);
  EXPECT_EQ(a.errCode, 17);
  ASSERT_EQ(a.messages.length(), 1u);
  EXPECT_EQ(a.messages[0].msgId().msgId, 48162);
  EXPECT_EQ(a.messages[0].msgId().num_strings, 0);
  EXPECT_EQ(Wide(a.details.in()), u"ZEP_Abuse exception 17 at store.cpp 48162 {}\n");
  // Extraction by pointer leaves the record owned by the Any, so batch is valid as long as a
  // lives.
  const ZEP::ZEPi::InfoStore::BatchError* batch = nullptr;
  ASSERT_TRUE(a.supplErrInfo >>= batch);
  ASSERT_EQ(batch->failedItems.length(), 2u);
  EXPECT_EQ(batch->failedItems[1], 5);
  ASSERT_EQ(batch->failureCodes.length(), 2u);
  EXPECT_EQ(batch->failureCodes[0], 0x1E02);
  ASSERT_EQ(batch->untriedItems.length(), 1u);
  EXPECT_EQ(batch->untriedItems[0], 9);

  SLogCapture capture;
  GenericClientException e;
  MapServerException(a, "client.cpp", 7, e);
  // The code comes from the first failure, not from errCode 17: 0x1E02 combined with 0x80040000
  // gives 0x80041E02, where 17 would have given 0x80040011.
  EXPECT_EQ(static_cast<uint32_t>(e.get_ErrorCode()), 0x80041E02u);
  const GenericClientException::MessageList& messages = e.get_messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].msgId().msgId, 48162u);
  // The count was 0 on the wire; it is now 1 because the mapping appends one text that lists the
  // failures.
  EXPECT_EQ(messages[0].msgId().num_strings, 1);
  // 0x80041E02 names text 48162; -2 becomes 0xFFFFFFFE, whose computed id has no text.
  const SWCharString full = u"\n" + SResManager::LoadStringW(48162, 1033).str() + u"\n" +
                            SResManager::LoadStringW(0xFFFFFFFEu - 0x80041E00u + 48160u, 1033).str();
  // An id is the code minus 0x80041E00 plus 48160: 0x80041E02 gives 48162, and 0xFFFFFFFE gives
  // 0x7FFC9E1E.
  EXPECT_EQ(messages[1].msgString(), full);
  const SupplErrorInfo::ErrInfoBatch record = e.get_SupplErrInfo().get_BatchError();
  EXPECT_EQ(record.m_failedItems, (SIArray<PLong>{3, 5}));
  // Failure codes are mapped like error codes, while the item lists pass unchanged. For -2 the
  // sign extension has already set the bits of 0x80040000, so the value stays 0xFFFFFFFE.
  EXPECT_EQ(record.m_failureCodes, (SIArray<PLong>{static_cast<int32_t>(0x80041E02), static_cast<int32_t>(0xFFFFFFFE)}));
  EXPECT_EQ(record.m_untriedItems, (SIArray<PLong>{9}));
  EXPECT_EQ(e.get_Detail(), u"ZEP_Abuse exception 17 at store.cpp 48162 {}\n\nServer exception caught at client.cpp(7) ");
  EXPECT_TRUE(capture.Assertions().empty());
}

TEST_F(AbuseLoopbackTest, MessageParametersAndDetailsArriveWhole) {
  const ZEP_zep_abuse a = Push(2);
  EXPECT_EQ(a.errCode, 5);
  // One id element followed by its three parameters; the additional text travels in details alone.
  ASSERT_EQ(a.messages.length(), 4u);
  EXPECT_EQ(a.messages[0].msgId().msgId, 1);
  EXPECT_EQ(a.messages[0].msgId().num_strings, 3);
  EXPECT_EQ(Wide(a.messages[2].msgString()), u"b\u00e9ta");
  const std::u16string details = u"ZEP_Abuse exception 5 at store.cpp 1 {alpha, b\u00e9ta, gamma}\n\t...retry on node-2\n";
  EXPECT_EQ(Wide(a.details.in()).str(), details);
  CORBA::Long number = 0;
  ASSERT_TRUE(a.supplErrInfo >>= number);
  EXPECT_EQ(number, 77);

  SLogCapture capture;
  GenericClientException e;
  MapServerException(a, "client.cpp", 9, e);
  EXPECT_EQ(static_cast<uint32_t>(e.get_ErrorCode()), 0x80040005u);
  EXPECT_EQ(e.get_messages().size(), 4u);
  // The text of message 1 uses two of the three parameters, so gamma is missing here though it
  // arrived. get_Reason ends the text with a newline, getZEPExceptionMsg below does not.
  EXPECT_EQ(e.get_Reason(), u"Test message with alpha and b\u00e9ta.\n");
  EXPECT_EQ(e.get_Detail().str(), details + u"\nServer exception caught at client.cpp(9) ");
  // A long in the Any is no BatchError, so its value is not carried over, but the record still
  // differs from that of an empty Any.
  EXPECT_EQ(e.get_SupplErrInfo().get_Discriminant(), SupplErrorInfo::Undefined);
  EXPECT_EQ(getZEPExceptionMsg(a), u"Test message with alpha and b\u00e9ta.");
}

TEST_F(AbuseLoopbackTest, UnknownMessageTypeIsLeftOutWithAnAssertion) {
  const ZEP_zep_abuse a = Push(3);
  ASSERT_EQ(a.messages.length(), 3u);
  // The unknown discriminator survives the transfer. It has to be compared as a number because 2
  // is no enumerator of the message type.
  EXPECT_EQ(static_cast<CORBA::ULong>(a.messages[2]._d()), 2u);
  SLogCapture capture;
  GenericClientException e;
  MapServerException(a, "client.cpp", 9, e);
  // The id and its parameter "x" remain; the third element is dropped with the one assertion
  // checked below.
  EXPECT_EQ(e.get_messages().size(), 2u);
  ASSERT_EQ(capture.Assertions().size(), 1u);
  EXPECT_EQ(capture.Assertions()[0].expression, u"0");
}
