#include <zeplibhelper/corbainit.h>

#include <dunlib/logger.h>
#include <dunlib/registryexception.h>
#include <dunlib/socksserverregistry.h>

#include <orb/obproperties.h>
#include <orb/obpropertynames.h>
#include <orb/orbinit.h>

#include <zeplibhelper/textconversion.h>

#include "startupmessageids.h"
#include "unreadablesettings.h"

namespace Zeplibhelper400 {

namespace {

using Dunlib400::SWCharString;

// These characters structure the property text: '@' ends the credentials, ':' splits user from
// password and host from port, and '&' separates entries.
bool HoldsSeparator(const SWCharString& text) {
  return text.find(u'@') != SWCharString::npos || text.find(u':') != SWCharString::npos ||
         text.find(u'&') != SWCharString::npos;
}

// Reports (without the values) an entry whose texts would make the property ambiguous.
void CheckEntryTexts(const Dunlib400::Registry_SocksServer& entry, size_t index) {
  // This is the condition under which AppendEntry writes the credentials; keep the two the same.
  const bool credentials = entry.version == 5 && entry.authentication;
  if (HoldsSeparator(entry.host) || (credentials && (HoldsSeparator(entry.userName) || HoldsSeparator(entry.password)))) {
    const std::string message = "SOCKS server entry " + std::to_string(index + 1) +
                                " holds '@', ':' or '&' in its host, user name or password";
    Dunlib400::SAssert(__FILE__, __LINE__, "FALSE", message.c_str());
  }
}

// Version 5 with user u, password p, host h and port 1080 gives "5;u:p@h:1080"; version 4 gives
// "4;h:1080". Whatever is not 5 is written as 4, so the caller must filter versions first.
void AppendEntry(SWCharString& text, const Dunlib400::Registry_SocksServer& entry) {
  text += entry.version == 5 ? u"5;" : u"4;";
  if (entry.version == 5 && entry.authentication) {
    text += entry.userName;
    text += u':';
    text += entry.password;
    text += u'@';
  }
  text += entry.host;
  text += u':';
  for (char digit : std::to_string(entry.port)) text += static_cast<char16_t>(digit);
}

}  // namespace

bool CORBA_Init::WasInitialized() { return OBOrbWasCreated(); }

void CORBA_Init::AddSocksProperty() {
  if (WasInitialized()) {
    Dunlib400::SAssert(__FILE__, __LINE__, "!WasInitialized()",
                       "Trying to tell the orb about the socks server after the ORB was created.");
  }
  Dunlib400::Registry_SocksServers servers;
  try {
    servers = Dunlib400::SocksServerRegistry(SWCharString()).GetSocksServers();
  } catch (const Dunlib400::SRegistryException& error) {
    detail::LogUnreadableSettings(error);
    return;
  } catch (const std::exception&) {
    // Other standard exceptions also end the attempt, but without a log entry.
    return;
  }
  if (servers.empty()) return;

  SWCharString text(u"socks://");
  for (size_t i = 0; i < servers.size(); ++i) {
    const Dunlib400::Registry_SocksServer& entry = servers[i];
    // One entry of another version drops the whole list, including the entries already appended.
    if (entry.version != 5 && entry.version != 4) {
      Dunlib400::SAssert(__FILE__, __LINE__, "FALSE", "Invalid socks version");
      return;
    }
    CheckEntryTexts(entry, i);
    if (i > 0) text += u'&';
    AppendEntry(text, entry);
  }

  OBProperties* properties = OBProperties::instance();
  if (!properties) {
    Dunlib400::SAssert(__FILE__, __LINE__, "FALSE", "Initialize properties before calling this function");
    return;
  }
  properties->setProperty(OBPropertyNames::kInboundSocksServer, ToAnsiString(text.c_str()).str());
  Dunlib400::SLog(1, detail::kEventCategoryHostAddress, detail::kEventSocksNotRouted);
}

}  // namespace Zeplibhelper400
