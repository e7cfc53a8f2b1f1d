#ifndef ZEPDEMO_SERVERROUNDROBIN_H
#define ZEPDEMO_SERVERROUNDROBIN_H

// The demo client's server selection: the rows of the server query are filed
// in a base server handler (AbstractServerHandler::addServer), which picks a
// server round robin three times; the last pick's factory hands out its
// "InfoStore".
//
//   ZepDemo::PickRoundRobin(orb, rows);   // "round robin over 2 servers: a, b, a"

#include <vector>

#include <omniORB4/CORBA.h>

#include <zeplibhelper/propwireobject.h>

namespace ZepDemo {

// False when there is no row, or the pick handed out no InfoStore.
bool PickRoundRobin(CORBA::ORB_ptr orb, const std::vector<Zeplibhelper400::CPropWireObject::Ptr>& rows);

}  // namespace ZepDemo

#endif
