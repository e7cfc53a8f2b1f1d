#include "failedprobes.h"

#include <new>
#include <set>

namespace Zeplibhelper400::detail {

namespace {

struct ThreadRecord {
  int depth = 0;
  std::set<Dunlib400::SWCharString> failed;
};

thread_local ThreadRecord t_record;

}  // namespace

FailedProbesScope::FailedProbesScope() { ++t_record.depth; }

FailedProbesScope::~FailedProbesScope() {
  if (--t_record.depth == 0) t_record.failed.clear();
}

// A record that cannot be made costs a probe more, nothing else.
void FailedProbesScope::add(const Dunlib400::SWCharString& ior) {
  if (t_record.depth == 0 || ior.isEmpty()) return;
  try {
    t_record.failed.insert(ior);
  } catch (const std::bad_alloc&) {
  }
}

bool FailedProbesScope::contains(const Dunlib400::SWCharString& ior) {
  return t_record.depth > 0 && t_record.failed.count(ior) != 0;
}

}  // namespace Zeplibhelper400::detail
