#include "printingpinger.h"

#include <string>

#include <dunlib/szepstring.h>

#include "lineoutput.h"

namespace ZepDemo {

void PrintingPinger::Ping(CORBA::Long clientId) { WriteLine("ping " + std::to_string(clientId)); }

void PrintingPinger::PingEx(const SeqSessionIds& sessionIds) {
  std::string line = "ping ";
  for (CORBA::ULong i = 0; i < sessionIds.length(); ++i)
    line += (i ? "," : "") + Printable(Dunlib400::SZEPString::FromWire(sessionIds[i]).view());
  WriteLine(line);
}

}  // namespace ZepDemo
