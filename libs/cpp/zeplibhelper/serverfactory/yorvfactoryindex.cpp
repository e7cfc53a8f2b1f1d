/*
 * Maps factory names to their descriptors, guarded by one mutex. Each method holds the lock for
 * its own duration only, so a Lookup followed by an Insert is not atomic. Object references are
 * duplicated on the way in and out, so a caller's copy stays usable after the entry is removed.
 */
#include <zeplibhelper/yorvsimplefactorymgr.h>

namespace Zeplibhelper400 {

using Dunlib400::SWCharString;

// On a miss, found is left untouched.
bool YORVFactoryIndex::Lookup(const SWCharString& name, ServDesc& found) const {
  std::lock_guard<std::mutex> held(m_monitor);
  const auto entry = m_map.find(name);
  if (entry == m_map.end()) return false;
  found.factory = ImplServ_YORVFactory::_duplicate(entry->second.factory.in());
  found.name = entry->second.name;
  return true;
}

bool YORVFactoryIndex::Lookup(const SWCharString& name) const {
  std::lock_guard<std::mutex> held(m_monitor);
  return m_map.count(name) != 0;
}

void YORVFactoryIndex::Insert(const SWCharString& name, const ServDesc& desc) {
  std::lock_guard<std::mutex> held(m_monitor);
  // Creates the entry or reuses it, so inserting a known name replaces its descriptor.
  ServDesc& entry = m_map[name];
  entry.factory = ImplServ_YORVFactory::_duplicate(desc.factory.in());
  entry.name = desc.name;
}

bool YORVFactoryIndex::RemoveKey(const SWCharString& name) {
  std::lock_guard<std::mutex> held(m_monitor);
  return m_map.erase(name) != 0;
}

void YORVFactoryIndex::RemoveAll() {
  std::lock_guard<std::mutex> held(m_monitor);
  m_map.clear();
}

void YORVFactoryIndex::GetServers(Dunlib400::SIArray<SWCharString>& names) const {
  std::lock_guard<std::mutex> held(m_monitor);
  names.clear();
  for (const auto& entry : m_map) names.push_back(entry.first);
}

size_t YORVFactoryIndex::Count() const {
  std::lock_guard<std::mutex> held(m_monitor);
  return m_map.size();
}

}  // namespace Zeplibhelper400
