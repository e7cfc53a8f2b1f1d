// The far side of the connectivity loopback tests: one dynamic servant under
// the object key "peer" (omniINSPOA), reachable on 127.0.0.1 and ::1, prints
// its IOR and ends when its standard input closes or after a bounded time.
//   clientAddress() -> string  "<host> <port>" from GetClientIP, or "none"
//   hang()                     answers only when the peer ends
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <string>

#include <dunlib/swcharstring.h>
#include <testsupport/childprocess.h>
#include <zeplibhelper/clientaddress.h>

#include "support/testorb.h"

namespace {

// Bounds both the gate and the wait for standard input, so the process ends even if its parent
// never closes the pipe.
constexpr std::chrono::seconds kLifetime{100};

// A one-way latch: once opened it stays open, so a later Wait returns at once.
class Gate {
 public:
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate covers spurious wake-ups and an Open that came first; after kLifetime the wait
    // gives up.
    open_.wait_for(lock, kLifetime, [this] { return isOpen_; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    isOpen_ = true;
    open_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable open_;
  bool isOpen_ = false;
};

class Peer : public PortableServer::DynamicImplementation {
 public:
  // ORB_var releases its reference on destruction, hence the _duplicate. The gate is only borrowed
  // and must outlive the servant.
  Peer(CORBA::ORB_ptr orb, Gate& gate) : orb_(CORBA::ORB::_duplicate(orb)), gate_(gate) {}

  void invoke(CORBA::ServerRequest_ptr request) override {
    CORBA::NVList_ptr arguments;
    // A dynamic servant has to call arguments() before setting a result, even with an empty list;
    // the request takes ownership of the list.
    orb_->create_list(0, arguments);
    request->arguments(arguments);
    const std::string operation = request->operation();
    CORBA::Any result;
    if (operation == "clientAddress") {
      Dunlib400::SWCharString host;
      uint16_t port = 0;
      std::string text = "none";
      if (Zeplibhelper400::GetClientIP(orb_, host, port)) {
        host.copyTo(text);
        text += " " + std::to_string(port);
      }
      result <<= text.c_str();
    } else if (operation == "hang") {
      gate_.Wait();
    } else {
      throw CORBA::BAD_OPERATION();
    }
    request->set_result(result);
  }
  char* _primary_interface(const PortableServer::ObjectId&, PortableServer::POA_ptr) override {
    return CORBA::string_dup("IDL:zeptest/ConnectivityPeer:1.0");
  }

 private:
  CORBA::ORB_var orb_;
  Gate& gate_;
};

}  // namespace

int main() {
  // No port after the last colon lets the system choose one; the printed IOR tells it to the
  // parent.
  const char* options[][2] = {
      {"endPoint", "giop:tcp:127.0.0.1:"},
      {"endPoint", "giop:tcp:[::1]:"},
      {"clientCallTimeOutPeriod", ZepTest::kCallTimeoutMs},
      {nullptr, nullptr},
  };
  int argc = 0;
  CORBA::ORB_var orb = CORBA::ORB_init(argc, nullptr, "omniORB4", options);
  Gate gate;
  {
    // The block releases these object references before the ORB is destroyed.
    CORBA::Object_var root = orb->resolve_initial_references("omniINSPOA");
    PortableServer::POA_var poa = PortableServer::POA::_narrow(root);
    Peer* peer = new Peer(orb, gate);
    PortableServer::ObjectId_var id = PortableServer::string_to_ObjectId("peer");
    poa->activate_object_with_id(id, peer);
    // The POA holds its own reference by now, so dropping the creator's leaves it the servant's
    // owner.
    peer->_remove_ref();
    CORBA::Object_var reference = poa->id_to_reference(id);
    PortableServer::POAManager_var manager = poa->the_POAManager();
    // Requests are not dispatched until the manager is active, so this precedes printing the IOR.
    manager->activate();
    CORBA::String_var text = orb->object_to_string(reference);
    std::cout << text.in() << std::endl;
  }
  ZepTest::WaitForStdinClosed(kLifetime);
  // Opened before destroy, which waits for running requests; a pending hang() would otherwise hold
  // it up until its own time-out.
  gate.Open();
  orb->destroy();
  return 0;
}
