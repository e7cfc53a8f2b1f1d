/*
 * Exercises ServantObMgr against a real omniORB BOA, judging by servant deletions which objects it
 * disposed of. The fixture starts one ORB and BOA for the whole suite, and each test makes ready
 * objects whose servants count into an atomic of that test. Managers are held through
 * reference-counted pointers, and dropping the last one disposes of the objects still listed.
 * Servants keep a reference to their counter, so a counter has to be declared before the manager
 * that may delete them.
 */
#include <dunlib/logcapture.h>
#include <gtest/gtest.h>
#include <zeplibhelper/servantobmgr.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace Zeplibhelper400;
using Dunlib400::CSmartRefCountPtr;
using Dunlib400::SDateTime;
using Dunlib400::SWCharString;
using Dunlib400::TZ_UTC;

namespace {

// A BOA servant of the plain object interface that counts its deletions,
// which the BOA performs when the object is disposed of.
class CountedServant : public virtual omniOrbBoaServant {
 public:
  explicit CountedServant(std::atomic<int>& deletions) : deletions_(deletions) {}
  ~CountedServant() override { ++deletions_; }

  // Answers for the plain object interface alone; null tells the ORB that another interface is not
  // supported.
  void* _ptrToInterface(const char* repoId) override {
    return omni::ptrStrMatch(repoId, CORBA::Object::_PD_repoId) ? this : nullptr;
  }
  const char* _mostDerivedRepoId() override { return "IDL:zep.test/Counted:1.0"; }
  // There are no operations to serve, so each call is declined and the ORB raises the error for
  // the caller.
  CORBA::Boolean _dispatch(omniCallHandle&) override { return false; }

 private:
  std::atomic<int>& deletions_;
};

class ServantObMgrTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The endpoint names no port, so the system picks a free one and parallel test runs do not
    // collide. The null pair ends the list.
    const char* options[][2] = {
        {"endPoint", "giop:tcp:127.0.0.1:"}, {"clientCallTimeOutPeriod", "5000"}, {nullptr, nullptr}};
    int argc = 0;
    orb_ = CORBA::ORB_init(argc, nullptr, "omniORB4", options);
    boa_ = orb_->BOA_init(argc, nullptr, "omniORB4_BOA");
  }
  static void TearDownTestSuite() {
    // The object adapter goes before the ORB it belongs to. Setting the static references to nil
    // keeps them from releasing destroyed objects at program exit.
    boa_->destroy();
    boa_ = CORBA::BOA::_nil();
    orb_->destroy();
    orb_ = CORBA::ORB::_nil();
  }

  // A ready BOA object whose servant counts into `deletions`.
  static CORBA::Object_var MakeObject(std::atomic<int>& deletions) {
    // Allocated with new and never deleted here, because the BOA deletes the servant once its
    // object is disposed of.
    auto* servant = new CountedServant(deletions);
    servant->_obj_is_ready(boa_);
    // The returned _var takes over the reference that _this creates.
    return static_cast<CORBA::Object_ptr>(servant->_this(CORBA::Object::_PD_repoId));
  }

  static CSmartRefCountPtr<ServantObMgr> MakeManager(const char16_t* handle) {
    return CSmartRefCountPtr<ServantObMgr>(new ServantObMgr(orb_, handle));
  }

  static inline CORBA::ORB_var orb_;
  static inline CORBA::BOA_var boa_;
};

TEST_F(ServantObMgrTest, RemoveServiceTakesFirstEntryOfThatReference) {
  std::atomic<int> deletions{0};
  CORBA::Object_var object = MakeObject(deletions);
  CORBA::Object_var stranger = MakeObject(deletions);
  {
    auto mgr = MakeManager(u"client");
    EXPECT_FALSE(mgr->remove_service(stranger));
    // Added twice on purpose: the list keeps duplicates, each removal takes one entry, and the
    // third finds none.
    mgr->add_service(object);
    mgr->add_service(object);
    EXPECT_TRUE(mgr->remove_service(object));
    EXPECT_TRUE(mgr->remove_service(object));
    EXPECT_FALSE(mgr->remove_service(object));
    // Identity, not equivalence: another reference to the same object does
    // not remove it, so the manager's end disposes of it.
    CORBA::String_var ior = orb_->object_to_string(object);
    CORBA::Object_var sameTarget = orb_->string_to_object(ior);
    // Guards the premise of the next check: the ORB must have made a distinct reference, or the
    // removal would succeed.
    ASSERT_NE(sameTarget.in(), object.in());
    mgr->add_service(object);
    EXPECT_FALSE(mgr->remove_service(sameTarget));
  }
  // The two successful removals disposed of nothing; the single deletion comes from the entry left
  // when the manager ended.
  EXPECT_EQ(deletions, 1);
  // Was never listed by a manager, so the test has to dispose of it.
  boa_->dispose(stranger);
  EXPECT_EQ(deletions, 2);
}

TEST_F(ServantObMgrTest, ReleaseDisposesOfEveryObjectOfItsClientOnly) {
  constexpr int kObjects = 8;
  constexpr int kThreads = 4;
  // One counter per client shows whose objects went when a manager ends.
  std::atomic<int> deletionsA{0}, deletionsB{0};
  auto clientA = MakeManager(u"client-a");
  auto clientB = MakeManager(u"client-b");
  EXPECT_EQ(clientA->get_Handle(), u"client-a");
  for (int i = 0; i < kObjects; ++i) {
    clientA->add_service(MakeObject(deletionsA));
    clientB->add_service(MakeObject(deletionsB));
  }

  // Each thread takes its own references to both managers, adds and removes
  // objects of its own, and drops its references; the creator's go last.
  std::vector<std::thread> threads;
  std::atomic<int> transient{0};
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([a = clientA, b = clientB, &transient]() mutable {
      // Both managers hold this object for a while, with other threads changing the same lists.
      CORBA::Object_var mine = MakeObject(transient);
      a->add_service(mine);
      b->add_service(mine);
      EXPECT_TRUE(a->remove_service(mine));
      EXPECT_TRUE(b->remove_service(mine));
      // Removal only takes the object off the lists, so the thread disposes of it. With 4 threads
      // that makes 4 transient deletions.
      CORBA::BOA_var(CORBA::BOA::getBOA())->dispose(mine);
      a.reset();
      b.reset();
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(transient, kThreads);
  // The threads' references are gone, but the creator's still keep both managers and their 8
  // objects each alive.
  EXPECT_EQ(deletionsA, 0);

  clientA.reset();
  EXPECT_EQ(deletionsA, kObjects);
  EXPECT_EQ(deletionsB, 0);
  clientB.reset();
  EXPECT_EQ(deletionsB, kObjects);
}

TEST_F(ServantObMgrTest, LastReleaseFromRacingThreadsDisposesOnce) {
  constexpr int kThreads = 8;
  std::atomic<int> deletions{0};
  std::vector<std::thread> threads;
  {
    auto mgr = MakeManager(u"client");
    mgr->add_service(MakeObject(deletions));
    // Together with the block's own pointer there are nine references, and any of them may be the
    // last. The one object must be deleted exactly once whichever thread that is.
    for (int t = 0; t < kThreads; ++t) threads.emplace_back([held = mgr]() mutable { held.reset(); });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(deletions, 1);
}

TEST_F(ServantObMgrTest, DestroyServicesEmptiesTheList) {
  std::atomic<int> deletions{0};
  auto mgr = MakeManager(u"client");
  CORBA::Object_var object = MakeObject(deletions);
  mgr->add_service(object);
  // Disposes of the objects while the manager itself stays in use.
  mgr->destroy_services();
  EXPECT_EQ(deletions, 1);
  EXPECT_FALSE(mgr->remove_service(object));
}

TEST_F(ServantObMgrTest, TimeStampStartsAtConstructionAndFollowsUpdates) {
  SDateTime before = SDateTime::GetCurrentDateTime();
  auto mgr = MakeManager(u"client");
  SDateTime after = SDateTime::GetCurrentDateTime();
  // Negated comparisons allow equality, since the clock may not advance between the calls.
  EXPECT_FALSE(mgr->get_last_ts() < before);
  EXPECT_FALSE(after < mgr->get_last_ts());

  // The two stamps differ in every field, from year to millisecond.
  const SDateTime stamps[] = {SDateTime(2001, 2, 3, 4, 5, 6, 7, TZ_UTC),
                              SDateTime(2030, 12, 31, 23, 59, 59, 999, TZ_UTC)};
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop) {
      SDateTime seen = mgr->get_last_ts();
      // The last alternative admits the construction time, which the reader can see before the
      // first update.
      EXPECT_TRUE(seen == stamps[0] || seen == stamps[1] || !(seen < before));
    }
  });
  // Alternates the stamps; the last index, 1999, is odd, so the second stamp must remain.
  for (int i = 0; i < 2000; ++i) mgr->update_ts(stamps[i % 2]);
  stop = true;
  reader.join();
  EXPECT_EQ(mgr->get_last_ts(), stamps[1]);
}

TEST_F(ServantObMgrTest, TracesObjectsAndReportsNilOnes) {
  std::atomic<int> deletions{0};
  Dunlib400::SLogCapture capture;
  // The temporary ends with this statement, and with an empty list its destruction leaves a single
  // trace.
  MakeManager(u"empty");
  auto traces = capture.Traces();
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_TRUE(traces[0].text.startsWith(u"*** Destroying ServantObMgr(empty)"));

  capture.Clear();
  {
    auto mgr = MakeManager(u"client");
    // A nil reference is reported but still listed, so a second assertion follows when the manager
    // ends and reaches it.
    mgr->add_service(CORBA::Object::_nil());
    mgr->add_service(MakeObject(deletions));
  }
  auto assertions = capture.Assertions();
  ASSERT_EQ(assertions.size(), 2u);
  EXPECT_EQ(assertions[0].expression, u"service");
  EXPECT_EQ(assertions[1].expression, u"!CORBA_is_nil( tmpObj )");
  traces = capture.Traces();
  // All four stem from the real object and the manager's end; the nil entry adds assertions but no
  // traces.
  ASSERT_EQ(traces.size(), 4u) << "added, before and after disposal, destroyed";
  EXPECT_TRUE(traces[0].text.startsWith(u"ServantObMgr::add_service(client): service(0x"));
  EXPECT_NE(traces[0].text.find(u"of (IDL:zep.test/Counted:1.0) added to the list."), SWCharString::npos);
  EXPECT_NE(traces[2].text.find(u".. should be 1..."), SWCharString::npos);
  EXPECT_EQ(deletions, 1);
}

}  // namespace
