/*
 * Gives the caller an ORB and a BOA by one of two paths. When the process already has an ORB, that
 * one is asked for again by name; otherwise one is configured from the registry and created. The
 * second path depends on its order, since properties have to be set before the ORB that reads them
 * is made. Exceptions stop here: each is traced and becomes false, so the result is what a caller
 * has to check.
 */
#include "managerorbstartup.h"

#include <dunlib/logger.h>
#include <dunlib/paramlineargs.h>
#include <dunlib/registryexception.h>
#include <dunlib/unicode.h>
#include <orb/orbinit.h>
#include <zepframework/kvrregistry.h>
#include <zeplibhelper/corbainit.h>
#include <zeplibhelper/ociconfig.h>

#include "frameworkmessages.h"
#include "managerorbsettings.h"

namespace Zeplibhelper400 {

namespace {

constexpr char kBoaId[] = "omniORB4_BOA";

void SetAll(OBProperties& properties, const OBPropertyMap& values) {
  for (const auto& [name, value] : values) properties.setProperty(name, value);
}

// omniORB answers the ORB it made, whatever options it is given now.
void TakeRunningOrb(CORBA::ORB_var& orb, CORBA::BOA_var& boa) {
  int argc = 0;
  orb = CORBA::ORB_init(argc, nullptr, "omniORB4");
  boa = orb->BOA_init(argc, nullptr, kBoaId);
}

void StartFromSettings(CORBA::ORB_var& orb, CORBA::BOA_var& boa, uint32_t& probeTimeoutMs) {
  OBProperties& properties = *OBProperties::init();
  const KVRRegistry kvr{Dunlib400::SWCharString()};
  const ManagerOrbSettings settings = ReadManagerOrbSettings(kvr);
  // Handed over before the ORB is made, so the caller has the configured time-out even when a
  // later step throws; a throw while the settings are read leaves the old value.
  probeTimeoutMs = settings.probeTimeoutMs;
  const Dunlib400::CParamLineArgs args;
  int argc = 0;

  SetAll(properties, settings.connection);
  CORBA_Init::AddSocksProperty();
  OCI_Config::Initialize_BeforeORBInit(args, kvr, OCI_Config::ServerType_Client);
  SetAll(properties, settings.policies);
  orb = CORBA_ORB_init(argc, nullptr);
  OCI_Config::Initialize_BeforeBOAInit(args, kvr);
  boa = orb->BOA_init(argc, nullptr, kBoaId);
  // The duplicates give this stage references of its own, so the counts held by orb and boa are
  // not used up by it.
  OCI_Config::Initialize_AfterORBBOAInit(args, kvr, CORBA::ORB::_duplicate(orb), CORBA::BOA::_duplicate(boa));
}

}  // namespace

bool StartManagerOrb(CORBA::ORB_var& orb, CORBA::BOA_var& boa, uint32_t& probeTimeoutMs) {
  try {
    if (OBOrbWasCreated()) {
      TakeRunningOrb(orb, boa);
    } else {
      StartFromSettings(orb, boa, probeTimeoutMs);
    }
    return true;
  } catch (const Dunlib400::SRegistryException& e) {
    const Dunlib400::SWCharString path(Dunlib400::Utf8ToUtf16Lossy(e.getPath()));
    const Dunlib400::SWCharString reason(Dunlib400::Utf8ToUtf16Lossy(e.getReason()));
    STRACE(0, u"ServiceMgr: the registry %1 cannot be read (%2)", path, reason);
    // Of the three failures only this one also goes to the visible log, with the registry path and
    // the reason; the others are just traced.
    Dunlib400::SLogVisible(0, detail::kEventCategorySettings, detail::kEventManagerNotStarted, path, reason);
  } catch (const CORBA::SystemException& e) {
    Dunlib400::SWCharString name;
    name.copyFrom(e._name());
    STRACE(0, u"ServiceMgr: CORBA system exception %1 while starting the ORB", name);
  } catch (...) {
    STRACE(0, u"Unkown exception has occurred when Initialize ServiceMgr");
  }
  return false;
}

}  // namespace Zeplibhelper400
