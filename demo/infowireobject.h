#ifndef ZEPDEMO_INFOWIREOBJECT_H
#define ZEPDEMO_INFOWIREOBJECT_H

// Info objects as the demo's repositories send them: the fields every wire
// form carries, then the version-3 form with its property bag as text.

#include <zepinames.h>
#include <zeplibhelper/wireob.h>

namespace ZepDemo {

struct InfoObjectHeader {
  CORBA::ULong uid;
  CORBA::ULong parentId;
  const CORBA::WChar* name;
  CORBA::UShort objType;
};

// A wire object (info_wire_ob or info_wire_ob3) with the header's fields,
// no options and no time stamp; its property bag is left to the caller.
template <class WireObject>
WireObject WithHeader(const InfoObjectHeader& header) {
  WireObject ob;
  ob.uid = header.uid;
  ob.parentId = header.parentId;
  ob.name = header.name;
  ob.objType = header.objType;
  ob.options = 0;
  ob.lastTimeStamp = 0;
  return ob;
}

// The version-3 form: the bag's text, no schedule or processing info.
ZEP_ZEPi_info_wire_ob3 InfoWireObject3(const InfoObjectHeader& header, const Zeplibhelper400::CWireObject& bag);

}  // namespace ZepDemo

#endif
