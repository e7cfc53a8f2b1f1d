#ifndef STANDINCMS_CMSMODEL_H
#define STANDINCMS_CMSMODEL_H

// The state-change messages the stand-in CMS pushes to a configurable
// server, from the server's model in the table: server object 7000 with
// service edge 101 and container edge 201, whose SI_CONFIG holds one long
// parameter "Rows". The full message also carries the service, the
// container, the enterprise node and the install (each with placeholders);
// an update carries only the server object with the container edge under
// SI_ADM_UPD_SI_SERVICECONTAINER. Both at the version given. The test
// modes' forms: a full message without its install, and an update that
// carries the other parts as a full message does. A message travels as one
// info_wire_ob whose property bag is the message (wire version 2).

#include <cstdint>

#include <zepinames.h>

#include "cmstable.h"

namespace StandInCms {

enum class MessageForm { Full, FullWithoutInstall, Update, UpdateWithParts };

ZEP_ZEPi_info_wire_ob StateChangeMessage(const ModelRecord& model, int32_t version, MessageForm form);

}  // namespace StandInCms

#endif
