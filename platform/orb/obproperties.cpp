/*
 * Keeps one process-wide property map behind a mutex. init creates the set once and publishes its
 * address through an atomic, so instance can look it up without creating it.
 */
#include "orb/obproperties.h"

#include <atomic>

namespace {

std::atomic<OBProperties*> g_instance{nullptr};

}  // namespace

OBProperties* OBProperties::init() {
  static OBProperties* const created = [] {
    auto* props = new OBProperties;  // lives as long as the process
    // Published before init first returns, so whoever has called init also gets the set from
    // instance.
    g_instance.store(props);
    return props;
  }();
  return created;
}

OBProperties* OBProperties::instance() { return g_instance.load(); }

void OBProperties::setProperty(const std::string& name, const std::string& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  properties_[name] = value;
}

std::optional<std::string> OBProperties::getProperty(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = properties_.find(name);
  if (it == properties_.end()) return std::nullopt;
  // The copy is made while the lock is held; a reference could change under the caller at the next
  // setProperty.
  return it->second;
}

OBPropertyMap OBProperties::getProperties() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return properties_;
}

void OBProperties::clearForTesting() {
  std::lock_guard<std::mutex> lock(mutex_);
  properties_.clear();
}
