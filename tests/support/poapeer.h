#ifndef ZEPTEST_POAPEER_H
#define ZEPTEST_POAPEER_H

// The main of a helper program that serves POA objects to a loopback test
// (orbfixture.h, StartPeer): makes the test ORB, lets `activate` put its
// servants on the root POA, prints their IORs one a line, serves until its
// standard input closes or kPeerLifetime has passed, then destroys the ORB.
//
//   int main() {
//     return ZepTest::ServePoaObjects([](CORBA::ORB_ptr, PortableServer::POA_ptr poa) {
//       return std::vector<CORBA::Object_var>{ZepTest::Activate(poa, new Listener)};
//     });
//   }

#include <chrono>
#include <functional>
#include <iostream>
#include <vector>

#include <omniORB4/CORBA.h>

#include <testsupport/childprocess.h>

#include "testorb.h"

namespace ZepTest {

constexpr std::chrono::seconds kPeerLifetime{100};

// Activates servant, which the POA then owns, and answers its reference.
inline CORBA::Object_ptr Activate(PortableServer::POA_ptr poa, PortableServer::ServantBase* servant) {
  PortableServer::ObjectId_var id = poa->activate_object(servant);
  servant->_remove_ref();
  return poa->id_to_reference(id);
}

// Answers the references to print, in order.
using PoaActivator = std::function<std::vector<CORBA::Object_var>(CORBA::ORB_ptr, PortableServer::POA_ptr)>;

inline int ServePoaObjects(const PoaActivator& activate) {
  CORBA::ORB_var orb = InitTestOrb();
  {
    CORBA::Object_var root = orb->resolve_initial_references("RootPOA");
    PortableServer::POA_var poa = PortableServer::POA::_narrow(root);
    const std::vector<CORBA::Object_var> objects = activate(orb, poa);
    PortableServer::POAManager_var manager = poa->the_POAManager();
    manager->activate();
    for (const CORBA::Object_var& object : objects) {
      CORBA::String_var ior = orb->object_to_string(object.in());
      std::cout << ior.in() << std::endl;
    }
    WaitForStdinClosed(kPeerLifetime);
  }
  orb->destroy();
  return 0;
}

}  // namespace ZepTest

#endif
