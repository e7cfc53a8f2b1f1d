// The YORVFactory and YORVFactoryEx skeletons over loopback IIOP: each
// operation reaches its own upcall, connection_failure arrives whole, and
// what the skeleton does not know goes to the ORB.

#include <functional>
#include <string>
#include <vector>

#include <implservnames.h>
#include <pingernames.h>

#include "idl/factorypeer.h"

namespace {

using ZepTest::PeerObject;

class ImplServYORVFactorySkelTest : public ZepTest::FactoryPeerTest {
 protected:
  // The reference has the base interface type. Tests that need the Ex operations call Reference
  // with the Ex type themselves.
  static ImplServ_YORVFactory_var Factory(PeerObject which) {
    return Reference<ImplServ_YORVFactory>(which);
  }
};

// A returned wide string belongs to the caller. The _var frees it once the copy is made, and text
// must not be null because the copy is built straight from the pointer.
std::wstring Take(CORBA::WChar* text) {
  CORBA::WString_var owned = text;
  return std::wstring(owned.in());
}

ZEP_SeqNames Names(const std::vector<const wchar_t*>& texts) {
  ZEP_SeqNames names;
  // The length comes first because assigning past the end of a CORBA sequence is not allowed. The
  // elements are const pointers, so each assignment copies the text and the caller keeps its own.
  names.length(static_cast<CORBA::ULong>(texts.size()));
  for (CORBA::ULong i = 0; i < names.length(); ++i) names[i] = texts[i];
  return names;
}

// The nil test must come first, since the question in _is_a() needs a real object. It asks for the
// PingerEx id, so an object that answers just to Pinger counts as false.
bool IsPinger(CORBA::Object_ptr object) {
  return !CORBA::is_nil(object) && object->_is_a(PingerEx::_PD_repoId);
}

// The peer gives back the operation's own name or a value chosen for it, so a call sent to the
// wrong upcall shows up as a wrong answer.
TEST_F(ImplServYORVFactorySkelTest, EachOperationReachesItsOwnUpcall) {
  ImplServ_YORVFactory_var factory = Factory(PeerObject::kFactory);
  ASSERT_FALSE(CORBA::is_nil(factory));

  EXPECT_EQ(L"versionInfo", Take(factory->versionInfo()));
  EXPECT_EQ(L"getVersion", Take(factory->getVersion()));
  EXPECT_EQ(L"startTime", Take(factory->startTime()));
  // 4.5 and 3.25 are exact in binary floating point, so the trip over the wire adds no rounding.
  EXPECT_FLOAT_EQ(4.5f, factory->getZEPSchema());
  EXPECT_TRUE(factory->isServerReady());
  EXPECT_FALSE(factory->isServerShutdownPending());
  EXPECT_TRUE(factory->isShareable());
  EXPECT_FALSE(factory->isTerminateOnIdle());
  EXPECT_EQ(120, factory->maxConnects());
  EXPECT_EQ(7, factory->currentConnects());
  EXPECT_FLOAT_EQ(3.25f, factory->getServiceSchema(L"abc"));

  ZEP_SeqNames_var services = factory->getServices();
  ASSERT_EQ(2u, services->length());
  EXPECT_EQ(std::wstring(L"InfoStore"), services[0].in());
  EXPECT_EQ(std::wstring(L"Pinger"), services[1].in());

  CORBA::Object_var pinger = factory->newService(L"Pinger", L"user-uri");
  EXPECT_TRUE(IsPinger(pinger));
  // A name the factory does not know gives a nil reference, not an exception.
  CORBA::Object_var none = factory->newService(L"Other", L"");
  EXPECT_TRUE(CORBA::is_nil(none));
  CORBA::Object_var browser = factory->newBrowser(L"Browser", L"");
  EXPECT_TRUE(browser->_is_a(ImplServ_YORVFactory::_PD_repoId));

  // Results keep the position of their names. The unknown "Other" leaves a nil in the middle, so
  // three names still give three entries.
  ImplServ_YORVFactory::SeqObjects_var objects =
      factory->newServices(Names({L"Pinger", L"Other", L"Pinger"}), Names({L"a", L"b", L"c"}));
  ASSERT_EQ(3u, objects->length());
  EXPECT_TRUE(IsPinger(objects[0]));
  EXPECT_TRUE(CORBA::is_nil(objects[1]));
  EXPECT_TRUE(IsPinger(objects[2]));

  // This call returns nothing, so the proof that it arrived, with its argument 3, is the line the
  // peer reports. value_or turns a missing report into a readable mismatch.
  factory->killServer(3);
  EXPECT_EQ("killServer 3", NextReport().value_or("(nothing)"));
}

TEST_F(ImplServYORVFactorySkelTest, ConnectionFailureArrivesWithEveryMember) {
  ImplServ_YORVFactory_var factory = Factory(PeerObject::kFailing);
  ASSERT_FALSE(CORBA::is_nil(factory));
  // The lambdas below capture this borrowed pointer by reference, so factory must stay alive until
  // the loop has ended.
  ImplServ_YORVFactory_ptr f = factory.in();
  const ZEP_SeqNames names = Names({L"Pinger"});
  struct Case {
    // The number the peer is expected to put in errNum. No case uses 9, and killServer, whose
    // failure arrives differently, has a test of its own.
    CORBA::Short position;
    const wchar_t* operation;
    std::function<void()> call;
  };
  // Returned objects, strings and sequences are put in owners even though a throw is expected, so
  // an operation that wrongly succeeds does not leak its result.
  const std::vector<Case> cases = {
      {1, L"newService", [&] { CORBA::Object_var o = f->newService(L"Pinger", L""); }},
      {2, L"versionInfo", [&] { Take(f->versionInfo()); }},
      {3, L"getVersion", [&] { Take(f->getVersion()); }},
      {4, L"startTime", [&] { Take(f->startTime()); }},
      {5, L"getZEPSchema", [&] { f->getZEPSchema(); }},
      {6, L"isServerReady", [&] { f->isServerReady(); }},
      {7, L"isServerShutdownPending", [&] { f->isServerShutdownPending(); }},
      {8, L"newBrowser", [&] { CORBA::Object_var o = f->newBrowser(L"", L""); }},
      {10, L"isShareable", [&] { f->isShareable(); }},
      {11, L"isTerminateOnIdle", [&] { f->isTerminateOnIdle(); }},
      {12, L"maxConnects", [&] { f->maxConnects(); }},
      {13, L"currentConnects", [&] { f->currentConnects(); }},
      {14, L"getServices", [&] { ZEP_SeqNames_var s = f->getServices(); }},
      {15, L"getServiceSchema", [&] { f->getServiceSchema(L"Pinger"); }},
      {16, L"newServices", [&] { ImplServ_YORVFactory::SeqObjects_var s = f->newServices(names, names); }},
  };
  for (const Case& c : cases) {
    // This narrows by converting one character at a time, which suits the plain ASCII operation
    // names.
    SCOPED_TRACE(std::string(c.operation, c.operation + std::wcslen(c.operation)));
    try {
      c.call();
      // Reached when the call returned normally. It is not fatal, so the remaining operations are
      // still tried; an exception of another type leaves the loop and fails the test.
      ADD_FAILURE() << "no exception";
    } catch (const ImplServ_YORVFactory::connection_failure& failure) {
      EXPECT_EQ(c.position, failure.errNum);
      // A severity outside the enumerators is delivered as sent.
      EXPECT_EQ(7u, static_cast<CORBA::ULong>(failure.severity));
      EXPECT_EQ(std::wstring(c.operation), failure.reason.in());
    }
  }
}

TEST_F(ImplServYORVFactorySkelTest, KillServerFailureArrivesAsUnknown) {
  ImplServ_YORVFactory_var factory = Factory(PeerObject::kFailing);
  ASSERT_FALSE(CORBA::is_nil(factory));
  // CORBA turns a user exception that an operation does not declare into UNKNOWN. That the caller
  // hears of it at all shows killServer waits for a reply, which a oneway call would not.
  EXPECT_THROW(factory->killServer(1), CORBA::UNKNOWN);
}

TEST_F(ImplServYORVFactorySkelTest, OperationOutsideTheTableGoesToTheOrb) {
  // A plain factory does not know the Ex operations.
  ImplServ_YORVFactoryEx_var notEx = Reference<ImplServ_YORVFactoryEx>(PeerObject::kFactory);
  ASSERT_FALSE(CORBA::is_nil(notEx));
  CORBA::String_var reply;
  EXPECT_THROW(CORBA::Object_var o = notEx->newServiceEx(L"Pinger", L"", "", reply.out()),
               CORBA::BAD_OPERATION);
  // The factory still answers afterwards.
  EXPECT_EQ(L"getVersion", Take(notEx->getVersion()));
}

TEST_F(ImplServYORVFactorySkelTest, ExFactoryAnswersItsOwnAndInheritedOperations) {
  ImplServ_YORVFactoryEx_var ex = Reference<ImplServ_YORVFactoryEx>(PeerObject::kEx);
  ASSERT_FALSE(CORBA::is_nil(ex));

  CORBA::String_var reply;
  // The reply echoes name, address and request joined by bars, which shows that no argument was
  // swapped or lost. out() lets the call fill the _var, which then owns the string.
  CORBA::Object_var pinger = ex->newServiceEx(L"Pinger", L"uri", "3:request-bag", reply.out());
  EXPECT_TRUE(IsPinger(pinger));
  EXPECT_STREQ("Pinger|uri|3:request-bag", reply.in());

  ZEP_SeqAnsiStrings_var replies;
  // Objects and replies are matched by index. "Other" has no object, yet its reply is still at
  // position 0.
  ImplServ_YORVFactory::SeqObjects_var objects = ex->newServicesEx(
      Names({L"Other", L"Pinger"}), Names({L"u1", L"u2"}), Names({L"x1", L"x2"}), replies.out());
  ASSERT_EQ(2u, objects->length());
  EXPECT_TRUE(CORBA::is_nil(objects[0]));
  EXPECT_TRUE(IsPinger(objects[1]));
  ASSERT_EQ(2u, replies->length());
  EXPECT_STREQ("Other|u1|x1", replies[0]);
  EXPECT_STREQ("Pinger|u2|x2", replies[1]);

  EXPECT_EQ(L"versionInfo", Take(ex->versionInfo()));
}

TEST_F(ImplServYORVFactorySkelTest, NarrowsToExOnlyAnExFactory) {
  CORBA::Object_var plain = Reference<CORBA::Object>(PeerObject::kFactory);
  CORBA::Object_var ex = Reference<CORBA::Object>(PeerObject::kEx);
  // A narrow to an interface the object lacks gives nil and does not throw. The result is a
  // separate reference with its own _var, and plain keeps the one it had.
  ImplServ_YORVFactoryEx_var plainAsEx = ImplServ_YORVFactoryEx::_narrow(plain);
  EXPECT_TRUE(CORBA::is_nil(plainAsEx));
  ImplServ_YORVFactoryEx_var exAsEx = ImplServ_YORVFactoryEx::_narrow(ex);
  ASSERT_FALSE(CORBA::is_nil(exAsEx));
  ImplServ_YORVFactory_var exAsBase = ImplServ_YORVFactory::_narrow(exAsEx);
  EXPECT_FALSE(CORBA::is_nil(exAsBase));
}

}  // namespace
