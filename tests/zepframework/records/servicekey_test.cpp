#include <zepframework/servicekey.h>
#include <zepframework/servicespec.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../frameworktest.h"

using namespace Dunlib400;
using namespace Zeplibhelper400;

namespace {

// A key with every string field named after itself; group 1, mode 0.
ServiceKey Key(const char16_t* id = u"id", const char16_t* service = u"InfoStore", int32_t group = 1,
               const char16_t* kind = u"aps", const char16_t* criteria = u"") {
  return ServiceKey(id, service, u"server", u"cms", u"uri", group, 0, kind, criteria);
}

}  // namespace

TEST(ServiceKey, EqualityIgnoresCaseOfEveryString) {
  const ServiceKey key = Key();
  const ServiceKey upper(u"ID", u"INFOSTORE", u"SERVER", u"CMS", u"URI", 1, 0, u"APS", u"");
  EXPECT_TRUE(key == upper);
  EXPECT_FALSE(key != upper);
  EXPECT_FALSE(key < upper);
  EXPECT_FALSE(upper < key);

  const ServiceKey differing[] = {
      ServiceKey(u"id2", u"InfoStore", u"server", u"cms", u"uri", 1, 0, u"aps", u""),
      ServiceKey(u"id", u"Logon", u"server", u"cms", u"uri", 1, 0, u"aps", u""),
      ServiceKey(u"id", u"InfoStore", u"server2", u"cms", u"uri", 1, 0, u"aps", u""),
      ServiceKey(u"id", u"InfoStore", u"server", u"cms2", u"uri", 1, 0, u"aps", u""),
      ServiceKey(u"id", u"InfoStore", u"server", u"cms", u"uri2", 1, 0, u"aps", u""),
      ServiceKey(u"id", u"InfoStore", u"server", u"cms", u"uri", 2, 0, u"aps", u""),
      ServiceKey(u"id", u"InfoStore", u"server", u"cms", u"uri", 1, 1, u"aps", u""),
      ServiceKey(u"id", u"InfoStore", u"server", u"cms", u"uri", 1, 0, u"pjs", u""),
      ServiceKey(u"id", u"InfoStore", u"server", u"cms", u"uri", 1, 0, u"aps", u"SI_NAME=a"),
  };
  for (const ServiceKey& other : differing) {
    EXPECT_FALSE(key == other);
    EXPECT_TRUE(key != other);
    // Exactly one of the two orders holds.
    EXPECT_NE(key < other, other < key);
  }
}

TEST(ServiceKey, TheFirstDifferingFieldDecidesAndTheGreaterIsLess) {
  struct Case {
    const char* name;
    ServiceKey left, right;
    bool less;
  };
  const Case cases[] = {
      {"greater group", Key(u"id", u"InfoStore", 2), Key(u"id", u"InfoStore", 1), true},
      {"smaller group", Key(u"id", u"InfoStore", 1), Key(u"id", u"InfoStore", 2), false},
      {"negative group", Key(u"id", u"InfoStore", -1), Key(u"id", u"InfoStore", 0), false},
      {"service id before name", Key(u"b", u"A"), Key(u"a", u"Z"), true},
      {"group before kind", Key(u"id", u"InfoStore", 2, u"a"), Key(u"id", u"InfoStore", 1, u"z"), true},
      {"criteria without case", Key(u"id", u"s", 1, u"k", u"B"), Key(u"id", u"s", 1, u"k", u"a"), true},
      {"equal", Key(), Key(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.left < c.right, c.less);
  }
}

TEST(ServiceKey, MapsHoldKeysInDescendingOrder) {
  std::map<ServiceKey, std::string> map;
  map.emplace(Key(u"id", u"InfoStore", 1), "group 1");
  map.emplace(Key(u"id", u"InfoStore", 2), "group 2");
  map.emplace(Key(u"id", u"InfoStore", 3, u"a"), "group 3");
  map.emplace(Key(u"ID", u"INFOSTORE", 2), "group 2 again");  // equal without case: not added
  std::vector<std::string> order;
  for (const auto& entry : map) order.push_back(entry.second);
  EXPECT_EQ(order, (std::vector<std::string>{"group 3", "group 2", "group 1"}));
}
