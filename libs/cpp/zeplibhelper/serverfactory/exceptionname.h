#ifndef ZEPLIBHELPER_SERVERFACTORY_EXCEPTIONNAME_H
#define ZEPLIBHELPER_SERVERFACTORY_EXCEPTIONNAME_H

// The name of an ORB exception ("TRANSIENT") as a trace parameter.

#include <dunlib/swcharstring.h>
#include <omniORB4/CORBA.h>

namespace Zeplibhelper400::detail {

inline Dunlib400::SWCharString ExceptionName(const CORBA::Exception& e) {
  Dunlib400::SWCharString name;
  name.copyFrom(e._name());
  return name;
}

}  // namespace Zeplibhelper400::detail

#endif
