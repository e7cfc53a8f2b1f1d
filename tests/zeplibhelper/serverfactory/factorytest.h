#ifndef ZEPTEST_FACTORYTEST_H
#define ZEPTEST_FACTORYTEST_H

// What the server-factory tests share: the factory peer as a second process
// (yorvsimplefactory_peer) whose output lines, traces included, the test
// waits on; and a suite with the test's ORB, an omniNames and a name-service
// handle to look bindings up with.
//
//   FactoryPeer peer({"t.Name", "Kind", names().address(), "ctx", "127.0.0.1", "", "0"});
//   ASSERT_TRUE(peer.Await("started "));
//   EXPECT_TRUE(Bound(u"t.Name", u"Kind", u"ctx"));

#include <cosnaming/nsclientlibrary.h>
#include <gtest/gtest.h>
#include <zeplibhelper/yorvsimplefactorymgr.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/omninames.h"
#include "support/scratchfolder.h"
#include "support/testorb.h"

namespace ZepTest {

class FactoryPeer {
 public:
  static constexpr std::chrono::seconds kTimeout{20};

  explicit FactoryPeer(const std::vector<std::string>& args)
      : process_(std::string(std::getenv("ZEP_TEST_BIN_DIR")) + "/yorvsimplefactory_peer", args,
                 ChildProcess::Output::StdoutAndStderr) {}

  // The first line from now on that holds `part`; nothing when the peer
  // ended or none came within the bound.
  std::optional<std::string> Await(const std::string& part, std::chrono::milliseconds bound = kTimeout) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (true) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      std::optional<std::string> line = process_.ReadLine(left);
      if (!line) return std::nullopt;
      seen_.push_back(*line);
      if (line->find(part) != std::string::npos) return line;
    }
  }
  // The IOR of a "started <IOR>" line.
  std::string AwaitStarted() {
    const std::optional<std::string> line = Await("started IOR:");
    return line ? line->substr(line->find("IOR:")) : std::string();
  }
  // Whether a line read so far, or one that comes within the bound, holds `part`.
  bool Saw(const std::string& part, std::chrono::milliseconds bound = kTimeout) {
    for (const std::string& line : seen_)
      if (line.find(part) != std::string::npos) return true;
    return Await(part, bound).has_value();
  }
  // Every line read so far, for a failure message.
  std::string Transcript() const {
    std::string text;
    for (const std::string& line : seen_) text += line.substr(0, 300) + "\n";
    return text;
  }
  // Its exit code; the lines it left unread go to the transcript.
  int Finish() {
    const int status = process_.Finish(kTimeout);
    while (std::optional<std::string> line = process_.ReadLine(std::chrono::milliseconds(100))) seen_.push_back(*line);
    return status;
  }
  int Kill() { return process_.Kill(); }
  void Suspend() { process_.Pause(); }

 private:
  ChildProcess process_;
  std::vector<std::string> seen_;
};

// One ORB, one omniNames and one name-service handle for a test binary.
class FactorySuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The test ORB's options, but opening a connection to a hung peer ends
    // after two seconds: omniORB bounds connects only ORB-wide.
    const char* options[][2] = {
        {"endPoint", "giop:tcp:127.0.0.1:"},
        {"clientCallTimeOutPeriod", kCallTimeoutMs},
        {"clientConnectTimeOutPeriod", "2000"},
        {"verifyObjectExistsAndType", "0"},
        {nullptr, nullptr},
    };
    int argc = 0;
    orb_ = CORBA::ORB_init(argc, nullptr, "omniORB4", options);
    scratch_ = new ScratchFolder("factory_names");
    names_ = new OmniNames(scratch_->path());
    ASSERT_EQ("", names_->Start());
  }
  static void TearDownTestSuite() {
    NSClientLibrary ns;
    if (handle_) ns.TermNameService(&handle_);
    delete names_;
    delete scratch_;
    orb_->destroy();
    CORBA::release(orb_);
  }
  static OmniNames& names() { return *names_; }
  static std::string address() { return names_->address(); }
  static Dunlib400::SWCharString Wide(const std::string& text) {
    Dunlib400::SWCharString wide;
    wide.copyFrom(text);
    return wide;
  }
  static NS_Handle handle() {
    if (!handle_) {
      EXPECT_TRUE(Zeplibhelper400::YORVSimpleFactoryMgr::LocateNamingService(orb_, Wide(address()), handle_, false));
    }
    return handle_;
  }
  // The factory bound as {id, kind} in the context, as ResolveNS finds it.
  static ImplServ_YORVFactory_var Resolve(const char16_t* id, const char16_t* kind, const char16_t* context) {
    ID_Kind_Struct contextKey;
    ID_Kind_Struct factoryKey;
    nskey(contextKey, context, u"");
    nskey(factoryKey, id, kind);
    ImplServ_YORVFactory_var found;
    if (!Zeplibhelper400::YORVSimpleFactoryMgr::ResolveNS(handle(), contextKey, factoryKey, found))
      return ImplServ_YORVFactory::_nil();
    return found;
  }
  static bool Bound(const char16_t* id, const char16_t* kind, const char16_t* context) {
    return !CORBA::is_nil(Resolve(id, kind, context));
  }

  static CORBA::ORB_ptr orb_;
  static ScratchFolder* scratch_;
  static OmniNames* names_;
  static NS_Handle handle_;
};

inline CORBA::ORB_ptr FactorySuite::orb_ = CORBA::ORB::_nil();
inline ScratchFolder* FactorySuite::scratch_ = nullptr;
inline OmniNames* FactorySuite::names_ = nullptr;
inline NS_Handle FactorySuite::handle_ = nullptr;

}  // namespace ZepTest

#endif
