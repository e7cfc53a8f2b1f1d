#ifndef ORB_ORBINIT_H
#define ORB_ORBINIT_H

// The process's ORB, created from the ORB properties (obproperties.h).
//
// CORBA_ORB_init translates the properties (omnioptions.h), taking into
// account whether an SSL context is installed (fssl.h: it must be installed
// before this call), and calls omniORB's ORB_init with those options; -ORB
// arguments in argv come after them and so take precedence. An -ORBendPoint
// argument (or -ORBendPointPublish...) replaces the endpoints and publishing
// rules of the properties, so a host can bind to chosen interfaces. omniORB creates
// one ORB per process: a later call returns the same ORB and changes nothing.
// The options are written as one level-0 trace; properties without an omniORB
// equivalent and unreadable values as another.
//
//   int argc = 0;
//   CORBA::ORB_var orb = CORBA_ORB_init(argc, nullptr);
//   CORBA::BOA_var boa = orb->BOA_init(argc, nullptr, "omniORB4_BOA");

#include <omniORB4/CORBA.h>

#include "orb/omnioptions.h"

// orbId "" means omniORB's default ORB; the version text is not used.
CORBA::ORB_ptr CORBA_ORB_init(int& argc, char** argv, const char* orbId = "", const char* version = nullptr);

// True once CORBA_ORB_init has created the ORB.
bool OBOrbWasCreated();

// The options CORBA_ORB_init would pass now.
OmniOrbTranslation OBCurrentOmniOptions();

#endif
