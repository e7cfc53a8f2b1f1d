// The name-service client library, loaded as its callers load it, against a
// real omniNames; the bound objects live in a second process.

#include <cosnaming/nsclientlibrary.h>
#include <dunlib/sockshelpers.h>
#include <dunlib/squerystring.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <testsupport/environment.h>

#include "support/omninames.h"
#include "support/orbfixture.h"
#include "support/scratchfolder.h"
#include "support/widetext.h"

using namespace Dunlib400;
using ZepTest::Narrow;
using Clock = std::chrono::steady_clock;

namespace {

// Given to the library through the environment below and used again as the bound in the timing
// checks: 3 seconds plus 2 of slack makes 5.
constexpr auto kCallTimeout = std::chrono::milliseconds(3000);

ID_Kind_Struct Key(const SWCharString& id, const SWCharString& kind = SWCharString()) {
  ID_Kind_Struct key;
  nskey(key, id.c_str(), kind.c_str());
  return key;
}

struct Error {
  // Stays at -1, with an empty text, when GetLastError itself answers 0, so a missing error can be
  // told from a reported one.
  NS_ErrorCode code = -1;
  std::string text;
};

// Shared by the suite: one omniNames, the library and a handle on it.
class NSClientTest : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. Problems are collected in setupError_ and not
  // asserted here, and SetUp then fails each test with the text.
  static void SetUpTestSuite() {
    // The time-outs are put in the environment before the library is loaded further down.
    ZepTest::SetEnvironmentVariable("ZEP_NS_CALL_TIMEOUT_MS", std::to_string(kCallTimeout.count()));
    ZepTest::SetEnvironmentVariable("ZEP_NS_CHECK_TIMEOUT_MS", "1000");
    scratch_ = new ZepTest::ScratchFolder("nsclient_test");
    names_ = new ZepTest::OmniNames(scratch_->path());
    setupError_ = names_->Start();
    try {
      ns_ = new NSClientLibrary;
    } catch (const CSharedLibraryException& e) {
      setupError_ += e.what();
    }
  }
  // Taken down in the reverse order of creation: the library first, then the server, then the
  // folder the server was given. Deleting a null pointer does nothing, so this also works when the
  // library failed to load.
  static void TearDownTestSuite() {
    delete ns_;
    delete names_;
    delete scratch_;
  }

  void SetUp() override {
    // A fatal failure here skips the test body, which keeps the tests from using a null ns_.
    // TearDown still runs.
    ASSERT_EQ("", setupError_);
    handle_ = Init(names_->address());
    ASSERT_NE(handle_, nullptr);
  }
  void TearDown() override {
    // The handle is null when SetUp stopped early and when a test has ended it itself, as
    // DuplicateHandleOutlivesTheFirst does.
    if (handle_) {
      EXPECT_NE(0, ns_->TermNameService(&handle_));
    }
  }

  // A handle on the name service at address (which must answer).
  static NS_Handle Init(const std::string& address) {
    NS_Handle h = nullptr;
    // The shared test ORB is passed as a duplicate, so a reference given up on the other side does
    // not take away the one TestOrb() relies on.
    int ok = ns_->InitNameService(CORBA::ORB::_duplicate(ZepTest::TestOrb()), &h,
                                  SocksHelpers::MakeURI(u"", ZepTest::Wide(address)).c_str(), true);
    EXPECT_NE(0, ok) << LastError(h).text;
    return h;
  }

  static Error LastError(NS_Handle h) {
    Error e;
    char16_t text[1024] = {};
    // When no error can be read, the defaults of Error come back unchanged.
    if (!ns_->GetLastError(h, &e.code, text, 1024)) return e;
    e.text = Narrow(text);
    return e;
  }

  bool Register(const ID_Kind_Struct& context, const ID_Kind_Struct& factory, CORBA::Object_ptr object) {
    return ns_->Register(handle_, context, factory, CORBA::Object::_duplicate(object)) != 0;
  }

  // The ids and kinds found, as "id|kind", sorted.
  std::vector<std::string> Find(const ID_Kind_Struct& context, const SWCharString& id, const SWCharString& kind) {
    // FindNSItems sets this pointer to an array that has to go back through Release, so ids and
    // kinds are copied into strings first.
    Naming_Context_Info* items = nullptr;
    uint32_t count = 0;
    std::vector<std::string> found;
    // A failed search is reported as a test failure, so an empty result is not mistaken for one. A
    // missing context counts as a successful search with no items.
    if (!ns_->FindNSItems(handle_, context, Key(id, kind), &items, &count)) {
      ADD_FAILURE() << "find failed: " << LastError(handle_).text;
      return found;
    }
    for (uint32_t i = 0; i < count; ++i) {
      EXPECT_FALSE(CORBA::is_nil(items[i].object));
      found.push_back(Narrow(items[i].key.id) + "|" + Narrow(items[i].key.kind));
    }
    // Release takes the address of the pointer and must set it to null, which the next line
    // checks.
    EXPECT_NE(0, ns_->Release(&items));
    EXPECT_EQ(items, nullptr);
    // Sorted because the listing order is not part of what the tests expect, so expected lists
    // must be written in sorted order.
    std::sort(found.begin(), found.end());
    return found;
  }

  // The caller owns the result and puts it in a _var. at() throws if the peer printed fewer
  // references than the index needs.
  static CORBA::Object_ptr Object(const ZepTest::Peer& peer, size_t i) {
    return ZepTest::TestOrb()->string_to_object(peer.iors.at(i).c_str());
  }

  // Static because gtest makes a new fixture object for each test and the suite hooks are static
  // too. The handle, in contrast, is opened and closed per test.
  static inline ZepTest::ScratchFolder* scratch_ = nullptr;
  static inline ZepTest::OmniNames* names_ = nullptr;
  static inline NSClientLibrary* ns_ = nullptr;
  static inline std::string setupError_;
  NS_Handle handle_ = nullptr;
};

TEST_F(NSClientTest, RegistersFindsAndUnregisters) {
  ZepTest::Peer peer = ZepTest::StartPeer("nsclient_peer", 3);
  ASSERT_EQ("", peer.error);
  CORBA::Object_var object = Object(peer, 0);
  // The context is named after the test. The suite shares one name service, and a common context
  // would let one test find the bindings of another.
  const ID_Kind_Struct context = Key(u"RegistersFindsAndUnregisters");
  const ID_Kind_Struct factory = Key(u"srv.One", u"APSClassFactory");

  ASSERT_TRUE(Register(context, factory, object)) << LastError(handle_).text;
  // "%" matches any id, so this lists whatever has the given kind.
  EXPECT_EQ(Find(context, u"%", u"APSClassFactory"), std::vector<std::string>{"srv.One|APSClassFactory"});
  EXPECT_NE(0, ns_->CheckValidity(handle_, CORBA::Object::_duplicate(object)));

  ASSERT_NE(0, ns_->Unregister(handle_, context, factory)) << LastError(handle_).text;
  EXPECT_TRUE(Find(context, u"%", u"%").empty());
  // A second removal is an error, not a silent success.
  EXPECT_EQ(0, ns_->Unregister(handle_, context, factory));
  EXPECT_EQ(LastError(handle_).code, NS_ERR_NOT_FOUND);
  EXPECT_EQ(0, ns_->Unregister(handle_, Key(u"NoSuchContext"), factory));
  EXPECT_EQ(LastError(handle_).code, NS_ERR_NOT_FOUND);
  // Searching and removing treat a missing context differently: Unregister above fails with
  // NS_ERR_NOT_FOUND, while a search succeeds with nothing in it.
  EXPECT_TRUE(Find(Key(u"NoSuchContext"), u"%", u"%").empty()) << "a missing context holds nothing";

  // An id is required, and a kind alone does not make a name.
  EXPECT_EQ(0, ns_->Register(handle_, context, Key(u"", u"APSClassFactory"), CORBA::Object::_duplicate(object)));
  EXPECT_EQ(LastError(handle_).code, NS_ERR_INVALID_NAME);
  EXPECT_EQ(0, ns_->Register(handle_, context, factory, CORBA::Object::_nil()));
  // A nil object is reported as a communication error, not as an invalid name, so callers that
  // branch on the code must expect that.
  EXPECT_EQ(LastError(handle_).code, NS_ERR_COMMUNICATION);
}

TEST_F(NSClientTest, LiveBindingStaysAndDeadOneIsReplaced) {
  ZepTest::Peer first = ZepTest::StartPeer("nsclient_peer", 3);
  ASSERT_EQ("", first.error);
  const ID_Kind_Struct context = Key(u"LiveBindingStaysAndDeadOneIsReplaced");
  const ID_Kind_Struct factory = Key(u"srv", u"APSClassFactory");
  // Both objects live in the first peer, so held is still answering when rival tries to take its
  // name.
  CORBA::Object_var held = Object(first, 0), rival = Object(first, 1);
  ASSERT_TRUE(Register(context, factory, held)) << LastError(handle_).text;

  // The name is taken by a live object, so the newcomer is refused and the binding stays as it
  // was.
  EXPECT_FALSE(Register(context, factory, rival));
  EXPECT_EQ(LastError(handle_).code, NS_ERR_ALREADY_BOUND) << LastError(handle_).text;

  // Killing the process, unlike closing its input, gives it no chance to end in order, so its
  // binding stays in the name service and points at nothing.
  first.process->Kill();
  EXPECT_EQ(0, ns_->CheckValidity(handle_, CORBA::Object::_duplicate(held)));

  ZepTest::Peer second = ZepTest::StartPeer("nsclient_peer", 3);
  ASSERT_EQ("", second.error);
  CORBA::Object_var successor = Object(second, 0);
  // The same name was refused a moment ago. It is accepted now because the object bound to it no
  // longer answers, so a restarted server can take its old name back.
  ASSERT_TRUE(Register(context, factory, successor)) << LastError(handle_).text;

  // The search is made directly here because Find returns names only, and this test has to compare
  // the object.
  Naming_Context_Info* items = nullptr;
  uint32_t count = 0;
  ASSERT_NE(0, ns_->FindNSItems(handle_, context, factory, &items, &count));
  ASSERT_EQ(count, 1u);
  EXPECT_TRUE(items[0].object->_is_equivalent(successor));
  // The reference inside items is given back by Release, so the check gets a duplicate.
  EXPECT_NE(0, ns_->CheckValidity(handle_, CORBA::Object::_duplicate(items[0].object)));
  ns_->Release(&items);
}

TEST_F(NSClientTest, PatternsAndLiteralNames) {
  ZepTest::Peer peer = ZepTest::StartPeer("nsclient_peer", 3);
  ASSERT_EQ("", peer.error);
  CORBA::Object_var object = Object(peer, 0);
  const ID_Kind_Struct context = Key(u"PatternsAndLiteralNames");
  // The names hold the characters that mean something to patterns or to name paths: dot, slash,
  // percent and backslash, and one letter outside ASCII.
  for (const auto& [id, kind] : std::vector<std::pair<const char16_t*, const char16_t*>>{
           {u"a.b/c", u"K"}, {u"50%off", u"K"}, {u"50Xoff", u"K"}, {u"back\\slash", u"K"}, {u"other", u"L.x"},
           {u"caf\u00e9", u"K"}}) {
    ASSERT_TRUE(Register(context, Key(id, kind), object)) << Narrow(id) << ": " << LastError(handle_).text;
  }
  struct Case {
    const char16_t* id;
    const char16_t* kind;
    std::vector<std::string> found;
  };
  // "%" stands for any run of characters, so "50%off" finds both "50%off" and "50Xoff", while the
  // escaped pattern 50\%off finds the first alone. The C++ text "%\\\\%" is the pattern %\\%,
  // meaning a literal backslash anywhere. A pattern must cover the whole name, so "a" does not
  // find "a.b/c", and case counts, so "k" does not find "K".
  const Case cases[] = {
      {u"%", u"K", {"50%off|K", "50Xoff|K", "a.b/c|K", "back\\slash|K", "caf\u00e9|K"}},
      {u"caf\u00e9", u"K", {"caf\u00e9|K"}},
      {u"caf\u00e9", u"k", {}},
      {u"caf%", u"%", {"caf\u00e9|K"}},
      {u"50%off", u"K", {"50%off|K", "50Xoff|K"}},
      {u"50\\%off", u"K", {"50%off|K"}},
      {u"a.b/c", u"%", {"a.b/c|K"}},
      {u"a.%", u"K", {"a.b/c|K"}},
      {u"%\\\\%", u"%", {"back\\slash|K"}},
      {u"%", u"L.x", {"other|L.x"}},
      {u"%", u"l.x", {}},
      {u"a", u"%", {}},
      {u"", u"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.id) + " / " + Narrow(c.kind));
    EXPECT_EQ(Find(context, c.id, c.kind), c.found);
  }
  // Text that may hold wildcard characters goes through this call before a search. Unescaped, the
  // same text also found "50Xoff" in the table above.
  EXPECT_EQ(Find(context, SQueryString::WrapWildCardCharsFromString(u"50%off"), u"K"),
            std::vector<std::string>{"50%off|K"});

  // "a.b/c" is one name component, not a path.
  CORBA::Object_var root = ZepTest::TestOrb()->string_to_object(
      ("corbaloc::" + names_->address() + "/NameService").c_str());
  // The service is asked directly, without the library, so a library that split names on writing
  // and joined them again on reading would be found out.
  CosNaming::NamingContext_var naming = CosNaming::NamingContext::_narrow(root);
  CosNaming::Name path;
  // Two components: the context, then the whole "a.b/c" as one id with its kind. Treated as a
  // path, the dot or slash would have produced other components.
  path.length(2);
  path[0].id = "PatternsAndLiteralNames";
  path[0].kind = "";
  path[1].id = "a.b/c";
  path[1].kind = "K";
  CORBA::Object_var bound = naming->resolve(path);
  EXPECT_TRUE(bound->_is_equivalent(object));
}

TEST_F(NSClientTest, FindsMoreBindingsThanOneBatch) {
  ZepTest::Peer peer = ZepTest::StartPeer("nsclient_peer", 3);
  ASSERT_EQ("", peer.error);
  CORBA::Object_var object = Object(peer, 0);
  const ID_Kind_Struct context = Key(u"FindsMoreBindingsThanOneBatch");
  constexpr int kBindings = 600;  // the library lists 256 first, then larger batches
  for (int i = 0; i < kBindings; ++i)
    ASSERT_TRUE(Register(context, Key(ZepTest::Wide("srv" + std::to_string(i)), u"K"), object));
  const std::vector<std::string> found = Find(context, u"%", u"K");
  EXPECT_EQ(found.size(), static_cast<size_t>(kBindings));
  // The size shows that nothing was lost between batches, and the set shows that nothing was
  // listed twice.
  EXPECT_EQ(std::set<std::string>(found.begin(), found.end()).size(), found.size());
  // The first and last bindings, and the two on either side of the first batch's size by order of
  // registration.
  for (int i : {0, 255, 256, kBindings - 1}) {
    const std::string id = "srv" + std::to_string(i);
    EXPECT_EQ(Find(context, ZepTest::Wide(id), u"K"), std::vector<std::string>{id + "|K"});
  }
}

TEST_F(NSClientTest, CmsAndClusterNamesComeFromTheCmsContext) {
  char16_t name[1024] = {};
  // Asked before this test binds anything under "cms", so the missing name has to be reported as
  // an error with a text.
  EXPECT_EQ(0, ns_->GetCMSName(handle_, name, 1024));
  EXPECT_EQ(LastError(handle_).code, NS_ERR_NOT_FOUND);
  EXPECT_FALSE(LastError(handle_).text.empty());

  ZepTest::Peer peer = ZepTest::StartPeer("nsclient_peer", 3);
  ASSERT_EQ("", peer.error);
  CORBA::Object_var cms = Object(peer, 0);
  ASSERT_TRUE(Register(Key(u"cms"), Key(u"CMS1.example.com:6400", u"aps"), cms));
  // The CMS binding alone does not supply a cluster name. That comes from a binding of its own,
  // with the kind "cluster", added next.
  EXPECT_EQ(0, ns_->GetClusterName(handle_, name, 1024));
  ASSERT_TRUE(Register(Key(u"cms"), Key(u"@Cluster1", u"cluster"), cms));

  ASSERT_NE(0, ns_->GetCMSName(handle_, name, 1024)) << LastError(handle_).text;
  EXPECT_EQ(Narrow(name), "CMS1.example.com:6400");
  ASSERT_NE(0, ns_->GetClusterName(handle_, name, 1024));
  EXPECT_EQ(Narrow(name), "@Cluster1");
  // A buffer of 5 holds four characters and the terminator, so "CMS1.example.com:6400" is cut to
  // "CMS1". The call still counts as a success, so the return value does not tell a caller that
  // the name was cut.
  ASSERT_NE(0, ns_->GetCMSName(handle_, name, 5));
  EXPECT_EQ(Narrow(name), "CMS1");
}

TEST_F(NSClientTest, DuplicateHandleOutlivesTheFirst) {
  NS_Handle second = ns_->DuplicateNameService(handle_);
  ASSERT_NE(second, nullptr);
  // Ending the first handle sets handle_ to null, and TearDown then leaves it alone.
  ASSERT_NE(0, ns_->TermNameService(&handle_));
  EXPECT_EQ(handle_, nullptr);
  Naming_Context_Info* items = nullptr;
  // Starts at 7 so that the 0 checked below must have been written by the call.
  uint32_t count = 7;
  EXPECT_NE(0, ns_->FindNSItems(second, Key(u"NoSuchContext"), Key(u"%", u"%"), &items, &count));
  EXPECT_EQ(count, 0u);
  ns_->Release(&items);
  EXPECT_NE(0, ns_->ReleaseNameService(&second));
  EXPECT_EQ(second, nullptr);
  // Releasing a null handle answers 0 and does no harm.
  EXPECT_EQ(0, ns_->ReleaseNameService(&second));
}

// An address that is not host:port gets no handle, so nothing retries it; a
// name service that is not there leaves a handle that says why.
TEST_F(NSClientTest, InitRefusesAMalformedAddressAndTellsWhyAnotherFailed) {
  // Three ways to be malformed: a slash in the host, a port above 65535, and one colon too many.
  for (const char* address : {"no/such:1", "127.0.0.1:99999", "host:port:1"}) {
    SCOPED_TRACE(address);
    NS_Handle h = nullptr;
    EXPECT_EQ(0, ns_->InitNameService(CORBA::ORB::_duplicate(ZepTest::TestOrb()), &h,
                                      ZepTest::Wide(address).c_str(), true));
    EXPECT_EQ(h, nullptr);
  }
  // Start is not called on this one. It is made for its port number, and the address is therefore
  // well formed but unanswered.
  ZepTest::OmniNames absent(scratch_->path() / "absent");  // its port, with nothing listening
  const std::string address = "127.0.0.1:" + std::to_string(absent.port());
  NS_Handle h = nullptr;
  const auto began = Clock::now();
  EXPECT_EQ(0, ns_->InitNameService(CORBA::ORB::_duplicate(ZepTest::TestOrb()), &h,
                                    ZepTest::Wide(address).c_str(), false));
  // An absent server must be given up on within the call time-out plus slack, 5 seconds in total.
  EXPECT_LT(Clock::now() - began, kCallTimeout + std::chrono::seconds(2));
  ASSERT_NE(h, nullptr);
  Error e = LastError(h);
  EXPECT_EQ(e.code, NS_ERR_COMMUNICATION);
  EXPECT_NE(e.text.find(address), std::string::npos) << e.text;
  // Filled with letters so that the zero in the last place must come from the library. The real
  // text is far longer than 4 characters, so this is the cut-off case, and the null code pointer
  // shows that the code need not be asked for.
  char16_t cut[4] = {u'x', u'x', u'x', u'x'};
  ns_->GetLastError(h, nullptr, cut, 4);
  EXPECT_EQ(cut[3], u'\0');
  // A reconnect to a malformed address is refused with the address named.
  EXPECT_EQ(0, ns_->Reconnect(h, u"no/such:1"));
  e = LastError(h);
  EXPECT_EQ(e.code, NS_ERR_BAD_ADDRESS);
  EXPECT_NE(e.text.find("no/such:1"), std::string::npos) << e.text;
  // A handle that did not reach a server still has to be released.
  EXPECT_NE(0, ns_->ReleaseNameService(&h));
}

TEST_F(NSClientTest, StoppedNameServiceFailsInTimeAndReconnects) {
  // The test has a server of its own because stopping the shared one would fail the other tests.
  ZepTest::OmniNames own(scratch_->path() / "own");
  // The folder has to exist before Start.
  std::filesystem::create_directories(scratch_->path() / "own");
  ASSERT_EQ("", own.Start());
  NS_Handle h = Init(own.address());
  ASSERT_NE(h, nullptr);
  ZepTest::Peer peer = ZepTest::StartPeer("nsclient_peer", 3);
  ASSERT_EQ("", peer.error);
  CORBA::Object_var object = Object(peer, 0);
  const ID_Kind_Struct context = Key(u"Restarts"), kept = Key(u"kept", u"K");
  ASSERT_NE(0, ns_->Register(h, context, kept, CORBA::Object::_duplicate(object)));

  own.Stop();
  // Taken as a std::u16string so that the pointers from c_str() stay valid for both reconnects.
  // The same address serves after the restart.
  const std::u16string uri = SocksHelpers::MakeURI(u"", ZepTest::Wide(own.address())).str();
  auto began = Clock::now();
  // With the server gone the call must fail as a communication error, and within the time bound,
  // instead of hanging.
  EXPECT_EQ(0, ns_->Register(h, context, Key(u"later", u"K"), CORBA::Object::_duplicate(object)));
  EXPECT_LT(Clock::now() - began, kCallTimeout + std::chrono::seconds(2));
  EXPECT_EQ(LastError(h).code, NS_ERR_COMMUNICATION);
  began = Clock::now();
  // Reconnecting to a server that is still down fails but keeps the handle usable, as the second
  // attempt on it shows.
  EXPECT_EQ(0, ns_->Reconnect(h, uri.c_str()));
  EXPECT_LT(Clock::now() - began, kCallTimeout + std::chrono::seconds(2));
  EXPECT_EQ(LastError(h).code, NS_ERR_COMMUNICATION);

  ASSERT_EQ("", own.Start());
  // The handle is reconnected before it is used again, and the Register that failed earlier then
  // goes through on it.
  ASSERT_NE(0, ns_->Reconnect(h, uri.c_str())) << LastError(h).text;
  ASSERT_NE(0, ns_->Register(h, context, Key(u"later", u"K"), CORBA::Object::_duplicate(object)))
      << LastError(h).text;
  Naming_Context_Info* items = nullptr;
  uint32_t count = 0;
  ASSERT_NE(0, ns_->FindNSItems(h, context, Key(u"%", u"K"), &items, &count));
  // The two are "kept" and "later": the restarted server still has the first, and the failed
  // attempt left no extra entry.
  EXPECT_EQ(count, 2u) << "the binding made before the restart is kept";
  ns_->Release(&items);
  ns_->TermNameService(&h);
}

TEST(NSClientLibrary, MissingFileOrEntryPointThrows) {
  // A library that cannot be found makes the constructor throw, so callers do not get a
  // half-loaded object.
  EXPECT_THROW(NSClientLibrary(u"no-such-nsclient"), CSharedLibraryException);
  NSClientLibrary ns;
  EXPECT_NE(ns.InitNameService, nullptr);
  // A missing entry point is reported by an exception and not by a null pointer, even when the
  // library itself loaded.
  EXPECT_THROW(ns.library().GetFunction<NS_Release_t>("NS_NoSuchEntryPoint"), CSharedLibraryException);
}

}  // namespace
