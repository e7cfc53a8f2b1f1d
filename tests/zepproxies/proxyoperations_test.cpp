// The operations the generator wrapped per proxy class, in IDL order, with
// the interface that declares each.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const std::string& file) {
  std::ifstream in(std::string(ZEP_PROXY_DIR) + "/" + file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

TEST(ProxyOperations, RepositoryProxies) {
  const std::vector<std::string> expected = {
      "InfoCollectionListenerProxy InfoCollectionListener push",
      "InfoCollectionListenerProxy InfoCollectionListener free",
      "InfoStoreEx4Proxy InfoStore query",
      "InfoStoreEx4Proxy InfoStore register_query",
      "InfoStoreEx4Proxy InfoStore unregister_query",
      "InfoStoreEx4Proxy InfoStore commit",
      "InfoStoreEx4Proxy InfoStore prepare_commit",
      "InfoStoreEx4Proxy InfoStore free",
      "InfoStoreEx4Proxy InfoStoreEx queryEx",
      "InfoStoreEx4Proxy InfoStoreEx2 prepare_commitEx2",
      "InfoStoreEx4Proxy InfoStoreEx2 getUIDs",
      "InfoStoreEx4Proxy InfoStoreEx3 queryEx3",
      "InfoStoreEx4Proxy InfoStoreEx3 commitEx3",
      "InfoStoreEx4Proxy InfoStoreEx3 prepare_commitEx3",
      "InfoStoreEx4Proxy InfoStoreEx3 freeEx3",
      "InfoStoreEx4Proxy InfoStoreEx3 getUIDsEx3",
      "InfoStoreEx4Proxy InfoStoreEx4 batchQuery",
      "InfoStoreEx4Proxy InfoStoreEx4 commitEx4",
      "InfoObjectWireIteratorEx3Proxy InfoObjectWireIterator getQueryString",
      "InfoObjectWireIteratorEx3Proxy InfoObjectWireIterator getNextBatch",
      "InfoObjectWireIteratorEx3Proxy InfoObjectWireIterator moreData",
      "InfoObjectWireIteratorEx3Proxy InfoObjectWireIterator free",
      "InfoObjectWireIteratorEx3Proxy InfoObjectWireIteratorEx3 getNextBatchEx3",
  };
  EXPECT_EQ(Lines("zep_i_proxy.ops"), expected);
}

TEST(ProxyOperations, LogonSessionAndBatchProxies) {
  const std::vector<std::string> expected = {
      "LogonEx4Proxy Logon GetParams",
      "LogonEx4Proxy Logon UserLogon",
      "LogonEx4Proxy Logon ContinueLogon",
      "LogonEx4Proxy Logon LogonWithToken",
      "LogonEx4Proxy Logon free",
      "LogonEx4Proxy LogonEx LogonWithTokenEx",
      "LogonEx4Proxy LogonEx3 GetParamsEx3",
      "LogonEx4Proxy LogonEx3 UserLogonEx3",
      "LogonEx4Proxy LogonEx3 ContinueLogonEx3",
      "LogonEx4Proxy LogonEx3 LogonWithTokenEx3",
      "LogonEx4Proxy LogonEx3 freeEx3",
      "LogonEx4Proxy LogonEx4 UserLogonEx4",
      "LogonEx4Proxy LogonEx4 ContinueLogonEx4",
      "LogonEx4Proxy LogonEx4 LogonWithTokenEx4",
      "SessionBatchExProxy Session UserLogoff",
      "SessionBatchExProxy Session GetLogonToken",
      "SessionBatchExProxy Session GetV7LogonToken",
      "SessionBatchExProxy Session GetUserInfo",
      "SessionBatchExProxy Session GetPasswordExpiry",
      "SessionBatchExProxy Session ChangePassword",
      "SessionBatchExProxy Session AdmGetUserId",
      "SessionBatchExProxy Session AdmGetUserName",
      "SessionBatchExProxy Session GetSecondaryCredential",
      "SessionBatchExProxy Session SetSecondaryCredential",
      "SessionBatchExProxy Session ReleaseToken",
      "SessionBatchExProxy Session AdmValidateUser",
      "SessionBatchExProxy Session AdmValidateGroup",
      "SessionBatchExProxy Session free",
      "SessionBatchExProxy SessionEx GetLogonTokenEx",
      "SessionBatchExProxy SessionEx ReleaseTokenEx",
      "SessionBatchExProxy SessionBatch Process",
      "SessionBatchExProxy SessionBatchEx processSerializedBatch",
      "BatchProxy Batch Process",
      "BatchProxy Batch free",
  };
  EXPECT_EQ(Lines("zep_s_proxy.ops"), expected);
}

}  // namespace
