/*
 * Builds each ping as one complete string before a single WriteLine call, so pings from several
 * threads cannot mix within a line.
 */
#include "printingpinger.h"

#include <dunlib/szepstring.h>

#include "lineoutput.h"

namespace ZepDemo {

PrintingPinger::PrintingPinger() : PrintingPinger(Printable) {}

PrintingPinger::PrintingPinger(Labeller labeller) : labeller_(std::move(labeller)) {}

void PrintingPinger::Ping(CORBA::Long clientId) { WriteLine("ping " + std::to_string(clientId)); }

void PrintingPinger::PingEx(const SeqSessionIds& sessionIds) {
  std::string line = "ping ";
  // The comma precedes every id but the first.
  for (CORBA::ULong i = 0; i < sessionIds.length(); ++i)
    line += (i ? "," : "") + labeller_(Dunlib400::SZEPString::FromWire(sessionIds[i]).view());
  WriteLine(line);
}

}  // namespace ZepDemo
