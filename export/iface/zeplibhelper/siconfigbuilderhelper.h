#ifndef ZEPLIBHELPER_SICONFIGBUILDERHELPER_H
#define ZEPLIBHELPER_SICONFIGBUILDERHELPER_H

// SIConfigBuilderHelper: where the configuration classes learn which object
// id belongs to a set name. Each operation fills the id-to-name and the
// name-to-id map of one kind of object and returns whether it could. The
// configurable server factory implements it; the builders and the readers
// made over a helper call it without holding a lock of their own.

#include <cstdint>
#include <map>

#include <dunlib/swcharstring.h>

namespace Zeplibhelper400 {

class SIConfigBuilderHelper {
 public:
  virtual ~SIConfigBuilderHelper() = default;

  using IdToNameMap = std::map<int32_t, Dunlib400::SWCharString>;
  using NameToIdMap = std::map<Dunlib400::SWCharString, int32_t>;

  virtual bool getParentEnterpriseNodeNameAndIdMaps(IdToNameMap& idToName, NameToIdMap& nameToId) = 0;
  virtual bool getParentServiceNameAndIdMaps(IdToNameMap& idToName, NameToIdMap& nameToId) = 0;
  virtual bool getParentContainerNameAndIdMaps(IdToNameMap& idToName, NameToIdMap& nameToId) = 0;

 protected:
  SIConfigBuilderHelper() = default;
  SIConfigBuilderHelper(const SIConfigBuilderHelper&) = default;
  SIConfigBuilderHelper& operator=(const SIConfigBuilderHelper&) = default;
};

}  // namespace Zeplibhelper400

#endif
