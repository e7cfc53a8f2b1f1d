// Bags to bytes and back: the compact text and ZEP_SeqProperty over CDR,
// side by side with anchors on the same synthetic objects (10,000 objects of
// 40 properties: ints, strings, doubles, dates and one nested bag of four):
//  - RapidJSON DOMs, UTF-8 and UTF-16 (the bag stores UTF-16), parsed with
//    full precision, since the bag's doubles must come back exact;
//  - protobuf messages keyed by numeric id and by property name (the bag's
//    wire form carries names);
//  - the ORB alone marshalling and unmarshalling prebuilt sequences: the
//    floor of the CDR paths.
// Writing starts from the in-memory form (bag, DOM, message) and reading
// ends with it; reading a bag also builds its nested bag, which the bag
// would otherwise leave as text until first use. Every benchmark reports its
// heap allocations per object.

#include <benchmark/benchmark.h>
#include <zeplibhelper/wireob.h>
#include <zeplibhelper/wireobjectholder.h>

#include <omniORB4/CORBA.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "allocationcounter.h"
#include "wireob_bench.pb.h"

namespace {

using Zeplibhelper400::CWireObject;
using Zeplibhelper400::TypeHolder;
using Zeplibhelper400::WireObjectHolder;
using BagPtr = Dunlib400::CSmartRefCountPtr<CWireObject>;

constexpr int kObjects = 10000;
constexpr int kNestedProperties = 4;
constexpr uint32_t kDateFlag = 0x10000000;
constexpr uint32_t kBagFlag = 0x08000000;

// Wraps the date's number in a type of its own: the variant can then tell a date from a plain
// double, and std::get_if<double> would not compile with two double alternatives.
struct Date {
  double oleDate;
};
struct Nested;
using Value = std::variant<int32_t, std::u16string, double, Date, std::vector<std::pair<int32_t, int32_t>>>;

struct Property {
  int32_t id;
  Value value;
};
using Object = std::vector<Property>;

// 40 properties: 12 ints, 12 strings, 8 doubles, 7 dates and a nested bag
// (its 4 properties kept as small ints).
std::vector<Object> MakeObjects() {
  std::vector<Object> objects(kObjects);
  // A fixed seed gives each run and each format the same values. Unsigned arithmetic wraps at
  // 2^32, so the sequence is well defined: the first call of next() yields 3554416254, which makes
  // the first property of the first object id 1 with value 16254.
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (Object& object : objects) {
    int32_t id = 1;
    // id runs on through the groups: ints take 1 to 12, strings 13 to 24, doubles 25 to 32, dates
    // 33 to 39 and the nested bag 40.
    for (int i = 0; i < 12; ++i) object.push_back({id++, static_cast<int32_t>(next() % 100000)});
    for (int i = 0; i < 12; ++i) {
      std::u16string text = u"Report ";
      // Each text is 17 UTF-16 units, the seven of the prefix and ten letters, all ASCII, so UTF-8
      // needs 17 bytes for it.
      for (int c = 0; c < 10; ++c) text += static_cast<char16_t>(u'a' + next() % 26);
      object.push_back({id++, text});
    }
    // Dividing by 7 gives mostly fractions with no short decimal form, so the text formats have to
    // print and parse long digit strings.
    for (int i = 0; i < 8; ++i) object.push_back({id++, (next() % 1000000) / 7.0});
    for (int i = 0; i < 7; ++i) object.push_back({id++, Date{40000.0 + (next() % 10000) / 3.0}});
    std::vector<std::pair<int32_t, int32_t>> nested;
    for (int i = 0; i < kNestedProperties; ++i) nested.push_back({i + 1, static_cast<int32_t>(next() % 1000)});
    object.push_back({id++, nested});
  }
  return objects;
}

const std::vector<Object>& Objects() {
  // Built at the first call and shared from then on. The benchmarks reach it from their set-up,
  // before the timed loop, so generating the data is not measured.
  static const std::vector<Object> objects = MakeObjects();
  return objects;
}

// A bag that lets the benchmark store holders directly.
class BenchBag : public CWireObject {
 public:
  using CWireObject::CWireObject;
  void Put(int32_t id, TypeHolder::Ptr holder, uint32_t flags = 0) {
    holder->setFlag(static_cast<int32_t>(flags));
    SetPropW(id, holder);
  }
};

// A variant holds one alternative at a time, so just one of the five tests matches for each
// property. The bag is filled through a BenchBag pointer, because Put belongs to that class, and
// goes into the counted BagPtr at the end.
BagPtr MakeBag(const Object& object) {
  auto* bag = new BenchBag(TypeHolder::URL_VERSION_3);
  for (const Property& p : object) {
    if (auto* i = std::get_if<int32_t>(&p.value)) bag->Put(p.id, TypeHolder::CreateTypeHolder(*i, TypeHolder::URL_VERSION_3));
    if (auto* s = std::get_if<std::u16string>(&p.value))
      bag->Put(p.id, TypeHolder::CreateTypeHolder(Dunlib400::SWCharString(*s), TypeHolder::URL_VERSION_3));
    if (auto* d = std::get_if<double>(&p.value)) bag->Put(p.id, TypeHolder::CreateTypeHolder(*d, TypeHolder::URL_VERSION_3));
    if (auto* d = std::get_if<Date>(&p.value))
      bag->Put(p.id, TypeHolder::CreateTypeHolder(d->oleDate, TypeHolder::URL_VERSION_3), kDateFlag);
    if (auto* n = std::get_if<std::vector<std::pair<int32_t, int32_t>>>(&p.value)) {
      auto* inner = new BenchBag(TypeHolder::URL_VERSION_3);
      for (auto [id, v] : *n) inner->Put(id, TypeHolder::CreateTypeHolder(v, TypeHolder::URL_VERSION_3));
      // The holder keeps its own type until the inner bag is set, since Put takes it as a plain
      // TypeHolder::Ptr.
      auto* holder = new WireObjectHolder();
      holder->setValueShared(BagPtr(inner));
      bag->Put(p.id, TypeHolder::Ptr(holder), kBagFlag);
    }
  }
  return BagPtr(bag);
}

std::vector<BagPtr> MakeBags() {
  std::vector<BagPtr> bags;
  for (const Object& object : Objects()) bags.push_back(MakeBag(object));
  return bags;
}

// Builds every nested bag, as a parser of the other formats would have.
void BuildNested(const CWireObject& bag) {
  for (auto it = bag.GetPropertyIterator(); !it.IsEnd(); ++it) {
    if ((*it).getKind() != TypeHolder::tcPropBag) continue;
    // DoNotOptimize keeps the call of value(), whose result nobody uses.
    if (const auto* nested = dynamic_cast<const WireObjectHolder*>(&*it)) benchmark::DoNotOptimize(nested->value().get());
  }
}

// Counts the objects, their bytes and the loop's allocations per object.
class PerObject {
 public:
  // bytes is the size of one pass over the kObjects objects, while the items and allocations cover
  // every iteration: three iterations report 30,000 items, but bytes is still divided by 10,000.
  // Each benchmark makes its PerObject after the set-up, just before the loop, which keeps the
  // set-up's allocations outside its lifetime.
  void Report(benchmark::State& state, size_t bytes) const {
    const int64_t objects = state.iterations() * kObjects;
    state.SetItemsProcessed(objects);
    state.counters["bytes/object"] = static_cast<double>(bytes) / kObjects;
    allocations_.Report(state, objects);
  }

 private:
  zepbench::AllocationsPerItem allocations_;
};

CORBA::ORB_ptr Orb() {
  // The static ORB_var owns the ORB, and the callers get a borrowed pointer that they must not
  // release. ORB_init sees an argument list with a program name alone, so options given to the
  // benchmark do not reach it; arg0 is an array because argv needs writable characters.
  static CORBA::ORB_var orb = [] {
    int argc = 1;
    char arg0[] = "wireob_bench";
    char* argv[] = {arg0, nullptr};
    return CORBA::ORB_init(argc, argv);
  }();
  return orb.in();
}

// --- the compact text

void BM_CWireObjectTextWrite(benchmark::State& state) {
  const std::vector<BagPtr> bags = MakeBags();
  size_t bytes = 0;
  PerObject count;
  for (auto _ : state) {
    // Starting again from zero leaves the size of the last pass, not a sum over iterations, for
    // Report.
    bytes = 0;
    for (const BagPtr& bag : bags) bytes += bag->MakeURLA().length();
  }
  count.Report(state, bytes);
}
BENCHMARK(BM_CWireObjectTextWrite)->Unit(benchmark::kMillisecond);

void BM_CWireObjectTextRead(benchmark::State& state) {
  std::vector<Dunlib400::SAsciiString> texts;
  size_t bytes = 0;
  for (const BagPtr& bag : MakeBags()) {
    texts.push_back(bag->MakeURLA());
    bytes += texts.back().length();
  }
  PerObject count;
  for (auto _ : state) {
    for (const auto& text : texts) {
      // Each bag dies at the end of its turn, so freeing it and its nested bag is part of the
      // measured time.
      BagPtr bag(new CWireObject(text));
      BuildNested(*bag);
    }
  }
  count.Report(state, bytes);
}
BENCHMARK(BM_CWireObjectTextRead)->Unit(benchmark::kMillisecond);

// --- ZEP_SeqProperty over CDR

void ToSequence(const CWireObject& bag, ZEP_SeqProperty& seq) {
  unsigned int size = 0;
  bag.Get(seq, size, CWireObject::ePropNone, false, TypeHolder::URL_VERSION_3);
}

std::vector<ZEP_SeqProperty> MakeSequences() {
  std::vector<ZEP_SeqProperty> sequences(kObjects);
  const std::vector<BagPtr> bags = MakeBags();
  for (int i = 0; i < kObjects; ++i) ToSequence(*bags[i], sequences[i]);
  return sequences;
}

// Every object's sequence, marshalled one after the other.
void MarshalAll(cdrMemoryStream& stream) {
  // BM_CdrRead has to take the sequences off in this order and number, since nothing else in the
  // stream marks where an object starts.
  for (const ZEP_SeqProperty& seq : MakeSequences()) seq >>= stream;
}

// Bags to CDR; kFloor: the ORB alone, marshalling the same sequences built
// before the loop.
template <bool kFloor>
void BM_CdrWrite(benchmark::State& state) {
  // The returned pointer is not needed: the call makes sure that the ORB is initialised before any
  // marshalling and outside the timing.
  Orb();
  const std::vector<BagPtr> bags = MakeBags();
  // Only the floor variant needs prebuilt sequences; the other gets an empty vector and converts
  // its bags inside the loop, which is the work that the two results differ by.
  const std::vector<ZEP_SeqProperty> sequences = kFloor ? MakeSequences() : std::vector<ZEP_SeqProperty>();
  size_t bytes = 0;
  PerObject count;
  for (auto _ : state) {
    cdrMemoryStream stream;
    for (int i = 0; i < kObjects; ++i) {
      if constexpr (kFloor) {
        sequences[i] >>= stream;
      } else {
        ZEP_SeqProperty seq;
        ToSequence(*bags[i], seq);
        seq >>= stream;
      }
    }
    bytes = stream.bufSize();
  }
  count.Report(state, bytes);
}
BENCHMARK(BM_CdrWrite<false>)->Name("BM_CWireObjectCdrWrite")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CdrWrite<true>)->Name("BM_OrbMarshalFloor")->Unit(benchmark::kMillisecond);

// CDR to bags; kFloor: the ORB alone, unmarshalling the sequences.
template <bool kFloor>
void BM_CdrRead(benchmark::State& state) {
  Orb();
  cdrMemoryStream written;
  MarshalAll(written);
  PerObject count;
  for (auto _ : state) {
    // A read-only stream over the buffer of written starts each pass at the first sequence without
    // copying the bytes; written has to outlive it.
    cdrMemoryStream stream(written, 1);
    for (int i = 0; i < kObjects; ++i) {
      // A fresh sequence for each object makes the unmarshalling allocate anew, with no storage
      // carried over.
      ZEP_SeqProperty seq;
      seq <<= stream;
      if constexpr (kFloor) {
        benchmark::DoNotOptimize(seq.length());
      } else {
        BagPtr bag(new CWireObject(seq, TypeHolder::URL_VERSION_3));
        BuildNested(*bag);
      }
    }
  }
  count.Report(state, written.bufSize());
}
BENCHMARK(BM_CdrRead<false>)->Name("BM_CWireObjectCdrRead")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CdrRead<true>)->Name("BM_OrbUnmarshalFloor")->Unit(benchmark::kMillisecond);

// --- RapidJSON

std::string Utf8(const std::u16string& text) {
  std::string out;
  Dunlib400::SWCharString(text).copyTo(out);
  return out;
}

using Utf16 = rapidjson::UTF16<char16_t>;

template <class Encoding>
using JsonDocument = rapidjson::GenericDocument<Encoding>;

template <class Encoding>
typename JsonDocument<Encoding>::ValueType JsonString(const std::u16string& text,
                                                       typename JsonDocument<Encoding>::AllocatorType& a) {
  // Both branches pass the allocator, which makes RapidJSON copy the characters into the document.
  // The UTF-8 branch depends on it, because narrow is gone once the function returns.
  if constexpr (std::is_same_v<typename Encoding::Ch, char16_t>) {
    return typename JsonDocument<Encoding>::ValueType(text.data(), static_cast<rapidjson::SizeType>(text.size()), a);
  } else {
    const std::string narrow = Utf8(text);
    return typename JsonDocument<Encoding>::ValueType(narrow.data(), static_cast<rapidjson::SizeType>(narrow.size()),
                                                       a);
  }
}

// A member name in the document's encoding, referenced rather than copied.
template <class Ch>
rapidjson::GenericStringRef<Ch> JsonKey(const char* narrow, const char16_t* wide) {
  // A reference is enough because the callers pass string literals, which outlive every document.
  // Both spellings are given, and Ch picks one at compile time.
  if constexpr (std::is_same_v<Ch, char16_t>) {
    return rapidjson::GenericStringRef<Ch>(wide, static_cast<rapidjson::SizeType>(std::char_traits<char16_t>::length(wide)));
  } else {
    return rapidjson::GenericStringRef<Ch>(narrow, static_cast<rapidjson::SizeType>(std::strlen(narrow)));
  }
}

// Makes one property as an object, such as {"id":1,"flags":0,"value":16254}. AddMember moves value
// in and leaves it null, so nested arrays are not copied. The allocator has to be that of the
// document that will hold the result, because the members live in its memory.
template <class Value, class Allocator>
Value JsonProperty(int32_t id, uint32_t flags, Value value, Allocator& a) {
  using Ch = typename Value::Ch;
  Value p(rapidjson::kObjectType);
  p.AddMember(JsonKey<Ch>("id", u"id"), Value(id), a);
  p.AddMember(JsonKey<Ch>("flags", u"flags"), Value(flags), a);
  p.AddMember(JsonKey<Ch>("value", u"value"), value, a);
  return p;
}

template <class Encoding>
std::vector<JsonDocument<Encoding>> MakeDocuments() {
  using ValueType = typename JsonDocument<Encoding>::ValueType;
  std::vector<JsonDocument<Encoding>> documents(kObjects);
  for (int o = 0; o < kObjects; ++o) {
    JsonDocument<Encoding>& doc = documents[o];
    auto& a = doc.GetAllocator();
    doc.SetArray();
    for (const Property& p : Objects()[o]) {
      ValueType value;
      uint32_t flags = 0;
      if (auto* i = std::get_if<int32_t>(&p.value)) value.SetInt(*i);
      if (auto* s = std::get_if<std::u16string>(&p.value)) value = JsonString<Encoding>(*s, a);
      if (auto* d = std::get_if<double>(&p.value)) value.SetDouble(*d);
      if (auto* d = std::get_if<Date>(&p.value)) {
        value.SetDouble(d->oleDate);
        flags = kDateFlag;
      }
      if (auto* n = std::get_if<std::vector<std::pair<int32_t, int32_t>>>(&p.value)) {
        value.SetArray();
        for (auto [id, v] : *n) value.PushBack(JsonProperty(id, 0, ValueType(v), a), a);
        flags = kBagFlag;
      }
      doc.PushBack(JsonProperty(p.id, flags, std::move(value), a), a);
    }
  }
  return documents;
}

// UTF-8 text of a document of either encoding.
template <class Encoding>
void WriteJson(const JsonDocument<Encoding>& doc, rapidjson::StringBuffer& buffer) {
  // The writer reads strings in the document's encoding and puts out UTF-8, so UTF-16 documents
  // give the same text at the cost of transcoding.
  rapidjson::Writer<rapidjson::StringBuffer, Encoding, rapidjson::UTF8<>> writer(buffer);
  doc.Accept(writer);
}

template <class Encoding>
void BM_RapidJsonWrite(benchmark::State& state) {
  const std::vector<JsonDocument<Encoding>> documents = MakeDocuments<Encoding>();
  size_t bytes = 0;
  PerObject count;
  for (auto _ : state) {
    bytes = 0;
    for (const auto& doc : documents) {
      rapidjson::StringBuffer buffer;
      WriteJson(doc, buffer);
      bytes += buffer.GetSize();
    }
  }
  count.Report(state, bytes);
}
BENCHMARK(BM_RapidJsonWrite<rapidjson::UTF8<>>)->Name("BM_RapidJsonWriteUtf8")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapidJsonWrite<Utf16>)->Name("BM_RapidJsonWriteUtf16")->Unit(benchmark::kMillisecond);

// Full precision: the default parse rounds some doubles to a neighbour.
template <class Encoding>
void BM_RapidJsonParse(benchmark::State& state) {
  std::vector<std::string> texts;
  size_t bytes = 0;
  // Both parse variants read text written from UTF-8 documents; Encoding decides just how the
  // parsed document stores its strings.
  for (const auto& doc : MakeDocuments<rapidjson::UTF8<>>()) {
    rapidjson::StringBuffer buffer;
    WriteJson(doc, buffer);
    texts.emplace_back(buffer.GetString(), buffer.GetSize());
    bytes += buffer.GetSize();
  }
  PerObject count;
  for (auto _ : state) {
    for (const std::string& text : texts) {
      JsonDocument<Encoding> doc;
      // The second template argument names the encoding of the input, which would otherwise be
      // taken to be the document's own: for UTF-16 documents that would not fit the char text.
      doc.template Parse<rapidjson::kParseFullPrecisionFlag, rapidjson::UTF8<>>(text.c_str(), text.size());
      benchmark::DoNotOptimize(doc.Size());
    }
  }
  count.Report(state, bytes);
}
BENCHMARK(BM_RapidJsonParse<rapidjson::UTF8<>>)->Name("BM_RapidJsonParseUtf8")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapidJsonParse<Utf16>)->Name("BM_RapidJsonParseUtf16")->Unit(benchmark::kMillisecond);

// --- protobuf, keyed by id and by name

void SetId(wireobbench::Property& m, int32_t id) { m.set_id(static_cast<uint32_t>(id)); }

// The overload is chosen by message type, so MakeMessages serves both forms. The name comes from
// CWireObject::LookupProperty, called during set-up and not in the timed loop.
void SetId(wireobbench::NamedProperty& m, int32_t id) {
  Dunlib400::SWCharStringCI name;
  CWireObject::LookupProperty(id, name);
  m.set_name(Utf8(name.str()));
}

template <class Bag>
std::vector<Bag> MakeMessages() {
  std::vector<Bag> messages(kObjects);
  for (int o = 0; o < kObjects; ++o) {
    for (const Property& p : Objects()[o]) {
      auto* m = messages[o].add_properties();
      SetId(*m, p.id);
      if (auto* i = std::get_if<int32_t>(&p.value)) m->set_int_value(*i);
      if (auto* s = std::get_if<std::u16string>(&p.value)) m->set_string_value(Utf8(*s));
      if (auto* d = std::get_if<double>(&p.value)) m->set_double_value(*d);
      if (auto* d = std::get_if<Date>(&p.value)) {
        m->set_double_value(d->oleDate);
        m->set_flags(kDateFlag);
      }
      if (auto* n = std::get_if<std::vector<std::pair<int32_t, int32_t>>>(&p.value)) {
        m->set_flags(kBagFlag);
        for (auto [id, v] : *n) {
          // mutable_bag_value() creates the nested message at the first call and returns the same
          // one afterwards, so all four properties land in one bag.
          auto* inner = m->mutable_bag_value()->add_properties();
          SetId(*inner, id);
          inner->set_int_value(v);
        }
      }
    }
  }
  return messages;
}

template <class Bag>
void BM_ProtobufSerialize(benchmark::State& state) {
  const std::vector<Bag> messages = MakeMessages<Bag>();
  size_t bytes = 0;
  PerObject count;
  for (auto _ : state) {
    bytes = 0;
    for (const auto& message : messages) {
      std::string out;
      message.SerializeToString(&out);
      bytes += out.size();
    }
  }
  count.Report(state, bytes);
}
BENCHMARK(BM_ProtobufSerialize<wireobbench::Bag>)->Name("BM_ProtobufSerializeById")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProtobufSerialize<wireobbench::NamedBag>)
    ->Name("BM_ProtobufSerializeByName")
    ->Unit(benchmark::kMillisecond);

template <class Bag>
void BM_ProtobufParse(benchmark::State& state) {
  std::vector<std::string> encoded;
  size_t bytes = 0;
  for (const auto& message : MakeMessages<Bag>()) {
    encoded.push_back(message.SerializeAsString());
    bytes += encoded.back().size();
  }
  PerObject count;
  for (auto _ : state) {
    for (const std::string& bytesOfOne : encoded) {
      // A message reused across the loop would keep storage from the parse before and hide
      // allocations, so each text gets a new one.
      Bag message;
      message.ParseFromString(bytesOfOne);
      benchmark::DoNotOptimize(message.properties_size());
    }
  }
  count.Report(state, bytes);
}
BENCHMARK(BM_ProtobufParse<wireobbench::Bag>)->Name("BM_ProtobufParseById")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProtobufParse<wireobbench::NamedBag>)->Name("BM_ProtobufParseByName")->Unit(benchmark::kMillisecond);

}  // namespace
