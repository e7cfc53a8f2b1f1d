#ifndef STANDINCMS_CMSPINGER_H
#define STANDINCMS_CMSPINGER_H

// The stand-in CMS's "Pinger": writes each ping it receives as a line,
// "ping <id>,<id>" or "ping <client id>".

#include <pingernames.h>

namespace StandInCms {

class CmsPinger : public _sk_PingerEx {
 public:
  void Ping(CORBA::Long clientId) override;
  void PingEx(const SeqSessionIds& sessionIds) override;
};

}  // namespace StandInCms

#endif
