/*
 * Writes one output line per ping and keeps no state between calls.
 */
#include "cmspinger.h"

#include <string>

#include <dunlib/szepstring.h>

#include "cmsoutput.h"

namespace StandInCms {

void CmsPinger::Ping(CORBA::Long clientId) { WriteLine("ping " + std::to_string(clientId)); }

void CmsPinger::PingEx(const SeqSessionIds& sessionIds) {
  std::string line = "ping ";
  // The comma precedes each id but the first: "a" and "b" give "ping a,b".
  for (CORBA::ULong i = 0; i < sessionIds.length(); ++i)
    line += (i ? "," : "") + Printable(Dunlib400::SZEPString::FromWire(sessionIds[i]).view());
  WriteLine(line);
}

}  // namespace StandInCms
