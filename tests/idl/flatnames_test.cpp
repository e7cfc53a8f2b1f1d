// The flat generated names: one class per interface that is the stub (X*),
// the scope of its nested types (X::Nested) and a base to derive from.

#include <gtest/gtest.h>

#include <type_traits>

#include <zepinames.h>

#include "support/orbfixture.h"

namespace {

static_assert(std::is_same_v<ZEP_ZEPi_InfoStoreEx4, ZEP::ZEPi::_objref_InfoStoreEx4>);
static_assert(std::is_same_v<ZEP_ZEPi_InfoStoreEx4*, ZEP_ZEPi_InfoStoreEx4_ptr>);
static_assert(std::is_same_v<ZEP_ZEPi_InfoStore::BatchError, ZEP::ZEPi::InfoStore::BatchError>);
static_assert(std::is_same_v<ZEP_ZEPi_InfoStoreEx4::BatchError, ZEP::ZEPi::InfoStore::BatchError>);
static_assert(std::is_same_v<OBObjVar<ZEP_ZEPi_InfoStoreEx3>, ZEP_ZEPi_InfoStoreEx3_var>);
static_assert(std::is_same_v<OBSeqVar<ZEP_SeqProperty>, ZEP_SeqProperty_var>);
static_assert(std::is_base_of_v<ZEP_ZEPi_InfoStore, ZEP_ZEPi_InfoStoreEx4>);
static_assert(std::is_base_of_v<CORBA_Object, ZEP_ZEPi_InfoStore>);
static_assert(std::is_same_v<ZEP_ZEPi__ObjectID_Ex, ZEP_ZEPi_ObjectIDEx>);
static_assert(std::is_same_v<CORBA_UNKNOWN, CORBA::UNKNOWN>);
static_assert(std::is_base_of_v<CORBA_UserException, ZEP_zep_abuse>);
static_assert(mt_string == ZEP::mt_string && sev_fatal == ZEP::sev_fatal);

// What a failover proxy does: derive from the most derived stub and override.
class DoublingStore : public ZEP_ZEPi_InfoStoreEx4 {
 public:
  CORBA::Long query(CORBA::Long flags, const CORBA::WChar*, ZEP_ZEPi_InfoWireObjects_out objects) override {
    objects = new ZEP_ZEPi_InfoWireObjects;
    return flags * 2;
  }
};

TEST(ZepFlatNames, DerivedStubOverridesThroughItsBases) {
  DoublingStore store;
  ZEP_ZEPi_InfoStore* base = &store;
  ZEP_ZEPi_InfoWireObjects_var objects;
  EXPECT_EQ(6, base->query(3, L"", objects));
  EXPECT_EQ(0u, objects->length());
  // To the ORB a derived stub is a nil reference: it has no target of its own.
  EXPECT_TRUE(CORBA::is_nil(base));
}

TEST(ZepFlatNames, DuplicateReleaseAndNarrowAcceptNil) {
  EXPECT_EQ(nullptr, OBDuplicate<ZEP_ZEPi_InfoStore>(nullptr));
  OBRelease<ZEP_ZEPi_InfoStore>(nullptr);
  ZEP_ZEPi_InfoStore_ptr nil = ZEP_ZEPi_InfoStore::_nil();
  EXPECT_TRUE(CORBA::is_nil(OBDuplicate(nil)));
  OBRelease(nil);
  EXPECT_TRUE(CORBA::is_nil(ZEP_ZEPi_InfoStoreEx3::_narrow(CORBA::Object::_nil())));
}

}  // namespace
