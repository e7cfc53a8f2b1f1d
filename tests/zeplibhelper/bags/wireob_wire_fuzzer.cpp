// The wire reader: a ZEP_SeqProperty built from the input (names, values of
// every kind a peer may send, nested bag texts, flag words) is taken into a
// bag, sent again and taken again; both bags must write the same text.

#include <zeplibhelper/wireob.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dunlib/szepstring.h>

#include "support/fuzzinput.h"
#include "support/testorb.h"

namespace {

using Zeplibhelper400::CWireObject;
using Zeplibhelper400::TypeHolder;

using Input = ZepTest::FuzzInput;

// The function-local static starts the ORB on the first input; later inputs in the same process
// find it ready and skip the start.
void InitOrb() { static const CORBA::ORB_var orb = ZepTest::InitTestOrb(); }

// The first byte picks the kind by its remainder from 0 to 8. Seven remainders have a case of
// their own, and the last two both fall to wide text, which therefore comes up about twice as
// often as another kind.
CORBA::Any Value(Input& in) {
  CORBA::Any any;
  switch (in.byte() % 9) {
    case 0: any <<= static_cast<CORBA::Long>(in.word()); break;
    case 1: any <<= static_cast<CORBA::Short>(in.word()); break;
    case 2: any <<= static_cast<CORBA::ULong>(in.word()); break;
    case 3: any <<= CORBA::Any::from_boolean(in.byte() & 1); break;
    // Copying the bits rather than converting a number lets the input form any double, NaN and
    // infinities included.
    case 4: {
      uint64_t bits = (uint64_t{in.word()} << 32) | in.word();
      double d;
      static_assert(sizeof d == sizeof bits);
      std::memcpy(&d, &bits, sizeof d);
      any <<= d;
      break;
    }
    case 5: any <<= static_cast<CORBA::LongLong>((uint64_t{in.word()} << 32) | in.word()); break;
    // Division by 8 gives fractions in eighths, such as 5 to 0.625, and the result is always
    // finite.
    case 6: any <<= static_cast<CORBA::Float>(static_cast<int32_t>(in.word()) / 8.0f); break;
    default: any <<= Dunlib400::SZEPString(std::u16string_view(in.text(0x3F))).wchar(); break;
  }
  return any;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InitOrb();
  Input in(data, size);
  ZEP_SeqProperty seq;
  seq.length(0);
  while (!in.empty() && seq.length() < 64) {
    ZEP_property p;
    p.name = Dunlib400::SZEPString(std::u16string_view(in.text(0x3F))).wchar();
    p.value = Value(in);
    p.flag = static_cast<CORBA::Long>(in.word());
    const CORBA::ULong n = seq.length();
    seq.length(n + 1);
    seq[n] = p;
  }
  Dunlib400::CSmartRefCountPtr<CWireObject> first(new CWireObject(seq, TypeHolder::URL_VERSION_3));
  // The result is dropped; the call is there to run the size calculation on whatever the input
  // built.
  first->GetTotalSize();
  // The second bag is held in version 3 whatever version was sent. The count has to survive each
  // of the three versions, while the exact text is compared for version 3 alone. An abort is what
  // the fuzzer records as a finding.
  for (auto v : {TypeHolder::URL_VERSION_1, TypeHolder::URL_VERSION_2, TypeHolder::URL_VERSION_3}) {
    ZEP_SeqProperty sent;
    unsigned int bytes = 0;
    first->Get(sent, bytes, CWireObject::ePropNone, false, v);
    Dunlib400::CSmartRefCountPtr<CWireObject> second(new CWireObject(sent, TypeHolder::URL_VERSION_3));
    if (second->GetCount() != first->GetCount()) std::abort();
    if (v == TypeHolder::URL_VERSION_3 && second->MakeURLA() != first->MakeURLA()) std::abort();
  }
  return 0;
}
