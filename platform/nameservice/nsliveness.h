#ifndef NAMESERVICE_NSLIVENESS_H
#define NAMESERVICE_NSLIVENESS_H

// Private: whether an object answers. Asks _non_existent on a copy of the
// reference that carries the check time-out (the caller's reference keeps
// its own time-out).
//   Alive   it answered that it exists;
//   Dead    it answered that it does not, or OBJECT_NOT_EXIST, COMM_FAILURE
//           or TRANSIENT came before the time-out ran out (refused, reset);
//   Silent  no answer within the time-out, or another failure.

#include <omniORB4/CORBA.h>

namespace Zepnameservice {

enum class Liveness { Alive, Dead, Silent };

Liveness CheckLiveness(CORBA::ORB_ptr orb, CORBA::Object_ptr object);

}  // namespace Zepnameservice

#endif
