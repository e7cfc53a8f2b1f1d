#ifndef ORB_OBPROPERTIES_H
#define ORB_OBPROPERTIES_H

// OBProperties: the process's ORB properties ("ooc.orb.", "ooc.boa.",
// "ooc.fssl." families), names and values as narrow texts. The start-up code
// writes them before the ORB exists; CORBA_ORB_init (orbinit.h) reads them
// once and turns them into omniORB options, so a property set after that has
// no effect on the running ORB. The set stays readable for as long as the
// process lives.
//
//   OBProperties* props = OBProperties::init();
//   props->setProperty("ooc.boa.numeric", "true");
//   std::optional<std::string> port = props->getProperty("ooc.boa.port");
//
// Every member may be called from any thread.

#include <map>
#include <mutex>
#include <optional>
#include <string>

// Property name to value, ordered by name.
using OBPropertyMap = std::map<std::string, std::string>;

class OBProperties {
 public:
  // The process's set, created empty on the first call.
  static OBProperties* init();
  // The set when init ran; null before.
  static OBProperties* instance();

  // Creates or replaces the property.
  void setProperty(const std::string& name, const std::string& value);
  // The value; nothing when the property was never set.
  std::optional<std::string> getProperty(const std::string& name) const;
  // A copy of every property.
  OBPropertyMap getProperties() const;

  // Forgets every property (tests of the start-up stages).
  void clearForTesting();

  OBProperties(const OBProperties&) = delete;
  OBProperties& operator=(const OBProperties&) = delete;

 private:
  OBProperties() = default;

  mutable std::mutex mutex_;
  OBPropertyMap properties_;
};

#endif
