#ifndef TESTS_ZEPFRAMEWORK_SERVERBAGS_H
#define TESTS_ZEPFRAMEWORK_SERVERBAGS_H

// Small server-like bags for the bag-set tests: typed properties and member
// lists (a nested bag with its count in SI_TOTAL and members "1" to n).

#include <cstdint>
#include <initializer_list>
#include <string>

#include <dunlib/stringconv.h>
#include <zeplibhelper/propwireobject.h>

namespace serverbags {

using Zeplibhelper400::CPropWireObject;
using Zeplibhelper400::CWireObject;

constexpr int32_t SI_DESCRIPTION = 1;
constexpr int32_t SI_NAME = 3;
constexpr int32_t SI_TOTAL = 32;
constexpr int32_t SI_SERVER_KIND = 235;
constexpr int32_t SI_SERVER_IS_ALIVE = 237;
constexpr int32_t SI_CLUSTER_NAME = 240;
constexpr int32_t SI_SERVER_VALID = 697;
constexpr int32_t SI_HOSTED_SERVICES = 2392;

inline CPropWireObject::Ptr NewBag() { return CPropWireObject::Ptr(new CPropWireObject()); }

inline int32_t MemberId(int32_t n) {
  return CWireObject::LookupProperty(Dunlib400::SWCharStringConv::ToString(n));
}

// A member list of texts under id; returns the nested bag for further members.
inline Dunlib400::CSmartRefCountPtr<CWireObject> PutList(CWireObject& bag, int32_t id,
                                                         std::initializer_list<const char16_t*> members) {
  Dunlib400::CSmartRefCountPtr<CWireObject> list = bag.SetPropBag(id, 0);
  int32_t n = 0;
  for (const char16_t* member : members) list->SetPropString(MemberId(++n), member, 0);
  list->SetPropLong(SI_TOTAL, n, 0);
  return list;
}

}  // namespace serverbags

#endif
