#ifndef ZEPTEST_FACTORYPEER_H
#define ZEPTEST_FACTORYPEER_H

// A fixture whose suite shares one factory_peer process (see factory_peer.cpp
// for what its objects answer), started before the suite's first test.
//
//   class PingerExTest : public ZepTest::FactoryPeerTest {};
//   PingerEx_var pinger = PingerExTest::Reference<PingerEx>(ZepTest::PeerObject::kPinger);

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "support/orbfixture.h"

namespace ZepTest {

enum class PeerObject { kFactory, kFailing, kEx, kPinger, kBatch, kCount };

class FactoryPeerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    peer_ = std::make_unique<Peer>(StartPeer("factory_peer", static_cast<size_t>(PeerObject::kCount)));
  }
  static void TearDownTestSuite() { peer_.reset(); }

  // A typed reference to one of the peer's objects, narrowed without asking it.
  template <class T>
  static typename T::_var_type Reference(PeerObject which) {
    const size_t index = static_cast<size_t>(which);
    if (!peer_ || peer_->iors.size() <= index) return T::_nil();
    CORBA::Object_var object = TestOrb()->string_to_object(peer_->iors[index].c_str());
    return T::_unchecked_narrow(object);
  }

  // The peer's next report line (a request without a reply arrived).
  static std::optional<std::string> NextReport() {
    if (!peer_ || !peer_->process) return std::nullopt;
    return peer_->process->ReadLine(kPeerTimeout);
  }

 private:
  static inline std::unique_ptr<Peer> peer_;
};

}  // namespace ZepTest

#endif
