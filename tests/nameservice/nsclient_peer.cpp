// The far side of the name-service tests: three objects that the tests bind,
// find and check, printed as IORs one a line. A test ends it by closing its
// input, or kills it by its PID to leave stale bindings behind.

#include <omniORB4/CORBA.h>

#include "support/poapeer.h"

namespace {

// Any servant will do; a binding iterator that holds nothing is the smallest at hand.
class EmptyIterator : public POA_CosNaming::BindingIterator {
 public:
  CORBA::Boolean next_one(CosNaming::Binding_out b) override {
    b = new CosNaming::Binding;
    return false;
  }
  CORBA::Boolean next_n(CORBA::ULong, CosNaming::BindingList_out bl) override {
    bl = new CosNaming::BindingList;
    return false;
  }
  void destroy() override {}
};

}  // namespace

int main() {
  return ZepTest::ServePoaObjects([](CORBA::ORB_ptr, PortableServer::POA_ptr poa) {
    std::vector<CORBA::Object_var> objects;
    for (int i = 0; i < 3; ++i) objects.emplace_back(ZepTest::Activate(poa, new EmptyIterator));
    return objects;
  });
}
