/*
 * Loads certificates from files and expects a chain to be accepted exactly when its last
 * certificate equals one in the trusted list.
 */
#include <zeplibhelper/trustdecider.h>

#include <gtest/gtest.h>

#include <memory>

#include "support/testcertificates.h"

using Zeplibhelper400::TrustDecider_impl;

TEST(TrustDeciderImpl, TrustsChainsEndingWithATrustedCertificate) {
  ZepTest::TestCertificates certs;
  ASSERT_EQ(certs.error(), "");
  auto load = [&](const char* name) {
    return FSSL_init()->create_certificate(FSSL_load_file((certs.dir() + "/" + name).c_str()));
  };
  const FSSL_Certificate ca = load("ca.pem");
  const FSSL_Certificate wrongCa = load("wrongca.pem");
  const FSSL_Certificate server = load("server.pem");
  const FSSL_Certificate rogue = load("rogue.pem");
  // Two loads of one file compare equal, so equality goes by certificate and not by load.
  EXPECT_EQ(ca, load("ca.pem"));
  EXPECT_NE(ca, wrongCa);

  TrustDecider_impl decider({wrongCa, ca});
  EXPECT_TRUE(decider.decide({ca}));
  EXPECT_TRUE(decider.decide({server, ca}));
  EXPECT_TRUE(decider.decide({rogue, wrongCa}));
  // The trusted certificate stands first here; only the last place counts.
  EXPECT_FALSE(decider.decide({ca, server}));
  EXPECT_FALSE(decider.decide({}));
  EXPECT_FALSE(TrustDecider_impl({}).decide({ca}));
}
