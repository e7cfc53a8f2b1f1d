// Listing a context: the search of NS_FindNSItems and the CMS bindings.

#include "nsclientstate.h"
#include "nsfailure.h"
#include "nsnames.h"
#include "nspattern.h"

namespace Zepnameservice {
namespace {

using Dunlib400::SWCharString;

constexpr CORBA::ULong kBatch = 64;
// Bounds a listing however long the name service's iterator goes on.
constexpr uint32_t kMaxScanned = 16 * NS_MAX_ITEMS;
const ID_Kind_Struct kCmsContext = {{u'c', u'm', u's'}, {}};

// Destroys the binding iterator on every path.
class IteratorGuard {
 public:
  explicit IteratorGuard(CosNaming::BindingIterator_ptr iterator) : iterator_(Bounded(iterator)) {}
  ~IteratorGuard() {
    if (CORBA::is_nil(iterator_)) return;
    try {
      iterator_->destroy();
    } catch (const CORBA::Exception&) {
      // the name service reclaims iterators nobody destroys
    }
  }
  IteratorGuard(const IteratorGuard&) = delete;
  IteratorGuard& operator=(const IteratorGuard&) = delete;
  CosNaming::BindingIterator_ptr get() const { return iterator_.in(); }

 private:
  CosNaming::BindingIterator_var iterator_;
};

}  // namespace

void Client::forEachBinding(CosNaming::NamingContext_ptr context,
                            const std::function<bool(const CosNaming::Binding&)>& visit) {
  CosNaming::BindingList_var batch;
  CosNaming::BindingIterator_var iterator;
  context->list(kBatch, batch.out(), iterator.out());
  IteratorGuard guard(iterator._retn());
  uint32_t seen = 0;
  for (;;) {
    const CORBA::ULong length = batch->length() < kBatch ? batch->length() : kBatch;
    for (CORBA::ULong i = 0; i < length; ++i) {
      if (seen++ == kMaxScanned || !visit(batch[i])) return;
    }
    if (CORBA::is_nil(guard.get()) || !guard.get()->next_n(kBatch, batch.out())) return;
  }
}

std::vector<Naming_Context_Info> Client::find(const ID_Kind_Struct& contextKey, const ID_Kind_Struct& pattern) {
  std::vector<Naming_Context_Info> items;
  try {
    CosNaming::NamingContext_var context = this->context(contextKey, /*create=*/false);
    if (CORBA::is_nil(context)) return items;
    forEachBinding(context.in(), [&](const CosNaming::Binding& binding) {
      if (binding.binding_name.length() != 1) return true;
      Naming_Context_Info item{};
      if (!ComponentToKey(binding.binding_name[0], item.key) || !MatchesPattern(KeyId(pattern), KeyId(item.key)) ||
          !MatchesPattern(KeyKind(pattern), KeyKind(item.key)))
        return true;
      item.bindingType = binding.binding_type == CosNaming::ncontext ? BINDING_CONTEXT : BINDING_OBJECT;
      try {
        item.object = Bounded(context->resolve(binding.binding_name));
      } catch (const CosNaming::NamingContext::NotFound&) {
        return true;  // unbound meanwhile
      }
      items.push_back(item);
      return items.size() < NS_MAX_ITEMS;
    });
  } catch (...) {
    for (Naming_Context_Info& item : items) CORBA::release(item.object);
    throw;
  }
  return items;
}

SWCharString Client::cmsBindingId(std::u16string_view kind) {
  CosNaming::NamingContext_var context = this->context(kCmsContext, /*create=*/false);
  SWCharString id;
  if (!CORBA::is_nil(context)) {
    forEachBinding(context.in(), [&](const CosNaming::Binding& binding) {
      ID_Kind_Struct key{};
      if (binding.binding_name.length() != 1 || !ComponentToKey(binding.binding_name[0], key) || KeyKind(key) != kind)
        return true;
      id = SWCharString(KeyId(key));
      return false;
    });
  }
  if (id.isEmpty())
    throw Failure(NS_ERR_NOT_FOUND, Join({u"The name service holds no binding of kind \"", kind, u"\" in context \"cms\"."}));
  return id;
}

}  // namespace Zepnameservice
