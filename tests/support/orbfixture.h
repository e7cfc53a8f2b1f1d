#ifndef ZEPTEST_ORBFIXTURE_H
#define ZEPTEST_ORBFIXTURE_H

// One test ORB per test binary (testorb.h), created before the first test and
// destroyed after the last; tests reach it through TestOrb(). Including this
// header registers it. StartPeer starts a helper program of the test build
// (found through ZEP_TEST_BIN_DIR) that prints its IORs one a line.
//
//   #include "support/orbfixture.h"
//   ZepTest::Peer peer = ZepTest::StartPeer("idl_peer", 3);
//   ASSERT_EQ("", peer.error);
//   CORBA::Object_var store = ZepTest::TestOrb()->string_to_object(peer.iors[0].c_str());

#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <testsupport/childprocess.h>

#include "testorb.h"

namespace ZepTest {

class OrbEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { orb_ = InitTestOrb(); }
  void TearDown() override {
    if (!CORBA::is_nil(orb_)) orb_->destroy();
    orb_ = CORBA::ORB::_nil();
  }
  static CORBA::ORB_ptr orb() { return orb_.in(); }

 private:
  static inline CORBA::ORB_var orb_;
};

inline ::testing::Environment* const kOrbEnvironment =
    ::testing::AddGlobalTestEnvironment(new OrbEnvironment);

inline CORBA::ORB_ptr TestOrb() { return OrbEnvironment::orb(); }

constexpr std::chrono::seconds kPeerTimeout{30};

struct Peer {
  std::unique_ptr<ChildProcess> process;
  std::vector<std::string> iors;
  std::string error;  // why it did not start; empty when it did
};

// Starts the helper and reads its first iorCount lines. Failures go to
// Peer::error (a failure in SetUpTestSuite would only skip the tests).
inline Peer StartPeer(const std::string& program, size_t iorCount) {
  Peer peer;
  const char* binDir = std::getenv("ZEP_TEST_BIN_DIR");
  if (!binDir) {
    peer.error = "ZEP_TEST_BIN_DIR is not set";
    return peer;
  }
  try {
    peer.process = std::make_unique<ChildProcess>(std::string(binDir) + "/" + program,
                                                  std::vector<std::string>{});
  } catch (const std::exception& e) {
    peer.error = e.what();
    return peer;
  }
  while (peer.iors.size() < iorCount) {
    std::optional<std::string> line = peer.process->ReadLine(kPeerTimeout);
    if (!line) {
      peer.error = program + " printed " + std::to_string(peer.iors.size()) + " of " +
                   std::to_string(iorCount) + " IORs";
      break;
    }
    peer.iors.push_back(*line);
  }
  return peer;
}

}  // namespace ZepTest

#endif
