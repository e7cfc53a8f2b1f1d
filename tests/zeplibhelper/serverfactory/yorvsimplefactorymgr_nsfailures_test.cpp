// ResolveNS against a stand-in name-service library (throwingnsclient.cpp)
// whose search throws: each naming exception, a factory's
// connection_failure and a system exception end the lookup with false and
// the lookup's trace, never in the host.

#include <dunlib/logcapture.h>
#include <gtest/gtest.h>
#include <testsupport/environment.h>
#include <zeplibhelper/yorvsimplefactorymgr.h>

#include <string>

#include "support/widetext.h"

using namespace Dunlib400;
using namespace Zeplibhelper400;

TEST(YORVSimpleFactoryMgrResolveNS, EachExceptionOfTheSearchGivesFalseAndItsTrace) {
  // Before the manager's first load of the library in this process.
  ZepTest::SetEnvironmentVariable("ZEP_NS_LIBRARY", "zeptest_throwingns");
  int client = 0;
  const NS_Handle handle = reinterpret_cast<NS_Handle>(&client);  // the stand-in never reads it
  const struct {
    const char16_t* id;
    const char* trace;  // "" for none
  } cases[] = {
      {u"NotFound", ""},
      {u"CannotProceed", "SIWarning: initial service name service: cannot proceed\n"},
      {u"InvalidName", "SIWarning: initial service name service: invalid name\n"},
      {u"connection_failure", "SIWarning: problem retrieving service from YORVFactory 7 refused\n"},
      {u"TRANSIENT", "SIWarning: CORBA_SystemException \n"},
      {u"nothing", "YORVSimpleFactoryMgr::ResolveNSHelper: cannot find servers specified by nothing:Kind"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ZepTest::Narrow(SWCharString(c.id)));
    ID_Kind_Struct context;
    ID_Kind_Struct factory;
    nskey(context, u"ctx", u"");
    nskey(factory, c.id, u"Kind");
    SLogCapture capture;
    ImplServ_YORVFactory_var found;
    EXPECT_FALSE(YORVSimpleFactoryMgr::ResolveNS(handle, context, factory, found));
    EXPECT_TRUE(CORBA::is_nil(found));
    std::vector<std::string> traces;
    for (const STraceRecord& trace : capture.Traces()) traces.push_back(ZepTest::Narrow(trace.text));
    bool seen = std::string(c.trace).empty();
    for (const std::string& trace : traces) seen = seen || trace.find(c.trace) == 0;
    EXPECT_TRUE(seen) << ::testing::PrintToString(traces);
  }
}
