#ifndef ZEPFRAMEWORK_SERVERSESSION_H
#define ZEPFRAMEWORK_SERVERSESSION_H

// IServerSession: the trusted server-to-server session. A server that asks
// for services on its own behalf, not for a logged-on user, passes its URI
// (the one the server handlers use for their own discovery) and its empty
// logon token. SessionManager::getServerSession makes a new one on every
// call.
//
//   CSmartRefCountPtr<IServerSession> session = SessionManager::getServerSession();
//   manager->getUnmanagedService(u"InfoStore", spec, session->getUserURI());

#include <dunlib/refcount.h>
#include <dunlib/swcharstring.h>

namespace Zeplibhelper400 {

class IServerSession : public Dunlib400::CRefCount {
 public:
  // "yorv:iiop://;S2SDSCVRY=true", AbstractServerHandler::TEMP_URI.
  Dunlib400::SWCharString getUserURI() const;
  // Always empty.
  Dunlib400::SWCharString getLogonToken() const;

 protected:
  ~IServerSession() override = default;
};

class SessionManager {
 public:
  SessionManager() = delete;

  static Dunlib400::CSmartRefCountPtr<IServerSession> getServerSession();
};

}  // namespace Zeplibhelper400

#endif
