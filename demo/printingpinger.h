#ifndef ZEPDEMO_PRINTINGPINGER_H
#define ZEPDEMO_PRINTINGPINGER_H

// The "Pinger" of the demo's servers: writes each ping it receives as a line
// (lineoutput.h), "ping <id>,<id>" or "ping <client id>". Each session id is
// written as the labeller gives it (by default as it came).

#include <functional>
#include <string>
#include <string_view>

#include <pingernames.h>

namespace ZepDemo {

class PrintingPinger : public _sk_PingerEx {
 public:
  using Labeller = std::function<std::string(std::u16string_view sessionId)>;

  PrintingPinger();
  explicit PrintingPinger(Labeller labeller);

  void Ping(CORBA::Long clientId) override;
  void PingEx(const SeqSessionIds& sessionIds) override;

 private:
  const Labeller labeller_;
};

}  // namespace ZepDemo

#endif
