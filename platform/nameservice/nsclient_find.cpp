// Listing a context: the search of NS_FindNSItems and the CMS bindings.

#include <algorithm>
#include <cstring>
#include <string>

#include <dunlib/stringhelper.h>

#include "nsclientstate.h"
#include "nsfailure.h"
#include "nsnames.h"
#include "nspattern.h"

namespace Zepnameservice {
namespace {

using Dunlib400::SWCharString;

// omniNames copies what is left of a listing at every step of its iterator,
// so a listing takes few large steps to stay linear in the bindings. The
// first step is of kFirstBatch, as the names' sizes are not known yet; each
// later one as large as keeps a reply near kBatchBytes with the longest
// binding seen so far, from kMinBatch to kMaxBatch bindings.
constexpr CORBA::ULong kFirstBatch = 256;
constexpr CORBA::ULong kMinBatch = 16;
constexpr CORBA::ULong kMaxBatch = 8192;
constexpr size_t kBatchBytes = 512 * 1024;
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

// About what the binding takes in a reply.
size_t WireSize(const CosNaming::Binding& binding) {
  size_t size = 8;
  for (CORBA::ULong i = 0; i < binding.binding_name.length(); ++i)
    size += 10 + std::strlen(binding.binding_name[i].id.in()) + std::strlen(binding.binding_name[i].kind.in());
  return size;
}

}  // namespace

void Client::forEachBinding(CosNaming::NamingContext_ptr context,
                            const std::function<bool(const CosNaming::Binding&)>& visit) {
  CosNaming::BindingList_var batch;
  CosNaming::BindingIterator_var iterator;
  CORBA::ULong asked = kFirstBatch;
  context->list(asked, batch.out(), iterator.out());
  IteratorGuard guard(iterator._retn());
  uint32_t seen = 0;
  size_t largest = 1;
  for (;;) {
    const CORBA::ULong length = std::min(batch->length(), asked);
    for (CORBA::ULong i = 0; i < length; ++i) {
      if (seen++ == kMaxScanned || !visit(batch[i])) return;
      largest = std::max(largest, WireSize(batch[i]));
    }
    if (CORBA::is_nil(guard.get())) return;
    asked = static_cast<CORBA::ULong>(std::clamp<size_t>(kBatchBytes / largest, kMinBatch, kMaxBatch));
    if (!guard.get()->next_n(asked, batch.out())) return;
  }
}

std::vector<Naming_Context_Info> Client::find(const ID_Kind_Struct& contextKey, const ID_Kind_Struct& pattern) {
  std::vector<Naming_Context_Info> items;
  const Pattern idPattern(KeyId(pattern));
  const Pattern kindPattern(KeyKind(pattern));
  std::u16string id, kind;
  try {
    CosNaming::NamingContext_var context = this->context(contextKey, /*create=*/false);
    if (CORBA::is_nil(context)) return items;
    forEachBinding(context.in(), [&](const CosNaming::Binding& binding) {
      if (binding.binding_name.length() != 1) return true;
      const CosNaming::NameComponent& component = binding.binding_name[0];
      if (idPattern.excludes(component.id.in(), MAX_NCKEY_ID_LENGTH) ||
          kindPattern.excludes(component.kind.in(), MAX_NCKEY_KIND_LENGTH) || !ComponentTexts(component, id, kind) ||
          !idPattern.matches(id) || !kindPattern.matches(kind))
        return true;
      Naming_Context_Info item{};
      Dunlib400::CopyStringN(item.key.id, id.c_str(), MAX_NCKEY_ID_LENGTH);
      Dunlib400::CopyStringN(item.key.kind, kind.c_str(), MAX_NCKEY_KIND_LENGTH);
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
    std::u16string bindingId, bindingKind;
    forEachBinding(context.in(), [&](const CosNaming::Binding& binding) {
      if (binding.binding_name.length() != 1 || !ComponentTexts(binding.binding_name[0], bindingId, bindingKind) ||
          bindingKind != kind)
        return true;
      id = SWCharString(bindingId);
      return false;
    });
  }
  if (id.isEmpty())
    throw Failure(NS_ERR_NOT_FOUND, Join({u"The name service holds no binding of kind \"", kind, u"\" in context \"cms\"."}));
  return id;
}

}  // namespace Zepnameservice
