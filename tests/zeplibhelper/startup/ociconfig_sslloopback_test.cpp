// A real SSL call between two processes. This process is the client: its
// ORB is started once, through the start-up stages, trusting ca.pem and
// presenting client.pem; each test starts one server peer (ssl_peer).

#include <zeplibhelper/ociconfig.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <dunlib/paramlineargs.h>

#include <orb/fssl.h>
#include <orb/obproperties.h>
#include <orb/orbinit.h>

#include <testsupport/childprocess.h>

#include "support/testcertificates.h"

using Zeplibhelper400::OCI_Config;

namespace {

// Applies to each single ReadLine or Finish, not to a test as a whole.
constexpr std::chrono::seconds kPeerTimeout{30};

class OCIConfigSslLoopbackTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    certs_ = std::make_unique<ZepTest::TestCertificates>();
    // orb_ stays nil on this path, and SetUp then fails each test with the certificate error as
    // its message.
    if (!certs_->error().empty()) return;
    const std::string options = "-protocol=ssl -ssl_certdir=" + certs_->dir() +
                                " -ssl_mycertificate=client.pem -ssl_trustedcertificate=ca.pem"
                                " -ssl_mykey=client.key -ssl_mykey_passphrase=pass.txt";
    Dunlib400::SWCharString text;
    text.copyFrom(options);
    const Dunlib400::CParamLineArgs args(text);
    OBProperties::init();
    // The order of the stages is fixed: the SSL context has to exist before CORBA_ORB_init, and
    // the BOA settings before BOA_init. An ORB made first is refused by the last stage, as the
    // test with mode "late" shows.
    OCI_Config::Initialize_BeforeORBInit(args, OCI_Config::ServerType_Client);
    // The endpoint leaves the port open, so omniORB picks a free one on the loopback address. The
    // timeouts are in milliseconds, 20 seconds each. The last option makes a failed dynamic call
    // throw its system exception, which Echo relies on to catch it.
    const char* argv[] = {"client", "-ORBendPoint", "giop:tcp:127.0.0.1:", "-ORBclientCallTimeOutPeriod", "20000",
                          "-ORBclientConnectTimeOutPeriod", "20000", "-ORBdiiThrowsSysExceptions", "1", nullptr};
    // Counts the nine strings and leaves out the closing null pointer.
    int argc = 9;
    orb_ = CORBA_ORB_init(argc, const_cast<char**>(argv));
    OCI_Config::Initialize_BeforeBOAInit(args);
    boa_ = orb_->BOA_init(argc, const_cast<char**>(argv), "omniORB4_BOA");
    OCI_Config::Initialize_AfterORBBOAInit(args, orb_, boa_);
  }
  static void TearDownTestSuite() {
    // The BOA reference is given up before the ORB is destroyed. The nil check covers a suite
    // whose setup stopped early.
    boa_ = CORBA::BOA::_nil();
    if (!CORBA::is_nil(orb_)) orb_->destroy();
    orb_ = CORBA::ORB::_nil();
    certs_.reset();
  }

  void SetUp() override {
    ASSERT_EQ(certs_->error(), "");
    ASSERT_FALSE(CORBA::is_nil(orb_));
  }

  // line stays empty when the peer gives no output in time or ends first; the tests then fail on
  // their comparison with the expected start.
  struct Peer {
    std::unique_ptr<ZepTest::ChildProcess> process;
    std::string line;
    std::vector<std::string> warnings;
  };

  // With StdoutAndStderr, `line` is the first line that is not a warning of
  // omniORB's; `warnings` holds those before it.
  static Peer StartPeer(const std::vector<std::string>& args,
                        ZepTest::ChildProcess::Output output = ZepTest::ChildProcess::Output::StdoutOnly) {
    Peer peer;
    const char* binDir = std::getenv("ZEP_TEST_BIN_DIR");
    peer.process =
        std::make_unique<ZepTest::ChildProcess>(std::string(binDir ? binDir : ".") + "/ssl_peer", args, output);
    while (auto line = peer.process->ReadLine(kPeerTimeout)) {
      // rfind with position 0 matches at the start of the line only, so it is a prefix test.
      if (line->rfind("omniORB: ", 0) != 0) {
        peer.line = *line;
        break;
      }
      peer.warnings.push_back(*line);
    }
    return peer;
  }

  // The mode comes first because the peer takes it ahead of the options. The file names are
  // relative to the folder in -ssl_certdir.
  static std::vector<std::string> StageArgs(const char* certificate, const char* key, const char* passFile,
                                            const char* mode = "stages") {
    return {mode,
            "-protocol=ssl",
            "-ssl_certdir=" + certs_->dir(),
            std::string("-ssl_mycertificate=") + certificate,
            "-ssl_trustedcertificate=ca.pem",
            std::string("-ssl_mykey=") + key,
            std::string("-ssl_mykey_passphrase=") + passFile};
  }

  // The echo of "hello", or the name of the system exception the call raised.
  static std::string Echo(const std::string& ior) {
    try {
      CORBA::Object_var object = orb_->string_to_object(ior.c_str());
      CORBA::Request_var request = object->_request("echo");
      request->add_in_arg() <<= "hello";
      // The dynamic interface has no stub to tell it the result type, so it must be set before
      // invoke for the reply to be decoded.
      request->set_return_type(CORBA::_tc_string);
      request->invoke();
      const char* reply = nullptr;
      request->return_value() >>= reply;
      // The extracted text belongs to the request, so it is copied into the returned string before
      // request is released.
      return reply ? reply : "";
    } catch (const CORBA::SystemException& e) {
      return std::string("CORBA::") + e._name();
    }
  }

  static inline std::unique_ptr<ZepTest::TestCertificates> certs_;
  static inline CORBA::ORB_var orb_;
  static inline CORBA::BOA_var boa_;
};

}  // namespace

TEST_F(OCIConfigSslLoopbackTest, TrustedCertificatesCarryTheCall) {
  ASSERT_TRUE(FSSL_init()->has_context());
  Peer peer = StartPeer(StageArgs("server.pem", "server.key", "pass.txt"));
  ASSERT_EQ(peer.line.rfind("IOR:", 0), 0u) << peer.line;
  // The peer must still be serving at this point, so its exit code is collected only after the
  // call.
  EXPECT_EQ(Echo(peer.line), "hello");
  EXPECT_EQ(peer.process->Finish(kPeerTimeout), 0);
}

// omniORB's SSL transport, when loaded without a context, warns at ORB_init
// and is disabled: a plain process does not load it, an SSL one has its context.
TEST_F(OCIConfigSslLoopbackTest, NeitherAPlainNorAnSslPeerGetsTheSslTransportsWarning) {
  const struct {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"plain IIOP", {"stages", "-protocol=iiop"}},
      {"SSL", StageArgs("server.pem", "server.key", "pass.txt")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The warnings go to stderr. With the default output they would not be read, and the check for
    // none would pass whatever the peer did.
    Peer peer = StartPeer(c.args, ZepTest::ChildProcess::Output::StdoutAndStderr);
    ASSERT_EQ(peer.line.rfind("IOR:", 0), 0u) << peer.line;
    EXPECT_EQ(peer.warnings, std::vector<std::string>());
    EXPECT_EQ(peer.process->Finish(kPeerTimeout), 0);
  }
}

TEST_F(OCIConfigSslLoopbackTest, UntrustedAndAppendedChainsFailTheHandshake) {
  // The second row runs the peer in its "rogue" mode: adding the trusted CA to a chain must not
  // make the client accept it.
  const struct {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"issued by another CA", StageArgs("rogue.pem", "rogue.key", "pass.txt")},
      {"trusted CA appended to the chain", {"rogue", certs_->dir()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Peer peer = StartPeer(c.args);
    ASSERT_EQ(peer.line.rfind("IOR:", 0), 0u) << peer.line;
    // The server itself starts and ends normally, with an IOR and exit code 0. The refusal shows
    // only in the call, as TRANSIENT.
    EXPECT_EQ(Echo(peer.line), "CORBA::TRANSIENT");
    EXPECT_EQ(peer.process->Finish(kPeerTimeout), 0);
  }
}

TEST_F(OCIConfigSslLoopbackTest, KeyFailuresStopTheServerWithItsMessage) {
  const struct {
    const char* name;
    const char* key;
    const char* passFile;
  } cases[] = {
      {"wrong pass phrase", "server.key", "wrongpass.txt"},
      {"key file missing", "gone.key", "pass.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Peer peer = StartPeer(StageArgs("server.pem", c.key, c.passFile));
    // The error takes the place of the IOR as first line, and the exit code is 1, so the server
    // never gets as far as offering an object.
    EXPECT_EQ(peer.line.rfind("ERROR The SSL private key could not be used", 0), 0u) << peer.line;
    EXPECT_EQ(peer.process->Finish(kPeerTimeout), 1);
  }
}

TEST_F(OCIConfigSslLoopbackTest, AnExpiredOwnCertificateStopsTheServerWithItsDates) {
  Peer peer = StartPeer(StageArgs("expired.pem", "expired.key", "pass.txt"));
  // The comparison stops before the dates, which depend on when the certificates were made.
  EXPECT_EQ(peer.line.rfind("ERROR The SSL file " + certs_->dir() + "/expired.pem could not be loaded. The certificate "
                            "is not valid now: it is valid from ",
                            0),
            0u)
      << peer.line;
  EXPECT_EQ(peer.process->Finish(kPeerTimeout), 1);
}

TEST_F(OCIConfigSslLoopbackTest, SslLeftToTheLastStageMeetsAnOrbThatExistsAlready) {
  // The first stage with server type 0 sets nothing; the last one finds the ORB made.
  Peer peer = StartPeer(StageArgs("server.pem", "server.key", "pass.txt", "late"));
  EXPECT_EQ(peer.line,
            "ERROR CORBA::BAD_INV_ORDER OCI_Config - SSL must be set up before the ORB is created: run "
            "Initialize_BeforeORBInit with a non-zero server type");
  EXPECT_EQ(peer.process->Finish(kPeerTimeout), 1);
}
