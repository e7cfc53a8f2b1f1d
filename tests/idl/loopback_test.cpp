// Client stubs of ZEP::ZEPi against a peer process over loopback IIOP
// (idl_peer.cpp): forwards, user exceptions, narrowing and Anys received from
// the wire.

#include <gtest/gtest.h>

#include <string>

#include <zepinames.h>

#include "support/orbfixture.h"

namespace {

// The tests share one peer process, started once for the suite, and reach its objects through
// stringified references. The enumerators index the IOR lines in the order the peer prints them,
// and the last gives the number of lines expected. Object and Store turn an index into a
// reference, and Stats reads the peer's counters through the plain store. Because those counters
// run on from test to test, the tests check differences rather than totals.
enum PeerObject { kStore, kForwarder, kRaw, kUnknownTyped, kPeerObjects };

class LoopbackTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { peer_ = new ZepTest::Peer(ZepTest::StartPeer("idl_peer", kPeerObjects)); }

  static void TearDownTestSuite() {
    // The process is tested first because it may be absent after a failed start. An exit code of 0
    // shows that the peer left main normally.
    if (peer_->process) {
      EXPECT_EQ(0, peer_->process->Finish(ZepTest::kPeerTimeout));
    }
    delete peer_;
  }

  // A fatal failure here keeps the test body from running, so the helpers do not index IORs that
  // were never read.
  void SetUp() override { ASSERT_EQ("", peer_->error); }

  static CORBA::Object_ptr Object(PeerObject which) {
    return ZepTest::TestOrb()->string_to_object(peer_->iors[which].c_str());
  }

  // Narrowing returns a reference of its own, so releasing the untyped one on return is harmless.
  static ZEP_ZEPi_InfoStoreEx4_ptr Store(PeerObject which) {
    CORBA::Object_var object = Object(which);
    return ZEP_ZEPi_InfoStoreEx4::_narrow(object);
  }

  // The peer's call counts: requests the forwarder saw, _is_a requests.
  static std::pair<CORBA::ULong, CORBA::ULong> Stats() {
    // Narrowing the store's typed reference is local and the query bypasses the forwarder, so
    // taking a reading changes neither count.
    ZEP_ZEPi_InfoStoreEx4_var store = Store(kStore);
    ZEP_ZEPi_InfoWireObjects_var stats;
    store->query(0, L"stats", stats);
    return {stats[0].uid, stats[1].uid};
  }

  // Returns a copy of the exception, which outlives the catch block. If nothing is thrown, the
  // test is marked failed and gets a default exception to continue with.
  static ZEP_zep_abuse QueryAbuse(const CORBA::WChar* command) {
    ZEP_ZEPi_InfoStoreEx4_var store = Store(kStore);
    ZEP_ZEPi_InfoWireObjects_var objects;
    try {
      store->query(0, command, objects);
    } catch (const ZEP_zep_abuse& abuse) {
      return abuse;
    }
    ADD_FAILURE() << "no zep_abuse";
    return ZEP_zep_abuse();
  }

  static inline ZepTest::Peer* peer_ = nullptr;
};

TEST_F(LoopbackTest, LocationForwardEndsAsOneCallOnTheTarget) {
  CORBA::ULong forwardsBefore = Stats().first;
  // Narrowing adds nothing to the forward count, since the reference already carries the
  // InfoStoreEx4 type id.
  ZEP_ZEPi_InfoStoreEx4_var store = Store(kForwarder);
  for (CORBA::Long call = 1; call <= 2; ++call) {
    SCOPED_TRACE(call);
    ZEP_ZEPi_InfoWireObjects_var objects;
    // The peer returns flags + 1, so the two calls give 2 and 3.
    EXPECT_EQ(call + 1, store->query(call, L"hello", objects));
    ASSERT_EQ(1u, objects->length());
    EXPECT_EQ(std::wstring(L"store:hello"), std::wstring(objects[0].name));
  }
  // The reference points at the target after the first forward.
  EXPECT_EQ(forwardsBefore + 1, Stats().first);
}

TEST_F(LoopbackTest, UndeclaredUserExceptionsArriveAsUnknown) {
  ZEP_ZEPi_InfoStoreEx4_var raw = Store(kRaw);
  // free has no raises clause; the peer raises zep_abuse there.
  EXPECT_THROW(raw->free(), CORBA_UNKNOWN);
  // unregister_query raises zep_abuse; the peer raises an exception of another id.
  EXPECT_THROW(raw->unregister_query(1), CORBA_UNKNOWN);
}

TEST_F(LoopbackTest, ZepAbuseArrivesWhole) {
  ZEP_zep_abuse abuse = QueryAbuse(L"abuse");
  EXPECT_EQ(42, abuse.errCode);
  EXPECT_EQ(std::wstring(L"next-server"), std::wstring(abuse.details));
  ASSERT_EQ(3u, abuse.messages.length());
  EXPECT_EQ(mt_id, abuse.messages[0]._d());
  EXPECT_EQ(7, abuse.messages[0].msgId().msgId);
  EXPECT_EQ(2, abuse.messages[0].msgId().num_strings);
  // A message kind this side does not know is kept, and the next one is intact.
  EXPECT_EQ(2u, static_cast<CORBA::ULong>(abuse.messages[1]._d()));
  EXPECT_EQ(mt_string, abuse.messages[2]._d());
  EXPECT_EQ(std::wstring(L"param"), std::wstring(abuse.messages[2].msgString()));

  const ZEP_ZEPi_InfoStore::BatchError* first = nullptr;
  // Extraction yields a pointer into storage the Any owns. It must not be deleted and is valid
  // only while abuse lives; a second extraction gives the same pointer.
  ASSERT_TRUE(abuse.supplErrInfo >>= first);
  const ZEP_ZEPi_InfoStore::BatchError* second = nullptr;
  ASSERT_TRUE(abuse.supplErrInfo >>= second);
  EXPECT_EQ(first, second);
  ASSERT_EQ(2u, first->failedItems.length());
  EXPECT_EQ(5, first->failedItems[1]);
  ASSERT_EQ(2u, first->failureCodes.length());
  EXPECT_EQ(-2, first->failureCodes[1]);
  ASSERT_EQ(1u, first->untriedItems.length());
  EXPECT_EQ(9, first->untriedItems[0]);
}

TEST_F(LoopbackTest, ZepAbuseWithoutSupplementArrivesWithEmptyAny) {
  ZEP_zep_abuse abuse = QueryAbuse(L"abuse-plain");
  CORBA::TypeCode_var type = abuse.supplErrInfo.type();
  EXPECT_EQ(CORBA::tk_null, type->kind());
  const ZEP_ZEPi_InfoStore::BatchError* error = nullptr;
  // A tk_null Any matches no type, so extraction reports false.
  EXPECT_FALSE(abuse.supplErrInfo >>= error);
}

TEST_F(LoopbackTest, NarrowIsLocalForKnownTypesAndAsksOtherwise) {
  struct Case {
    const char* what;
    PeerObject object;
    bool toStore;  // else to an unrelated interface
    // Number of _is_a requests the narrowing should cost.
    CORBA::ULong remoteIsA;
    bool found;
  };
  const Case cases[] = {
      {"typed reference to a base", kStore, true, 0, true},
      {"typed reference to an unrelated interface", kStore, false, 1, false},
      {"unknown type to InfoStore", kUnknownTyped, true, 1, true},
      {"unknown type to ZEPEvent", kUnknownTyped, false, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CORBA::Object_var object = Object(c.object);
    // Read right before narrowing, so the difference covers that step alone.
    CORBA::ULong before = Stats().second;
    // The casts give both branches one type. Narrowing the typed store to ZEPEvent finds no such
    // base locally and has to ask the peer, which gives one request and a nil result.
    CORBA::Object_var narrowed = c.toStore ? CORBA::Object_ptr(ZEP_ZEPi_InfoStore::_narrow(object))
                                           : CORBA::Object_ptr(ZEP_ZEPEvent::_narrow(object));
    EXPECT_EQ(c.found, !CORBA::is_nil(narrowed));
    EXPECT_EQ(before + c.remoteIsA, Stats().second);
  }
}

TEST_F(LoopbackTest, NilIteratorAndEmptyBagTextsRoundTrip) {
  ZEP_ZEPi_InfoStoreEx4_var store = Store(kStore);
  ZEP_ZEPi_InfoWireObjects3_var objects;
  ZEP_ZEPi_InfoObjectWireIteratorEx3_var iterator;
  // The peer echoes flags as uid and options as parentId, so distinct values would expose swapped
  // arguments.
  EXPECT_EQ(1, store->queryEx3(5, 6, L"q", objects, iterator));
  EXPECT_TRUE(CORBA::is_nil(iterator));
  ASSERT_EQ(1u, objects->length());
  EXPECT_EQ(5u, objects[0].uid);
  EXPECT_EQ(6u, objects[0].parentId);
  EXPECT_STREQ("", objects[0].propBag);
  EXPECT_STREQ("", objects[0].scheduleInfo);
  EXPECT_STREQ("", objects[0].processingInfo);
}

}  // namespace
