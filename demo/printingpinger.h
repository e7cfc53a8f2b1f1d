#ifndef ZEPDEMO_PRINTINGPINGER_H
#define ZEPDEMO_PRINTINGPINGER_H

// The "Pinger" of the demo's servers: writes each ping it receives as a line
// (lineoutput.h), "ping <id>,<id>" or "ping <client id>".

#include <pingernames.h>

namespace ZepDemo {

class PrintingPinger : public _sk_PingerEx {
 public:
  void Ping(CORBA::Long clientId) override;
  void PingEx(const SeqSessionIds& sessionIds) override;
};

}  // namespace ZepDemo

#endif
