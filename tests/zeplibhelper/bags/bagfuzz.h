#ifndef TESTS_ZEPLIBHELPER_BAGFUZZ_H
#define TESTS_ZEPLIBHELPER_BAGFUZZ_H

// The oracle of the bag-text fuzzers: whatever a reader makes of a text, the
// bag's own text must read back into a bag that writes the same text, and
// the recursive walks (listing, size, nested builds) must stay bounded.

#include <zeplibhelper/wireob.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace bagfuzz {

using Zeplibhelper400::CWireObject;
using Zeplibhelper400::TypeHolder;

struct Bag {
  explicit Bag(TypeHolder::UrlVersion v) : ptr(new CWireObject(v)) {}
  Dunlib400::CSmartRefCountPtr<CWireObject> ptr;
};

// Reads text into a bag of version v, then checks the write-read-write round trip.
inline void CheckRoundTrip(const std::string& text, TypeHolder::UrlVersion v) {
  Bag first(v);
  first.ptr->Set(Dunlib400::SAsciiString(text));
  std::ostringstream listing;
  first.ptr->Dump(listing, 0);
  first.ptr->GetTotalSize();
  const Dunlib400::SAsciiString written = first.ptr->MakeURLA();
  Bag second(v);
  if (!written.empty() && !second.ptr->Set(written)) std::abort();
  if (second.ptr->MakeURLA() != written) std::abort();
  // The other forms of the same bag read back as well.
  for (auto other : {TypeHolder::URL_VERSION_1, TypeHolder::URL_VERSION_2, TypeHolder::URL_VERSION_3}) {
    Dunlib400::CSmartRefCountPtr<CWireObject> copy(new CWireObject(*second.ptr, other));
    const Dunlib400::SAsciiString converted = copy->MakeURLA();
    Bag again(other);
    if (!converted.empty() && !again.ptr->Set(converted)) std::abort();
    if (again.ptr->GetCount() > copy->GetCount()) std::abort();
  }
}

}  // namespace bagfuzz

#endif
