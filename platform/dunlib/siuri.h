#ifndef DUNLIB_SIURI_H
#define DUNLIB_SIURI_H

// SIUri: a user URI that names a CMS and carries one property:
//   SIUri(u"cms.example.com:6400", u"SI_SESSIONID", u"42").makeURI()
//     == u"yorv:iiop://cms.example.com:6400;SI_SESSIONID=42"
// The value is the text after the URI's last "=", so a value that holds "="
// (or a CMS name or property name that holds ";" or "=") is refused: makeURI
// then answers the empty text.

#include "dunlib/swcharstring.h"

namespace Dunlib400 {

class SIUri {
 public:
  SIUri(SWCharString cms, SWCharString propertyName, SWCharString value)
      : cms_(std::move(cms)), name_(std::move(propertyName)), value_(std::move(value)) {}

  SWCharString makeURI() const;

 private:
  SWCharString cms_;
  SWCharString name_;
  SWCharString value_;
};

}  // namespace Dunlib400

#endif
