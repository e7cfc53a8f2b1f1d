/*
 * Checks the stages of OCI_Config in one process, mostly without a real ORB. Options come from an
 * argument string, the VLE_CMDLINE variable or a registry key; the first two stages turn them into
 * OBProperties, omniORB options, the FSSL context and VLE_SSL_JVMOPTIONS, and the last stage
 * reports an SSL failure that the earlier ones kept quiet about. All these targets are shared by
 * the whole process, so SetUp clears them, and tests that loop over cases which configure the
 * stages call it again for each one. Other tests cover host address comparison and what reaches
 * the logs.
 */
#include <zeplibhelper/corbainit.h>
#include <zeplibhelper/ociconfig.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <dunlib/env.h>
#include <dunlib/logcapture.h>
#include <dunlib/logger.h>
#include <dunlib/registry.h>
#include <dunlib/siserverexception.h>

#include <orb/fssl.h>
#include <orb/hostaddresses.h>
#include <orb/obproperties.h>
#include <orb/orbinit.h>

#include "support/scratchfolder.h"
#include "support/testcertificates.h"
#include "testsupport/environment.h"

using namespace Dunlib400;
using Zeplibhelper400::OCI_Config;

namespace {

SWCharString Wide(const std::string& narrow) {
  SWCharString wide;
  wide.copyFrom(narrow);
  return wide;
}

std::string Narrow(const SWCharString& wide) {
  std::string narrow;
  wide.copyTo(narrow);
  return narrow;
}

// An option can occur several times, as endPoint does with one entry for each address. Values "a"
// and "b" come back as "a | b", and an absent option as an empty string.
std::string Option(const OmniOrbTranslation& t, const std::string& name) {
  std::string joined;
  for (const auto& [n, v] : t.options) {
    if (n == name) joined += (joined.empty() ? "" : " | ") + v;
  }
  return joined;
}

class OCIConfigTest : public testing::Test {
 protected:
  // The certificates are made once and only read by the tests. A failure to make them is reported
  // by SetUp, before each test.
  static void SetUpTestSuite() { certs_ = std::make_unique<ZepTest::TestCertificates>(); }
  static void TearDownTestSuite() { certs_.reset(); }

  // Also called directly by the table tests, between their cases. Called that way, a failed ASSERT
  // leaves only this function and the case goes on.
  void SetUp() override {
    ASSERT_EQ(certs_->error(), "");
    SRegistry::UseInMemoryStoreForTesting();
    SEnv::PutEnv(u"VLE_CMDLINE=");
    SEnv::PutEnv(u"VLE_SSL_JVMOPTIONS=");
    OBProperties::init()->clearForTesting();
    // A context left by an earlier case would make has_context true even where SSL was never set
    // up.
    FSSL_init()->set_context(nullptr);
  }
  void TearDown() override {
    SEnv::PutEnv(u"VLE_CMDLINE=");
    SEnv::PutEnv(u"VLE_SSL_JVMOPTIONS=");
    SRegistry::UseFileStore();
  }

  // The SSL settings of the server's files, then `extra`.
  static std::string SslOptions(const std::string& extra = "") {
    return "-ssl_certdir=" + certs_->dir() +
           " -ssl_mycertificate=server.pem -ssl_trustedcertificate=ca.pem -ssl_mykey=server.key"
           " -ssl_mykey_passphrase=pass.txt " +
           extra;
  }
  static CParamLineArgs Args(const std::string& text) { return CParamLineArgs(Wide(text)); }

  // A null registry selects the overloads that take none. Both branches run as a client-type
  // process and stop before the last stage, so a test can look at the settings in between.
  static void RunFirstStages(const CParamLineArgs& args, const Registry* registry) {
    if (registry) {
      OCI_Config::Initialize_BeforeORBInit(args, *registry, OCI_Config::ServerType_Client);
      OCI_Config::Initialize_BeforeBOAInit(args, *registry);
    } else {
      OCI_Config::Initialize_BeforeORBInit(args, OCI_Config::ServerType_Client);
      OCI_Config::Initialize_BeforeBOAInit(args);
    }
  }
  // Nil references are enough here because these tests look at the stage's verdict on the earlier
  // SSL setup, not at a running ORB.
  static bool RunLastStage(const CParamLineArgs& args) {
    return OCI_Config::Initialize_AfterORBBOAInit(args, CORBA::ORB::_nil(), CORBA::BOA::_nil());
  }

  static inline std::unique_ptr<ZepTest::TestCertificates> certs_;
};

// A plain acceptor without IPv4: one endpoint on each IPv6 address of this
// host, never "[::]", which takes IPv4 connections too.
std::string IPv6OnlyEndpoints(const std::string& port) {
  // Joined in the same way as Option does, so the two strings can be compared. With addresses A
  // and B and port 4100 the result is "giop:tcp:[A]:4100 | giop:tcp:[B]:4100". A host without IPv6
  // gets the loopback endpoint with an open port, since nothing may be offered to the outside.
  std::string endpoints;
  for (const std::string& address : OBHostIPv6Addresses())
    endpoints += (endpoints.empty() ? "" : " | ") + ("giop:tcp:[" + address + "]:" + port);
  return endpoints.empty() ? "giop:tcp:127.0.0.1:" : endpoints;
}

}  // namespace

TEST_F(OCIConfigTest, ProtocolSettingsBecomePropertiesAndOmniOptions) {
  const struct {
    const char* name;
    std::string options;
    // The two forms differ when both plain stacks are off and SSL is not asked for: only the form
    // without a registry also sets ooc.fssl.add_fssl_connector to false.
    bool withRegistry;
    OBPropertyMap properties;  // besides ooc.boa.port=4100, set by the host
    // Switching off one IP version leaves the client on tcp; it takes both to get "* none". Mixed
    // lets the client use SSL and plain connections, while its server side offers SSL alone.
    const char* client;
    std::string endpoints;
    std::string server;
    // This can differ from the protocol asked for: Mixed with both plain stacks off has only SSL
    // left, so the value is "ssl".
    const char* jvmProtocol;  // "" when SSL is not set up
  } cases[] = {
      {"no protocol", "", true,
       {{"ooc.fssl.add_fssl_connector", "false"}, {"ooc.fssl.add_fssl_acceptor", "false"}},
       "* tcp", "giop:tcp::4100", "* tcp", ""},
      {"plain, IPv4 off", "-protocol=iiop -ipv4_server=false", true,
       {{"ooc.fssl.add_fssl_connector", "false"},
        {"ooc.boa.add_iiop_acceptor", "false"},
        {"ooc.fssl.add_fssl_acceptor", "false"}},
       "* tcp", IPv6OnlyEndpoints("4100"), OBHostIPv6Addresses().empty() ? "* none" : "* tcp", ""},
      {"plain, IPv6 switch in capitals", "-ipv6_server=False", true,
       {{"ooc.fssl.add_fssl_connector", "false"}, {"ooc.fssl.add_fssl_acceptor", "false"}},
       "* tcp", "giop:tcp::4100", "* tcp", ""},
      {"both stacks off, registry form", "-ipv4_server=false -ipv6_server=false", true,
       {{"ooc.orb.add_iiop_connector", "false"},
        {"ooc.boa.add_iiop_acceptor", "false"},
        {"ooc.boa.add_iiop_acceptor6", "false"},
        {"ooc.fssl.add_fssl_acceptor", "false"}},
       "* none", "giop:tcp:127.0.0.1:", "* none", ""},
      {"both stacks off, form without registry", "-ipv4_server=false -ipv6_server=false", false,
       {{"ooc.orb.add_iiop_connector", "false"},
        {"ooc.fssl.add_fssl_connector", "false"},
        {"ooc.boa.add_iiop_acceptor", "false"},
        {"ooc.boa.add_iiop_acceptor6", "false"},
        {"ooc.fssl.add_fssl_acceptor", "false"}},
       "* none", "giop:tcp:127.0.0.1:", "* none", ""},
      {"SSL only", SslOptions("-protocol=sSl"), true,
       {{"ooc.orb.add_iiop_connector", "false"},
        {"ooc.boa.add_iiop_acceptor", "false"},
        {"ooc.boa.add_iiop_acceptor6", "false"},
        {"ooc.fssl.port", "4100"}},
       "* ssl", "giop:ssl::4100", "* ssl", "ssl"},
      {"Mixed", SslOptions("-protocol=Mixed"), true,
       {{"ooc.boa.add_iiop_acceptor", "false"}, {"ooc.boa.add_iiop_acceptor6", "false"}, {"ooc.fssl.port", "4100"}},
       "* ssl,tcp", "giop:ssl::4100", "* ssl", "mixed"},
      {"Mixed without plain stacks", SslOptions("-protocol=mixed -ipv4_server=false -ipv6_server=false"), true,
       {{"ooc.orb.add_iiop_connector", "false"},
        {"ooc.boa.add_iiop_acceptor", "false"},
        {"ooc.boa.add_iiop_acceptor6", "false"},
        {"ooc.fssl.port", "4100"}},
       "* ssl", "giop:ssl::4100", "* ssl", "ssl"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Comes after SetUp, which clears all properties. The port must turn up again in the
    // endpoints, as in "giop:tcp::4100", and for SSL also in ooc.fssl.port.
    OBProperties::init()->setProperty("ooc.boa.port", "4100");
    CompanyRegistry registry(u"KVR");
    RunFirstStages(Args(c.options), c.withRegistry ? &registry : nullptr);

    OBPropertyMap expected = c.properties;
    expected["ooc.boa.port"] = "4100";
    // Whole maps are compared, so a property set in addition to the listed ones fails the case
    // just as a missing one does.
    EXPECT_EQ(OBProperties::init()->getProperties(), expected);
    const OmniOrbTranslation omni = OBCurrentOmniOptions();
    EXPECT_EQ(Option(omni, "clientTransportRule"), c.client);
    EXPECT_EQ(Option(omni, "endPoint"), c.endpoints);
    EXPECT_EQ(Option(omni, "serverTransportRule"), c.server);
    EXPECT_EQ(FSSL_init()->has_context(), *c.jvmProtocol != 0);
    const std::string jvm = Narrow(SEnv::GetEnv(u"VLE_SSL_JVMOPTIONS"));
    if (*c.jvmProtocol) {
      // The file names are passed on as they were given, without the folder, and -Dpassphrase
      // carries the file's name.
      EXPECT_EQ(jvm, "-Dvelmarch.orb.oci.protocol=" + std::string(c.jvmProtocol) + " -DcertDir=" + certs_->dir() +
                         " -DsslCert=server.pem -DtrustedCert=ca.pem -DsslKey=server.key -Dpassphrase=pass.txt");
    } else {
      EXPECT_EQ(jvm, "");
    }
    // The last stage succeeds for plain settings too, not only after SSL was set up.
    EXPECT_TRUE(RunLastStage(Args(c.options)));
  }
}

TEST_F(OCIConfigTest, SettingsComeFromEnvironmentThenArgumentsThenRegistry) {
  CompanyRegistry registry(u"KVR");
  registry.WriteValue(u"CommunicationProtocol", u"ssl");
  registry.WriteValue(u"ipv4_server", u"false");
  bool ssl = false, v4 = true, v6 = true;

  OCI_Config::readProtocolSettings(CParamLineArgs(), &registry, true, ssl, v4, v6);
  EXPECT_TRUE(ssl);
  // SSL alone switches off both plain stacks, including IPv6, for which the registry holds no
  // value.
  EXPECT_FALSE(v4 || v6);
  // The three variables still hold the results of the call above, so this also shows that every
  // output is written anew: without settings the result is plain, with both stacks on.
  OCI_Config::readProtocolSettings(CParamLineArgs(), nullptr, true, ssl, v4, v6);
  EXPECT_FALSE(ssl);
  EXPECT_TRUE(v4 && v6);

  // An empty value on a command line counts as found: plain IIOP, and the registry is not read.
  OCI_Config::readProtocolSettings(Args("-protocol="), &registry, true, ssl, v4, v6);
  EXPECT_FALSE(ssl);
  // The empty value ends the search for the protocol only. The IPv4 switch is not on the command
  // line and still comes from the registry as false.
  EXPECT_FALSE(v4);
  EXPECT_TRUE(v6);

  // The environment wins on both counts: mixed over the ssl of the arguments, and IPv4 on over the
  // false in the registry.
  SEnv::PutEnv(u"VLE_CMDLINE=-protocol=mixed -ipv4_server=true");
  OCI_Config::readProtocolSettings(Args("-protocol=ssl"), &registry, true, ssl, v4, v6);
  EXPECT_TRUE(ssl && v4 && v6);
  // With the same inputs but false as third argument, the result is SSL with neither plain stack.
  OCI_Config::readProtocolSettings(Args("-protocol=ssl"), &registry, false, ssl, v4, v6);
  EXPECT_TRUE(ssl);
  EXPECT_FALSE(v4 || v6);
}

TEST_F(OCIConfigTest, ServerTypeZeroConfiguresNothing) {
  // The environment holds a complete and valid SSL setup, so it is the server type alone that
  // keeps everything empty.
  SEnv::PutEnv(Wide("VLE_CMDLINE=-protocol=ssl " + SslOptions()));
  OCI_Config::Initialize_BeforeORBInit(CParamLineArgs(), OCI_Config::ServerType_None);
  EXPECT_TRUE(OBProperties::init()->getProperties().empty());
  EXPECT_FALSE(FSSL_init()->has_context());
  EXPECT_EQ(SEnv::GetEnv(u"VLE_SSL_JVMOPTIONS"), SWCharString());
}

TEST_F(OCIConfigTest, SslFailuresLeaveTheLastStageOnly) {
  const std::string dir = certs_->dir();
  // Starts with a blank, so in the row "no own certificate" the option before it gets an empty
  // value. That counts as missing, just like an option that is not there.
  const std::string rest = " -ssl_trustedcertificate=ca.pem -ssl_mykey=server.key -ssl_mykey_passphrase=pass.txt";
  const struct {
    const char* name;
    std::string options;
    // Ties each row to one exception type: 61834 to a missing argument, 61835 to a file that could
    // not be loaded, 61838 to a bad certificate and 61836 to a bad key. Each catch block below
    // compares its own number, so the wrong type fails the row.
    uint32_t messageId;
    std::string parameter;  // in the server form's text
  } cases[] = {
      {"no certificate folder", "", 61834, "ssl_certdir"},
      {"no own certificate", "-ssl_certdir=" + dir + " -ssl_mycertificate=" + rest, 61834, "ssl_mycertificate"},
      {"no pass-phrase file",
       "-ssl_certdir=" + dir + " -ssl_mycertificate=server.pem -ssl_trustedcertificate=ca.pem -ssl_mykey=server.key",
       61834, "ssl_mykey_passphrase"},
      {"trusted file missing",
       "-ssl_certdir=" + dir + " -ssl_mycertificate=server.pem -ssl_trustedcertificate=ca.pem;gone.pem "
                               "-ssl_mykey=server.key -ssl_mykey_passphrase=pass.txt",
       61835, dir + "/gone.pem"},
      {"pass-phrase file missing",
       "-ssl_certdir=" + dir + " -ssl_mycertificate=server.pem -ssl_trustedcertificate=ca.pem "
                               "-ssl_mykey=server.key -ssl_mykey_passphrase=gone.txt",
       61835, dir + "/gone.txt"},
      {"own certificate expired",
       "-ssl_certdir=" + dir + " -ssl_mycertificate=expired.pem -ssl_trustedcertificate=ca.pem "
                               "-ssl_mykey=expired.key -ssl_mykey_passphrase=pass.txt",
       61835, dir + "/expired.pem"},
      {"not a certificate", "-ssl_certdir=" + dir + " -ssl_mycertificate=wrongpass.txt" + rest, 61838, ""},
      {"wrong pass phrase",
       "-ssl_certdir=" + dir + " -ssl_mycertificate=server.pem -ssl_trustedcertificate=ca.pem "
                               "-ssl_mykey=server.key -ssl_mykey_passphrase=wrongpass.txt",
       61836, ""},
      {"key file missing",
       "-ssl_certdir=" + dir + " -ssl_mycertificate=server.pem -ssl_trustedcertificate=ca.pem "
                               "-ssl_mykey=gone.key -ssl_mykey_passphrase=pass.txt",
       61836, ""},
      {"key of another certificate", "-ssl_certdir=" + dir + " -ssl_mycertificate=client.pem" + rest, 61836, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const CParamLineArgs args = Args("-protocol=ssl " + c.options);
    CompanyRegistry registry(u"KVR");
    // The first stages must stay silent even though SSL has already failed; the error belongs to
    // the last stage.
    EXPECT_NO_THROW(RunFirstStages(args, &registry));
    EXPECT_FALSE(FSSL_init()->has_context());
    // A failed SSL setup closes the client's transports altogether. It must not fall back to plain
    // connections when SSL was asked for.
    EXPECT_EQ(Option(OBCurrentOmniOptions(), "clientTransportRule"), "* none");

    try {
      RunLastStage(args);
      // Does not end the test, so the server form and the remaining rows are still checked.
      ADD_FAILURE() << "no exception";
    } catch (const OCI_Config::Exception_MissingArgument& e) {
      EXPECT_EQ(c.messageId, 61834u);
      EXPECT_EQ(Narrow(e.optionName), c.parameter);
    } catch (const OCI_Config::Exception_LoadingFile& e) {
      EXPECT_EQ(c.messageId, 61835u);
      EXPECT_EQ(Narrow(e.path), c.parameter);
      // A missing trusted file carries no further detail, while the missing pass-phrase file and
      // the expired certificate do. The std::string makes this a comparison of text, not of
      // pointers.
      EXPECT_EQ(e.detail.isEmpty(), c.name == std::string("trusted file missing"));
      if (c.name == std::string("own certificate expired")) {
        // Only the beginning is compared, because the dates that follow depend on when the
        // certificate was made.
        EXPECT_EQ(Narrow(e.detail).rfind("The certificate is not valid now: it is valid from ", 0), 0u)
            << Narrow(e.detail);
      }
    } catch (const FSSL_Manager::BadCertificate&) {
      EXPECT_EQ(c.messageId, 61838u);
    } catch (const FSSL_Manager::BadKey&) {
      EXPECT_EQ(c.messageId, 61836u);
    }

    // Created after the first attempt, so the traces checked below come from the server form
    // alone.
    SLogCapture capture;
    try {
      // No earlier stage is repeated here. The last stage has to report the same failure a second
      // time, now as an SIServerException with code 3 and a readable text.
      OCI_Config::Initialize_AfterORBBOAInit_Server(args, registry, CORBA::ORB::_nil(), CORBA::BOA::_nil());
      ADD_FAILURE() << "no exception";
    } catch (const SIServerException& e) {
      EXPECT_EQ(e.getCode(), 3);
      EXPECT_EQ(e.getText(), e.getDetail());
      const std::string text = Narrow(e.getText());
      EXPECT_NE(text.find(c.parameter), std::string::npos) << text;
      EXPECT_EQ(text.find("[message"), std::string::npos) << text;
      ASSERT_FALSE(capture.Traces().empty());
      // The text thrown is also the last thing traced, so the log and the caller see the same
      // message.
      EXPECT_EQ(capture.Traces().back().text, e.getText());
    }
  }
}

TEST_F(OCIConfigTest, PassPhraseStaysOutOfTracesOptionsAndEnvironment) {
  SLogCapture capture;
  const CParamLineArgs args = Args(SslOptions("-protocol=ssl"));
  RunFirstStages(args, nullptr);
  EXPECT_TRUE(RunLastStage(args));
  // Makes the search below meaningful: with a context in place the key has been opened, so the
  // phrase really was in use in this process.
  ASSERT_TRUE(FSSL_init()->has_context());

  const std::string phrase = ZepTest::TestCertificates::kPassPhrase;
  bool begin = false;
  for (const STraceRecord& trace : capture.Traces()) {
    EXPECT_EQ(Narrow(trace.text).find(phrase), std::string::npos);
    // Shows that traces were captured at all; an empty capture would pass the search for the
    // phrase without proving anything.
    begin = begin || trace.text == u"Begin SSL initialization";
  }
  EXPECT_TRUE(begin);
  for (const auto& [name, value] : OBProperties::init()->getProperties()) EXPECT_EQ(value.find(phrase), std::string::npos);
  for (const auto& [name, value] : OBCurrentOmniOptions().options) EXPECT_EQ(value.find(phrase), std::string::npos);
  EXPECT_EQ(Narrow(SEnv::GetEnv(u"VLE_SSL_JVMOPTIONS")).find(phrase), std::string::npos);
}

TEST_F(OCIConfigTest, JvmOptionsKeptWhenEqualWithoutCaseBlankPassPhraseFileName) {
  // Ends in "-Dpassphrase=" because a file name made only of blanks is treated as empty.
  const std::string expected = "-Dvelmarch.orb.oci.protocol=ssl -DcertDir=" + certs_->dir() +
                               " -DsslCert=server.pem -DtrustedCert=ca.pem -DsslKey=plain.key -Dpassphrase=";
  SEnv::PutEnv(Wide("VLE_SSL_JVMOPTIONS=" + expected));
  // The inner quotes keep the two blanks together as the value of one argument.
  SEnv::PutEnv(Wide("VLE_CMDLINE=-ssl_certdir=" + certs_->dir() +
                    " -ssl_mycertificate=server.pem -ssl_trustedcertificate=ca.pem"
                    " -ssl_mykey=plain.key \"-ssl_mykey_passphrase=  \" -protocol=SSL"));
  RunFirstStages(CParamLineArgs(), nullptr);
  // A blank pass-phrase file name is no error, unlike a missing option: plain.key is loaded
  // without one.
  EXPECT_TRUE(FSSL_init()->has_context());
  EXPECT_EQ(Narrow(SEnv::GetEnv(u"VLE_SSL_JVMOPTIONS")), expected);

  std::string upper = expected;
  // The cast matters because toupper is undefined for negative values, which a plain char can
  // have.
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  SEnv::PutEnv(Wide("VLE_SSL_JVMOPTIONS=" + upper));
  RunFirstStages(CParamLineArgs(), nullptr);
  // The check above cannot tell a kept value from one written again, as both look the same. Here a
  // rewrite would bring back the lower-case letters, so finding the capitals proves that the value
  // was left alone.
  EXPECT_EQ(Narrow(SEnv::GetEnv(u"VLE_SSL_JVMOPTIONS")), upper);
}

TEST_F(OCIConfigTest, HostAddressMismatchIsReportedOnce) {
  const SIArray<SWCharString> two{u"10.0.0.1", u"fe80::1"};
  // The same two addresses in another order and with capitals, which must still count as equal.
  const SIArray<SWCharString> twoReordered{u"FE80::1", u"10.0.0.1"};
  const SIArray<SWCharString> three{u"10.0.0.1", u"fe80::1", u"10.0.0.2"};
  const SIArray<SWCharString> other{u"10.0.0.1", u"10.0.0.9"};
  const struct {
    const char* name;
    // Refers to the arrays above. In the rows with {} it binds to an empty temporary, which the
    // braces of the aggregate keep alive as long as cases itself.
    const SIArray<SWCharString>& host;
    const SIArray<SWCharString>& canonical;
    // Expected number of assertions and also of events, since each mismatch gives one of both. A
    // name without any address is no mismatch and leads only to a trace.
    size_t reports;
    const char16_t* trace;
  } cases[] = {
      {"same addresses, other order", two, twoReordered, 0, nullptr},
      {"one list longer", two, three, 1, nullptr},
      {"one address differs", two, other, 1, nullptr},
      {"host name without address", {}, two, 0, u"Warning: The hostName box does not map to any ip address but the "
                                                 u"canonical name box.example.com does."},
      {"canonical name without address", two, {}, 0, u"Warning: The canonical name box.example.com does not map to "
                                                      u"any ip address but the hostName box does."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SLogCapture capture;
    // The addresses are passed in, so the comparison needs no name lookup and gives the same
    // result on every machine.
    OCI_Config::checkHostAddresses(u"box", u"box.example.com", c.host, c.canonical);
    EXPECT_EQ(capture.Assertions().size(), c.reports);
    const auto events = capture.Events();
    ASSERT_EQ(events.size(), c.reports);
    if (c.reports) {
      EXPECT_EQ(events[0].category, 28);
      EXPECT_EQ(events[0].messageId, 35730u);
      ASSERT_EQ(events[0].params.size(), 1u);
      EXPECT_EQ(events[0].params[0], capture.Assertions()[0].message);
      const std::string text = Narrow(events[0].params[0]);
      EXPECT_NE(text.find("box.example.com"), std::string::npos);
      // Each address is listed with a blank before it, in the order of the host's list.
      EXPECT_NE(text.find(" 10.0.0.1 fe80::1"), std::string::npos) << text;
    }
    if (c.trace) {
      ASSERT_EQ(capture.Traces().size(), 1u);
      EXPECT_EQ(capture.Traces()[0].text, SWCharString(c.trace));
    }
  }
  SLogCapture quiet;
  OCI_Config::checkHostNameConsistency();  // this machine: at most one report, never a failure
  EXPECT_LE(quiet.Events().size(), 1u);
}

// Every setting read from a broken file adds no second record.
TEST_F(OCIConfigTest, UnreadableRegistryFileIsOneEventRecord) {
  ZepTest::ScratchFolder scratch("ociconfig_test");
  ZepTest::SetEnvironmentVariable("ZEP_REGISTRY_DIR", scratch.path().string());
  SRegistry::UseFileStore();
  // This is valid JSON but an array instead of an object, so it is refused for its shape and not
  // for its syntax.
  std::ofstream(scratch.path() / "machine.json") << "[]";
  SLogCapture capture;
  CompanyRegistry registry(u"KVR");
  // Both stages look up several settings in the same unreadable file, which gives them many
  // chances to repeat the record.
  RunFirstStages(CParamLineArgs(), &registry);
  ZepTest::UnsetEnvironmentVariable("ZEP_REGISTRY_DIR");
  int records = 0;
  for (const SEventRecord& event : capture.Events()) {
    // Events with other numbers may occur and are not the subject here; only the records about the
    // file are counted.
    if (event.messageId != 35732u) continue;
    ++records;
    ASSERT_EQ(event.params.size(), 2u);
    EXPECT_EQ(Narrow(event.params[0]), (scratch.path() / "machine.json").string());
  }
  EXPECT_EQ(records, 1);
}

// With every trace level on and the real outputs in files, neither the key's
// pass phrase nor a SOCKS password is written anywhere.
TEST_F(OCIConfigTest, SecretsReachNoRealOutputAtTheHighestTraceLevel) {
  ZepTest::ScratchFolder scratch("ociconfig_secrets");
  const std::filesystem::path trace = scratch.path() / "trace.log", events = scratch.path() / "events.log";
  // The largest signed 32-bit value.
  ZepTest::SetEnvironmentVariable("ZEP_TRACE", "2147483647");
  ZepTest::SetEnvironmentVariable("ZEP_TRACE_FILE", trace.string());
  ZepTest::SetEnvironmentVariable("ZEP_EVENTLOG", events.string());
  // The variables have to be set before this call, so that the logger starts with them.
  ASSERT_TRUE(SLogger::Initialize({SAnsiString("ociconfig_test")}));

  const std::string socksPassword = "s0cks-p@ss";
  CompanyRegistry socks(u"SocksServers/1");
  // Only the first element spells out its type. The element type of the list is deduced from it,
  // and the other braces are converted to it.
  for (const auto& [name, value] : {std::pair<const char16_t*, SWCharString>{u"Version", u"5"},
                                    {u"Host", u"proxy"},
                                    {u"Port", u"1080"},
                                    {u"Authentication", u"1"},
                                    {u"UserName", u"user"},
                                    {u"Password", Wide(socksPassword)}})
    socks.WriteValue(name, value);
  Zeplibhelper400::CORBA_Init::AddSocksProperty();
  const CParamLineArgs args = Args(SslOptions("-protocol=ssl"));
  RunFirstStages(args, nullptr);
  EXPECT_TRUE(RunLastStage(args));
  // Ends logging before the files are read back, so that the search covers everything written.
  SLogger::Terminate();
  for (const char* name : {"ZEP_TRACE", "ZEP_TRACE_FILE", "ZEP_EVENTLOG"}) ZepTest::UnsetEnvironmentVariable(name);

  // A file that cannot be opened gives an empty string, and the searches for expected text below
  // then fail.
  auto text = [](const std::filesystem::path& path) {
    std::ostringstream out;
    out << std::ifstream(path).rdbuf();
    return out.str();
  };
  const std::string written = text(trace) + text(events);
  // These two finds come first because they prove that the SSL setup and the SOCKS event were
  // written. Without them, empty files would pass the searches for the secrets.
  EXPECT_NE(written.find("Begin SSL initialization"), std::string::npos);
  EXPECT_NE(written.find("message=35731"), std::string::npos);
  EXPECT_EQ(written.find(ZepTest::TestCertificates::kPassPhrase), std::string::npos);
  EXPECT_EQ(written.find(socksPassword), std::string::npos);
}
