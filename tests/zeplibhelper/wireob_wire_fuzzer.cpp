// The wire reader: a ZEP_SeqProperty built from the input (names, values of
// every kind a peer may send, nested bag texts, flag words) is taken into a
// bag, sent again and taken again; both bags must write the same text.

#include <zeplibhelper/wireob.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dunlib/szepstring.h>

namespace {

using Zeplibhelper400::CWireObject;
using Zeplibhelper400::TypeHolder;

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return pos_ >= size_; }
  // Past the end this yields 0 instead of failing, so the readers built on it need no length
  // checks and a short input still gives a complete property.
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  // The first byte read is the highest: 00 00 01 02 gives 258. A lone trailing 01 is padded with
  // zeros to 0x01000000.
  uint32_t word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w = (w << 8) | byte();
    return w;
  }
  // A text of up to 63 characters, each from one byte (sometimes two, for non-ASCII).
  std::u16string text() {
    std::u16string out;
    // The count is an upper bound, since the input may end first. 0xFF is an escape that takes one
    // more byte: 02 41 FF 05 gives "A" followed by U+0105.
    for (uint8_t n = byte() & 0x3F; n > 0 && !empty(); --n) {
      uint8_t c = byte();
      out += c == 0xFF ? static_cast<char16_t>(0x100 + byte()) : static_cast<char16_t>(c);
    }
    return out;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

CORBA::ORB_var& Orb() {
  static CORBA::ORB_var orb = [] {
    int argc = 1;
    char arg0[] = "wireob_wire_fuzzer";
    char* argv[] = {arg0, nullptr};
    return CORBA::ORB_init(argc, argv);
  }();
  return orb;
}

CORBA::Any Value(Input& in) {
  CORBA::Any any;
  // The remainder runs from 0 to 8, so both 7 and 8 reach the default and texts come up twice as
  // often as any other kind.
  switch (in.byte() % 9) {
    case 0: any <<= static_cast<CORBA::Long>(in.word()); break;
    case 1: any <<= static_cast<CORBA::Short>(in.word()); break;
    case 2: any <<= static_cast<CORBA::ULong>(in.word()); break;
    case 3: any <<= CORBA::Any::from_boolean(in.byte() & 1); break;
    case 4: {
      // The bits are copied, not converted, so NaNs, infinities and denormals are reached as well.
      uint64_t bits = (uint64_t{in.word()} << 32) | in.word();
      double d;
      static_assert(sizeof d == sizeof bits);
      std::memcpy(&d, &bits, sizeof d);
      any <<= d;
      break;
    }
    case 5: any <<= static_cast<CORBA::LongLong>((uint64_t{in.word()} << 32) | in.word()); break;
    // Dividing an integer keeps the float finite: 12 gives 1.5.
    case 6: any <<= static_cast<CORBA::Float>(static_cast<int32_t>(in.word()) / 8.0f); break;
    default: any <<= Dunlib400::SZEPString(std::u16string_view(in.text())).wchar(); break;
  }
  return any;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Orb();
  Input in(data, size);
  ZEP_SeqProperty seq;
  seq.length(0);
  // Each pass reads at least one byte, so the loop ends even without the cap of 64 properties.
  while (!in.empty() && seq.length() < 64) {
    ZEP_property p;
    p.name = Dunlib400::SZEPString(std::u16string_view(in.text())).wchar();
    p.value = Value(in);
    p.flag = static_cast<CORBA::Long>(in.word());
    const CORBA::ULong n = seq.length();
    seq.length(n + 1);
    seq[n] = p;
  }
  Dunlib400::CSmartRefCountPtr<CWireObject> first(new CWireObject(seq, TypeHolder::URL_VERSION_3));
  first->GetTotalSize();
  for (auto v : {TypeHolder::URL_VERSION_1, TypeHolder::URL_VERSION_2, TypeHolder::URL_VERSION_3}) {
    ZEP_SeqProperty sent;
    unsigned int bytes = 0;
    first->Get(sent, bytes, CWireObject::ePropNone, false, v);
    Dunlib400::CSmartRefCountPtr<CWireObject> second(new CWireObject(sent, TypeHolder::URL_VERSION_3));
    // The count must survive all three versions, but the text is compared for URL_VERSION_3 alone.
    // Aborting is what makes the fuzzer record the input as a failure.
    if (second->GetCount() != first->GetCount()) std::abort();
    if (v == TypeHolder::URL_VERSION_3 && second->MakeURLA() != first->MakeURLA()) std::abort();
  }
  return 0;
}
