#include "nsclientstate.h"
#include "nssettings.h"

namespace Zepnameservice {
namespace {

// omniORB keeps up to this many connections to one server.
constexpr CORBA::ULong kStaleConnections = 5;

CORBA::Boolean RetryOnClosedConnection(void*, CORBA::ULong retries, const CORBA::COMM_FAILURE& e) {
  return retries < kStaleConnections && e.minor() == omni::COMM_FAILURE_WaitingForReply;
}

}  // namespace

void BoundCalls(CORBA::Object_ptr reference) {
  omniORB::setClientCallTimeout(reference, CallTimeoutMs());
  omniORB::installCommFailureExceptionHandler(reference, nullptr, RetryOnClosedConnection);
}

}  // namespace Zepnameservice
