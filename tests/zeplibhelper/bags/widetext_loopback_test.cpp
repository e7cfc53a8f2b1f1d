// Texts beyond the Basic Multilingual Plane cross IIOP to a second process
// and back exactly: the query text, a bag's property name and string value,
// and a zep_abuse parameter (widetext_peer.cpp checks what it receives).
#include <dunlib/logcapture.h>
#include <dunlib/szepstring.h>
#include <gtest/gtest.h>
#include <zepinames.h>
#include <zeplibhelper/exceptionmapping.h>
#include <zeplibhelper/genericclientexception.h>
#include <zeplibhelper/wireob.h>

#include "support/orbfixture.h"
#include "widetextloopback.h"

using namespace Dunlib400;
using namespace Zeplibhelper400;

namespace {

// One peer process serves the whole suite. Its reference is narrowed once and shared by the tests,
// which need no state from one another.
class WideTextLoopbackTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    peer_ = new ZepTest::Peer(ZepTest::StartPeer("zeplibhelper_widetext_peer", 1));
    // If the peer did not start properly, store_ stays nil and SetUp then fails each test with the
    // peer's own error text.
    if (peer_->iors.size() == 1) {
      CORBA::Object_var object = ZepTest::TestOrb()->string_to_object(peer_->iors[0].c_str());
      store_ = ZEP::ZEPi::InfoStore::_narrow(object);
    }
  }
  static void TearDownTestSuite() {
    // The reference is dropped before the peer is told to finish.
    store_ = ZEP::ZEPi::InfoStore::_nil();
    if (peer_->process) {
      EXPECT_EQ(peer_->process->Finish(ZepTest::kPeerTimeout), 0);
    }
    delete peer_;
    peer_ = nullptr;
  }

  void SetUp() override {
    ASSERT_EQ(peer_->error, "");
    ASSERT_FALSE(CORBA::is_nil(store_));
  }

  // The one bag of a reply, read back through the library.
  static SWCharString ValueIn(const ZEP::ZEPi::InfoWireObjects& objects) {
    // The length is checked a second time because a failed EXPECT goes on, and reading objects[0]
    // of an empty sequence must be avoided.
    EXPECT_EQ(objects.length(), 1u);
    if (objects.length() != 1) return SWCharString();
    const CSmartRefCountPtr<CWireObject> bag(new CWireObject(objects[0].propBag, TypeHolder::URL_VERSION_3));
    SWCharString value;
    EXPECT_EQ(bag->GetPropString(ZepTest::kWidePropertyName, value), 1);
    // The name is also read straight from the wire form, so a fault in it cannot be hidden by the
    // library making the same mistake in both directions.
    EXPECT_EQ(SZEPString::FromWire(objects[0].propBag[0].name.in()), SWCharString(ZepTest::kWidePropertyName));
    return value;
  }

  // The parameter travels in the second message, so exactly two are expected; with another count
  // the empty text makes the caller's comparison fail.
  static SWCharString Parameter(const ZEP_zep_abuse& a) {
    EXPECT_EQ(a.messages.length(), 2u);
    return a.messages.length() == 2 ? SZEPString::FromWire(a.messages[1].msgString()) : SWCharString();
  }

  static inline ZepTest::Peer* peer_ = nullptr;
  static inline ZEP::ZEPi::InfoStore_var store_;
};

TEST_F(WideTextLoopbackTest, QueryTextArrivesAndComesBackInABag) {
  ZEP::ZEPi::InfoWireObjects_var objects;
  try {
    // The temporary SZEPString lives until the call returns, so the pointer from wchar() stays
    // valid throughout.
    store_->query(ZepTest::kAnswerBag, SZEPString(SWCharString(ZepTest::kWideQuery)).wchar(), objects.out());
  } catch (const ZEP_zep_abuse& a) {
    // The peer compares the text with its own copy and answers a difference with a zep_abuse,
    // which separates damage on the way there from damage on the way back.
    FAIL() << "the peer received another text (code " << a.errCode << ")";
  }
  EXPECT_EQ(ValueIn(objects.in()), SWCharString(ZepTest::kWideQuery));
}

TEST_F(WideTextLoopbackTest, BagSentToThePeerComesBackWhole) {
  const CSmartRefCountPtr<CWireObject> bag(new CWireObject(TypeHolder::URL_VERSION_3));
  // Both the property's name and its value are wide texts, and ValueIn checks both in the reply.
  bag->SetPropString(ZepTest::kWidePropertyName, ZepTest::kWideValue, 0);
  ZEP::ZEPi::InfoWireObjects objects;
  objects.length(1);
  objects[0].name = L"";
  bag->Get(objects[0].propBag, CWireObject::ePropNone, false);
  ZEP::ZEPi::InfoWireObjects_var committed;
  try {
    store_->commit(0, objects, committed.out());
  } catch (const ZEP_zep_abuse& a) {
    FAIL() << "the peer read another value (code " << a.errCode << ")";
  }
  EXPECT_EQ(ValueIn(committed.in()), SWCharString(ZepTest::kWideValue));
}

TEST_F(WideTextLoopbackTest, AbuseParameterArrivesAndMapsWhole) {
  ZEP::ZEPi::InfoWireObjects_var objects;
  ZEP_zep_abuse received;
  try {
    store_->query(ZepTest::kRaiseAbuse, SZEPString(SWCharString(ZepTest::kWideQuery)).wchar(), objects.out());
    // Reached only when the call returns normally; without it a missing exception would show up
    // later as a wrong code.
    FAIL() << "no zep_abuse";
  } catch (const ZEP_zep_abuse& a) {
    // The exception is copied so that it can be checked and mapped after the handler has ended.
    received = a;
  }
  EXPECT_EQ(received.errCode, 5);
  EXPECT_EQ(Parameter(received), SWCharString(ZepTest::kWideQuery));
  const std::u16string details = SZEPString::FromWire(received.details.in()).str();
  EXPECT_NE(details.find(ZepTest::kWideQuery), std::u16string::npos);
  // Source files are named from the repository root: nothing of the build machine's folders.
  EXPECT_EQ(details.find(u"ZEP_Abuse exception 5 at tests/zeplibhelper/bags/widetext_peer.cpp 1 {"), 0u);

  SLogCapture capture;
  GenericClientException e;
  // The text must survive into both the reason and the detail, and ZEP_HERE puts this file's path
  // into the detail next to the server's part.
  MapServerException(received, ZEP_HERE, e);
  EXPECT_NE(e.get_Reason().str().find(ZepTest::kWideQuery), std::u16string::npos);
  const std::u16string detail = e.get_Detail().str();
  EXPECT_NE(detail.find(ZepTest::kWideQuery), std::u16string::npos);
  EXPECT_NE(detail.find(u"Server exception caught at tests/zeplibhelper/bags/widetext_loopback_test.cpp("),
            std::u16string::npos);
}

}  // namespace
