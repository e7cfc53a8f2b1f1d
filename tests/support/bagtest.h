#ifndef TESTS_SUPPORT_BAGTEST_H
#define TESTS_SUPPORT_BAGTEST_H

// Test helpers for property bags: a bag that opens its storage to the test,
// and an ORB for the anys that carry wide text.

#include <gtest/gtest.h>
#include <zeplibhelper/typeholder.h>
#include <zeplibhelper/wireob.h>
#include <zeplibhelper/wireobjectholder.h>

#include <string>

namespace bagtest {

using Zeplibhelper400::CWireObject;
using Zeplibhelper400::TypeHolder;

class TestBag : public CWireObject {
 public:
  using CWireObject::CWireObject;
  using CWireObject::GetPropDeleted;
  using CWireObject::GetPropW;
  using CWireObject::GetWriteProp;
  using CWireObject::SetPropW;

  // Stores a new holder of `value` (version-3 class unless u says) with flags.
  template <class T>
  TypeHolder::Ptr Put(int32_t id, T value, uint32_t flags = 0, TypeHolder::UrlVersion u = TypeHolder::URL_VERSION_3) {
    TypeHolder::Ptr holder = TypeHolder::CreateTypeHolder(value, u);
    holder->setFlag(static_cast<int32_t>(flags));
    SetPropW(id, holder);
    return holder;
  }
  TypeHolder::Ptr PutText(int32_t id, const char16_t* text, uint32_t flags = 0,
                          TypeHolder::UrlVersion u = TypeHolder::URL_VERSION_3) {
    return Put(id, Dunlib400::SWCharString(text), flags, u);
  }
  // A nested bag holder of this bag's version around bag (shared).
  TypeHolder::Ptr PutBag(int32_t id, const Dunlib400::CSmartRefCountPtr<CWireObject>& bag) {
    auto* holder = new Zeplibhelper400::WireObjectHolder();
    holder->setValueShared(bag);
    TypeHolder::Ptr ptr(holder);
    SetPropW(id, ptr);
    return ptr;
  }

  // The stored holder's text, "<absent>" when there is none.
  std::string Text(int32_t id) const {
    ConstHolderPtr holder;
    if (!GetPropW(id, holder)) return "<absent>";
    Dunlib400::SWCharString text;
    if (!holder->ToString(text)) return "<no text>";
    std::string narrow;
    text.copyTo(narrow);
    return narrow;
  }
  uint32_t Flags(int32_t id) const {
    ConstHolderPtr holder;
    return GetPropW(id, holder) ? holder->getFlag(false) : 0xDEADBEEF;
  }
  int Kind(int32_t id) const {
    ConstHolderPtr holder;
    return GetPropW(id, holder) ? static_cast<int>(holder->getKind()) : -1;
  }
  ConstHolderPtr Holder(int32_t id) const {
    ConstHolderPtr holder;
    GetPropW(id, holder);
    return holder;
  }
};

using BagPtr = Dunlib400::CSmartRefCountPtr<TestBag>;

inline BagPtr NewBag(TypeHolder::UrlVersion v = TypeHolder::URL_VERSION_3) { return BagPtr(new TestBag(v)); }

inline BagPtr ReadBag(const char* text, TypeHolder::UrlVersion v = TypeHolder::URL_VERSION_3) {
  BagPtr bag = NewBag(v);
  bag->Set(Dunlib400::SAsciiString(text));
  return bag;
}

inline int32_t Id(const char16_t* name) { return CWireObject::LookupProperty(Dunlib400::SWCharStringCI(name)); }

inline std::string NameOf(int32_t id) {
  Dunlib400::SWCharStringCI name;
  CWireObject::LookupProperty(id, name);
  std::string narrow;
  name.copyTo(narrow);
  return narrow;
}

// Anys with wide text need the ORB's code sets: one ORB for the binary.
class OrbEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    int argc = 3;
    char arg0[] = "bagtest", arg1[] = "-ORBclientCallTimeOutPeriod", arg2[] = "5000";
    char* argv[] = {arg0, arg1, arg2, nullptr};
    orb_ = CORBA::ORB_init(argc, argv);
  }
  void TearDown() override { orb_->destroy(); }

 private:
  CORBA::ORB_var orb_;
};

}  // namespace bagtest

#endif
