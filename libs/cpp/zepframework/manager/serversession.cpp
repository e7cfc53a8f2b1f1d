/*
 * Supplies default session values: the user URI is the handlers' temporary one, the logon token is
 * empty, and each getServerSession call makes a new object.
 */
#include <zepframework/serversession.h>

#include <zepframework/abstractserverhandler.h>

namespace Zeplibhelper400 {

Dunlib400::SWCharString IServerSession::getUserURI() const {
  return Dunlib400::SWCharString(AbstractServerHandler::TEMP_URI);
}

Dunlib400::SWCharString IServerSession::getLogonToken() const { return {}; }

Dunlib400::CSmartRefCountPtr<IServerSession> SessionManager::getServerSession() {
  return Dunlib400::MakeRefCounted<IServerSession>();
}

}  // namespace Zeplibhelper400
