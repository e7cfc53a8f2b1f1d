/*
 * Sorts the outcome of one _non_existent call into three verdicts, using the elapsed time to tell
 * a quick refusal from a call that ran out of time.
 */
#include "nsliveness.h"

#include <chrono>

#include "nssettings.h"

namespace Zepnameservice {

Liveness CheckLiveness(CORBA::ORB_ptr orb, CORBA::Object_ptr object) {
  if (CORBA::is_nil(object)) return Liveness::Dead;
  // The trip through a stringified reference yields a separate one to carry the short time-out.
  CORBA::String_var ior = orb->object_to_string(object);
  CORBA::Object_var probe = orb->string_to_object(ior.in());
  const uint32_t timeoutMs = CheckTimeoutMs();
  omniORB::setClientCallTimeout(probe.in(), timeoutMs);
  const auto began = std::chrono::steady_clock::now();
  auto inTime = [&] { return std::chrono::steady_clock::now() - began < std::chrono::milliseconds(timeoutMs); };
  try {
    return probe->_non_existent() ? Liveness::Dead : Liveness::Alive;
  } catch (const CORBA::OBJECT_NOT_EXIST&) {
    return Liveness::Dead;
  } catch (const CORBA::TRANSIENT& e) {
    // With a time-out of, say, 2000 ms, a refusal after 5 ms is Dead; the same exception after
    // 2100 ms is Silent.
    return e.minor() != omni::TRANSIENT_CallTimedout && inTime() ? Liveness::Dead : Liveness::Silent;
  } catch (const CORBA::COMM_FAILURE&) {
    return inTime() ? Liveness::Dead : Liveness::Silent;
  } catch (const CORBA::SystemException&) {
    return Liveness::Silent;
  }
}

}  // namespace Zepnameservice
