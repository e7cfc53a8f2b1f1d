// The road of one request over real processes on loopback, through the
// process's service manager (ServiceMgrFactory::init): a user logs on to the
// stand-in CMS through its unmanaged "Logon", gets a managed InfoStore, and
// the session moves when its server, or its CMS, is killed by its PID. No
// trace holds a URI or a token.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <dunlib/logcapture.h>
#include <dunlib/registry.h>
#include <dunlib/siuri.h>
#include <dunlib/szepstring.h>
#include <zepframework/abstractstubhelper.h>
#include <zepframework/kvrregistry.h>
#include <zepframework/managedservice.h>
#include <zepframework/servicemgrfactory.h>
#include <zepinames.h>
#include <zeplibhelper/servicenames.h>
#include <zeplibhelper/wireob.h>
#include <zepsnames.h>

#include "support/standincluster.h"
#include "support/widetext.h"

using namespace Dunlib400;
using namespace Zeplibhelper400;
using ZepTest::Narrow;
using ZepTest::StandInCluster;
using ZepTest::Wide;

namespace {

using Clock = std::chrono::steady_clock;

const std::wstring kStoreQuery = L"SELECT SI_ID, SI_NAME, SI_DESCRIPTION FROM KX_INFOOBJECTS";
// Selects no SI_SERVER_NAME, so Query answers with a row count, such as "2 rows", instead of a
// server's name.
const std::wstring kCmsQuery =
    L"SELECT SI_NAME FROM KX_SYSTEMOBJS WHERE (SI_PARENTID=16 AND SI_SERVER_KIND = 'aps') ORDER BY SI_NAME ASC";

// The manager's ORB: the smallest call time-out, listening on loopback only.
void StartManager() {
  // The order counts: the store is switched before the first write, so the settings land in memory
  // and not in a real registry, and init comes last so that the manager starts with them in place.
  SRegistry::UseInMemoryStoreForTesting();
  KVRRegistry kvr(u"");
  const std::map<std::u16string, std::u16string> values = {
      {u"ConnectionTimeout", u"30000"}, {u"IPv4Server", u"false"}, {u"IPv6Server", u"false"}};
  for (const auto& [name, value] : values)
    kvr.WriteValue(SWCharString(std::u16string_view(name)), SWCharString(std::u16string_view(value)));
  ServiceMgrFactory::init();
}

class StoreHelper : public AbstractStubHelperEx {
 public:
  // _narrow returns a new reference that the caller must release, or nil when the object does not
  // support the interface.
  CORBA::Object_ptr narrow(CORBA::Object_ptr service) override { return ZEP_ZEPi_InfoStoreEx3::_narrow(service); }
  void releaseStub(CORBA::Object_ptr&) override {}
};

class StoreHelpers : public IManagedService::IHelperFactory {
 public:
  // Makes a fresh helper for each call and keeps no pointer to it, so its release is up to the
  // caller.
  IManagedService::IStubHelper* createHelper() override { return new StoreHelper; }
};

// Holds the logon's result in two forms: uri and token have the CMS name worked in, as the manager
// takes them, while sessionId and failoverToken are the bare values that the traces are searched
// for.
struct Session {
  SWCharString uri;
  SWCharString token;
  std::string sessionId;
  std::string failoverToken;
};

// The user's logon through the CMS's unmanaged "Logon".
Session LogOn(IServiceMgr& manager, const std::string& cms, const ZepTest::StandInLogon& logon) {
  // The CMS is both the server asked for and the CMS it belongs to, so the name goes into the spec
  // twice.
  const SWCharString name = Wide(cms);
  CORBA::Object_var service =
      manager.getUnmanagedService(NativeChar_Services::ZEPs_ILogon, ServerSpec::Ptr(new ServerSpec(name, u"aps", name)),
                                  SWCharString());
  ZEP_ZEPs_LogonEx3_var logonService = ZEP_ZEPs_LogonEx3::_narrow(service);
  CORBA::String_var reply;
  ZEP_ZEPs_Buffer_var continuation;
  EXPECT_EQ(logonService->UserLogonEx3(0, logon.Credentials(), L"", reply.out(), continuation.out()),
            ZEP_ZEPs_S_GRANTED);
  // The reply is a property bag written out as text; it has to be parsed before the two values can
  // be read by their numeric ids.
  const CSmartRefCountPtr<CWireObject> bag(new CWireObject(SAsciiString(reply.in())));
  SWCharString id, token;
  bag->GetPropString(272, id);     // SI_SESSIONID
  bag->GetPropString(352, token);  // SI_FAILOVER_TOKEN
  // The token takes the form name@failover token: CMS "cms1" and failover token "abc" give
  // "cms1@abc".
  return {SIUri(name, u"SI_SESSIONID", id).makeURI(), name + u"@" + token.view(), Narrow(id.view()),
          Narrow(token.view())};
}

// One query through the service's current stub; the rows' SI_SERVER_NAME, or
// their count when they carry none. System exceptions pass on.
std::string Query(const ManagedService::Ptr& service, const std::wstring& text) {
  ZEP_ZEPi_InfoStoreEx3_var store;
  {
    // The lock covers the state check and the fetching of the stub, not the remote call. _narrow
    // gives store a reference of its own, so the stub stays usable after the block even if another
    // thread moves the service.
    ManagedServiceLockHelper held(service);
    service->checkState();
    store = ZEP_ZEPi_InfoStoreEx3::_narrow(service->getStub());
  }
  ZEP_ZEPi_InfoWireObjects3_var objects;
  ZEP_ZEPi_InfoObjectWireIteratorEx3_var iterator;
  const CORBA::Long count = store->queryEx3(0, 0, text.c_str(), objects.out(), iterator.out());
  // Leaves before objects[0] is read, which an empty sequence does not have.
  if (objects->length() == 0) return "0 rows";
  const CSmartRefCountPtr<CWireObject> row(new CWireObject(SAsciiString(objects[0].propBag.in())));
  SWCharString server;
  row->GetPropString(u"SI_SERVER_NAME", server);
  return server.isEmpty() ? std::to_string(count) + " rows" : Narrow(server.view());
}

// The query after the failure of the service's server: the failed call, the
// move, and the call on the new stub. The time the move took.
Clock::duration QueryAfterFailure(const ManagedService::Ptr& service, const std::wstring& text, std::string& answer) {
  const Clock::time_point start = Clock::now();
  // The service still holds the stub of the killed process, so this call has to fail; the test
  // itself then asks for the move with reValidate.
  EXPECT_THROW(Query(service, text), CORBA::SystemException);
  service->reValidate();
  answer = Query(service, text);
  return Clock::now() - start;
}

// Searches every captured trace and assertion for each secret. An empty secret would be found at
// position 0 of any text, so a logon that returned nothing cannot slip through once something was
// traced.
void ExpectNoSecretIn(const SLogCapture& capture, const std::vector<std::string>& secrets) {
  for (const STraceRecord& trace : capture.Traces())
    for (const std::string& secret : secrets)
      EXPECT_EQ(Narrow(trace.text.view()).find(secret), std::string::npos) << Narrow(trace.text.view());
  for (const SAssertRecord& assertion : capture.Assertions())
    for (const std::string& secret : secrets)
      EXPECT_EQ(Narrow(assertion.message.view()).find(secret), std::string::npos) << Narrow(assertion.message.view());
}

TEST(ServiceMgrEndToEnd, AManagedInfoStoreMovesToTheOtherServerWhenItsServerIsKilled) {
  StandInCluster cluster({"demo.First", "demo.Second"});
  ASSERT_EQ("", cluster.error());
  SLogCapture capture;
  StartManager();
  const CSmartRefCountPtr<IServiceMgr> manager = ServiceMgrFactory::getServiceMgr();
  ASSERT_TRUE(manager);

  const Session session = LogOn(*manager, cluster.cms(0).name(), cluster.logon());
  StoreHelpers helpers;
  // The server name is left empty, so the manager picks one of the two servers by kind and CMS,
  // and the test must find out which.
  ServerSpec::Ptr spec(new ServerSpec(u"", Wide(StandInCluster::kKind), Wide(cluster.cms(0).name())));
  const ManagedService::Ptr service = manager->getManagedService(IManagedService::NO_ID, NativeChar_Services::ZEPi_IInfoStore,
                                                                 spec, session.uri, session.token, helpers);
  ASSERT_TRUE(service);
  const std::string first = Query(service, kStoreQuery);
  // An answer of "demo.First" gives 0, anything else gives 1. The assertion after it stops the
  // test if the answer was neither name, for instance "0 rows", before a server is killed on a
  // wrong guess.
  const size_t killed = first == cluster.serverName(0) ? 0 : 1;
  ASSERT_EQ(first, cluster.serverName(killed));

  cluster.server(killed).Kill();
  std::string answer;
  QueryAfterFailure(service, kStoreQuery, answer);
  // With two servers, 1 - killed is the index of the survivor.
  EXPECT_EQ(answer, cluster.serverName(1 - killed));
  EXPECT_EQ(service->getFailoverTicket(), 1u);
  ExpectNoSecretIn(capture, {session.sessionId, session.failoverToken});
  ServiceMgrFactory::release();
}

TEST(ServiceMgrEndToEnd, TheSessionMovesToTheClustersOtherCmsAndLogsOnWithItsFailoverToken) {
  StandInCluster cluster({"demo.First"}, 2);
  ASSERT_EQ("", cluster.error());
  SLogCapture capture;
  StartManager();
  const CSmartRefCountPtr<IServiceMgr> manager = ServiceMgrFactory::getServiceMgr();
  ASSERT_TRUE(manager);

  const std::string firstCms = cluster.cms(0).name();
  const Session session = LogOn(*manager, firstCms, cluster.logon());
  StoreHelpers helpers;
  // The service's server is of the CMS's own kind here, so killing that process takes away the
  // server and the session's CMS together.
  ServerSpec::Ptr spec(new ServerSpec(u"", u"aps", Wide(firstCms)));
  const ManagedService::Ptr service = manager->getManagedService(IManagedService::NO_ID, NativeChar_Services::ZEPi_IInfoStore,
                                                                 spec, session.uri, session.token, helpers);
  ASSERT_TRUE(service);
  EXPECT_EQ(Query(service, kCmsQuery), "2 rows");

  cluster.cms(0).Kill();
  std::string answer;
  const Clock::duration moved = QueryAfterFailure(service, kCmsQuery, answer);
  // The answer is the same two rows as before the kill, so it proves that the query works again
  // but not where it ran; getCMS and the second CMS's output show the move.
  EXPECT_EQ(answer, "2 rows");
  EXPECT_EQ(Narrow(service->getCMS().view()), cluster.cms(1).name());
  const std::vector<std::string> lines = cluster.cms(1).LinesThrough("token logon granted session #1");
  // back() on an empty vector is undefined, so the test must stop here if no line came.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "token logon granted session #1");
  const SWCharString newUri = service->getURI();
  const SWCharString newToken = service->getToken();
  EXPECT_NE(Narrow(newUri.view()), Narrow(session.uri.view()));
  // rfind with position 0 tests for a prefix: the new token must begin with the second CMS's name
  // and "@".
  EXPECT_EQ(Narrow(newToken.view()).rfind(cluster.cms(1).name() + "@", 0), 0u);
  // The CMS name may appear in traces, so it is cut off along with the "@": for "cms2@xyz" the
  // name has 4 characters, and substr(5) leaves "xyz".
  ExpectNoSecretIn(capture, {session.sessionId, session.failoverToken, Narrow(newUri.view()),
                             Narrow(newToken.view()).substr(cluster.cms(1).name().size() + 1)});
  std::cout << "the session moved " << std::chrono::duration_cast<std::chrono::milliseconds>(moved).count()
            << " ms after its CMS was killed\n";
  ServiceMgrFactory::release();
}

}  // namespace
