/*
 * Turns the current ORB properties into an omniORB option table and creates the ORB with it.
 * CORBA_ORB_init holds g_initMutex while it translates the properties, drops the endpoints that
 * argv overrides, traces the result and calls ORB_init. g_created is set only after ORB_init
 * returns, so an exception on the first call leaves OBOrbWasCreated false.
 */
#include "orb/orbinit.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include <dunlib/logger.h>

#include "orb/fssltransport_impl.h"
#include "orb/hostaddresses.h"

namespace {

std::mutex g_initMutex;
std::atomic<bool> g_created{false};

Dunlib400::SWCharString Wide(const std::string& narrow) {
  Dunlib400::SWCharString wide;
  return wide.copyFrom(narrow) ? wide : Dunlib400::SWCharString(u"?");
}

std::string Join(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : " ") + item;
  return text;
}

void TraceTranslation(const OmniOrbTranslation& translation) {
  std::string options;
  for (const auto& [name, value] : translation.options) options += (options.empty() ? "" : "; ") + name + "=" + value;
  STRACE(0, u"CORBA_ORB_init: omniORB options: %1", Wide(options));
  if (!translation.ignored.empty() || !translation.problems.empty()) {
    STRACE(0, u"CORBA_ORB_init: properties without omniORB equivalent: %1; unreadable values: %2",
           Wide(Join(translation.ignored)), Wide(Join(translation.problems)));
  }
}

// -ORBendPoint... arguments replace the endpoints of the properties.
void DropEndpointsGivenIn(int argc, char** argv, OmniOrbOptions& options) {
  bool given = false;
  // Twelve characters are compared, the length of -ORBendPoint, so -ORBendPointPublish matches
  // too. A null argv or a null entry counts as no match.
  for (int i = 0; i < argc && argv; ++i) given = given || (argv[i] && std::strncmp(argv[i], "-ORBendPoint", 12) == 0);
  if (!given) return;
  // The prefix test removes endPoint and endPointPublish alike; serverTransportRule stays, and the
  // other options keep their order.
  options.erase(std::remove_if(options.begin(), options.end(),
                               [](const auto& option) { return option.first.rfind("endPoint", 0) == 0; }),
                options.end());
}

}  // namespace

OmniOrbTranslation OBCurrentOmniOptions() {
  OBProperties* properties = OBProperties::instance();
  return TranslateOBProperties(properties ? properties->getProperties() : OBPropertyMap(),
                               FSSL_ContextInstalled(), OBHostIPv6Addresses());
}

CORBA::ORB_ptr CORBA_ORB_init(int& argc, char** argv, const char* orbId, const char* /*version*/) {
  std::lock_guard<std::mutex> lock(g_initMutex);
  OmniOrbTranslation translation = OBCurrentOmniOptions();
  DropEndpointsGivenIn(argc, argv, translation.options);
  TraceTranslation(translation);

  const size_t count = translation.options.size();
  // One row more than there are options, for the null pair that ends the table: 3 options take 4
  // rows. The rows point into the strings of translation, which must stay alive and unchanged
  // until ORB_init has returned.
  std::unique_ptr<const char* [][2]> table(new const char*[count + 1][2]);
  for (size_t i = 0; i < count; ++i) {
    table[i][0] = translation.options[i].first.c_str();
    table[i][1] = translation.options[i].second.c_str();
  }
  table[count][0] = nullptr;
  table[count][1] = nullptr;
  const char* id = orbId && *orbId ? orbId : "omniORB4";
  CORBA::ORB_ptr orb = CORBA::ORB_init(argc, argv, id, table.get());
  g_created.store(true);
  return orb;
}

bool OBOrbWasCreated() { return g_created.load(); }
