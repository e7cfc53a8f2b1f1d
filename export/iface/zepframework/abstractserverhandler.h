#ifndef ZEPFRAMEWORK_ABSTRACTSERVERHANDLER_H
#define ZEPFRAMEWORK_ABSTRACTSERVERHANDLER_H

// AbstractServerHandler: the base of the server handlers. For now it holds
// the user URI of every directory query and server-to-server discovery.

namespace Zeplibhelper400 {

class AbstractServerHandler {
 public:
  static constexpr const char16_t* TEMP_URI = u"yorv:iiop://;S2SDSCVRY=true";
};

}  // namespace Zeplibhelper400

#endif
