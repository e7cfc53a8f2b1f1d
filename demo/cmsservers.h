#ifndef ZEPDEMO_CMSSERVERS_H
#define ZEPDEMO_CMSSERVERS_H

// The demo client's look at the central server: the socket directory
// (RawSocketDirectory) fetches the CMS's factory over the discovery
// exchange, the factory hands out the CMS's InfoStore under the discovery
// URI, and the server query lists the servers of a kind, as the central
// server directory asks it.
//
//   std::vector<CPropWireObject::Ptr> rows;
//   ZepDemo::ListServersOnCms(orb, u"127.0.0.1:6400", u"APSClassFactory", rows);

#include <vector>

#include <omniORB4/CORBA.h>

#include <zeplibhelper/propwireobject.h>

namespace ZepDemo {

// Prints the servers and appends their rows; false when the CMS or its
// InfoStore could not be had.
bool ListServersOnCms(CORBA::ORB_ptr orb, const char16_t* cms, const char16_t* kind,
                      std::vector<Zeplibhelper400::CPropWireObject::Ptr>& rows);

}  // namespace ZepDemo

#endif
