/*
 * Pins the equality and the order of ServiceKey, and the fields a key takes from a ManagedService
 * or a ManagedSession. Strings compare without case, and the order is reversed: at the first field
 * that differs, the key with the greater value is the lesser one. Equality and order must agree,
 * because std::map finds duplicates through the order alone. The last test builds a service that
 * shares its ServerSpec with the test and checks that new keys follow later changes to both.
 */
#include <zepframework/servicekey.h>
#include <zepframework/servicespec.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../frameworktest.h"
#include "../sessions/managedtest.h"

using namespace Dunlib400;
using namespace Zeplibhelper400;
using String = Dunlib400::SWCharString;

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
  // Neither key may be less than the other, or a map would hold both although they compare equal.
  EXPECT_FALSE(key < upper);
  EXPECT_FALSE(upper < key);

  // Each row differs from Key() in one field, so a field left out of the comparison would show up
  // as a single failing row.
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
  // The order is turned round: group 2 against group 1 gives true, and -1 against 0 gives false,
  // since -1 is the smaller. The service id is compared before the name, so "b" with "A" is less
  // than "a" with "Z". In the criteria row "B" counts as greater than "a" because case is ignored;
  // by code units "B" would come first and the answer would be false.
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
  // A map iterates from the least key, which here is the one with the greatest group. The kind "a"
  // of group 3 plays no part, because the group has already decided.
  EXPECT_EQ(order, (std::vector<std::string>{"group 3", "group 2", "group 1"}));
}

namespace {

// Lets a ManagedService be constructed without a server behind it: getService gives a nil
// reference and releaseStub does nothing. The narrow method duplicates the reference, so its
// caller owns one to release.
class NullHelper : public IManagedService::IStubHelper {
 public:
  CORBA::Object_ptr narrow(CORBA::Object_ptr service) override { return CORBA::Object::_duplicate(service); }
  void releaseStub(CORBA::Object_ptr&) override {}
  CORBA::Object_ptr getService(const String&, ServerSpec::Ptr&, const String&, const String&) override {
    return CORBA::Object::_nil();
  }
  bool isRecoverable(const CORBA::SystemException&) override { return false; }
  bool isStateful() override { return false; }
};

}  // namespace

// A service's key is the session's key of it: id, name and the fields of its
// own spec, with CMS and URI empty; a session's key is its CMS and URI alone.
TEST(ServiceKey, KeysOfAManagedServiceAndOfASession) {
  // The session and the service are given raw pointers to the manager. It is declared before them
  // and so is destroyed after them.
  auto manager = MakeRefCounted<managedtest::ScriptedManager>();
  const ManagedSession::Ptr session(
      new ManagedSession(manager.get(), &manager->sessions(), u"cms1", u"yorv:iiop://cms1", u"cms1@token"));
  // The test keeps this pointer, and the service uses the same spec and not a copy; the table
  // below relies on that when it changes the service's key through spec.
  const ServerSpec::Ptr spec(new ServerSpec(u"srv1", u"pjs", u"cms1", u"cluster1", true, 3, 1));
  spec->setCriteria(u"SI_NAME = 'a'");
  const ManagedService::Ptr service(
      new ManagedService(manager.get(), session.get(), u"id7", u"InfoStore", spec, new NullHelper));

  EXPECT_TRUE(ServiceKey(*service) ==
              ServiceKey(u"id7", u"InfoStore", u"srv1", u"", u"", 3, 1, u"pjs", u"SI_NAME = 'a'"));
  EXPECT_TRUE(ServiceKey(*service) == ServiceKey(u"id7", u"InfoStore", *spec));
  // Not the session's CMS and URI: the session keeps its services without them.
  EXPECT_FALSE(ServiceKey(*service) ==
               ServiceKey(u"id7", u"InfoStore", u"srv1", u"cms1", u"yorv:iiop://cms1", 3, 1, u"pjs", u"SI_NAME = 'a'"));
  // Each field of the key follows the service and its spec.
  struct Change {
    const char* name;
    std::function<void()> apply;
    ServiceKey expected;
  };
  // The changes add up, so the order of the rows matters. By the last row the server is "srv2",
  // the criteria are empty and the name is "Pinger", and only the id is new.
  const Change changes[] = {
      {"server name", [&] { spec->setName(u"srv2"); },
       ServiceKey(u"id7", u"InfoStore", u"srv2", u"", u"", 3, 1, u"pjs", u"SI_NAME = 'a'")},
      {"criteria", [&] { spec->setCriteria(u""); }, ServiceKey(u"id7", u"InfoStore", u"srv2", u"", u"", 3, 1, u"pjs", u"")},
      {"service name", [&] { service->setSvc(u"Pinger"); },
       ServiceKey(u"id7", u"Pinger", u"srv2", u"", u"", 3, 1, u"pjs", u"")},
      {"id", [&] { service->setID(u"id8"); }, ServiceKey(u"id8", u"Pinger", u"srv2", u"", u"", 3, 1, u"pjs", u"")},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    c.apply();
    EXPECT_TRUE(ServiceKey(*service) == c.expected);
  }

  EXPECT_TRUE(ServiceKey(*session) == ServiceKey(u"", u"", u"", u"cms1", u"yorv:iiop://cms1", 0, 0, u"", u""));
  // The token is no part of it; the URI and CMS are, without case.
  const ManagedSession::Ptr other(
      new ManagedSession(manager.get(), &manager->sessions(), u"CMS1", u"YORV:IIOP://CMS1", u"cms1@other"));
  EXPECT_TRUE(ServiceKey(*session) == ServiceKey(*other));
  const ManagedSession::Ptr elsewhere(
      new ManagedSession(manager.get(), &manager->sessions(), u"cms2", u"yorv:iiop://cms1", u"cms1@token"));
  // The URI and the token are the same here, so the CMS alone makes the keys differ.
  EXPECT_FALSE(ServiceKey(*session) == ServiceKey(*elsewhere));
  session->expire();
}
