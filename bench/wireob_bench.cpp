// Bags to bytes and back: the compact text and ZEP_SeqProperty over CDR,
// side by side with RapidJSON (DOM) and protobuf on the same synthetic
// objects (10,000 objects of 40 properties: ints, strings, doubles, dates and
// one nested bag of four). Writing starts from the in-memory form (bag, DOM,
// message) and reading ends with it; reading a bag also builds its nested
// bag, which the bag would otherwise leave as text until first use.

#include <benchmark/benchmark.h>
#include <zeplibhelper/wireob.h>
#include <zeplibhelper/wireobjectholder.h>

#include <omniORB4/CORBA.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>
#include <variant>
#include <vector>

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
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (Object& object : objects) {
    int32_t id = 1;
    for (int i = 0; i < 12; ++i) object.push_back({id++, static_cast<int32_t>(next() % 100000)});
    for (int i = 0; i < 12; ++i) {
      std::u16string text = u"Report ";
      for (int c = 0; c < 10; ++c) text += static_cast<char16_t>(u'a' + next() % 26);
      object.push_back({id++, text});
    }
    for (int i = 0; i < 8; ++i) object.push_back({id++, (next() % 1000000) / 7.0});
    for (int i = 0; i < 7; ++i) object.push_back({id++, Date{40000.0 + (next() % 10000) / 3.0}});
    std::vector<std::pair<int32_t, int32_t>> nested;
    for (int i = 0; i < kNestedProperties; ++i) nested.push_back({i + 1, static_cast<int32_t>(next() % 1000)});
    object.push_back({id++, nested});
  }
  return objects;
}

const std::vector<Object>& Objects() {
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
    if (const auto* nested = dynamic_cast<const WireObjectHolder*>(&*it)) benchmark::DoNotOptimize(nested->value().get());
  }
}

void CountBytes(benchmark::State& state, size_t bytes) {
  state.SetItemsProcessed(state.iterations() * kObjects);
  state.counters["bytes/object"] = static_cast<double>(bytes) / kObjects;
}

CORBA::ORB_ptr Orb() {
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
  for (auto _ : state) {
    bytes = 0;
    for (const BagPtr& bag : bags) bytes += bag->MakeURLA().length();
  }
  CountBytes(state, bytes);
}
BENCHMARK(BM_CWireObjectTextWrite)->Unit(benchmark::kMillisecond);

void BM_CWireObjectTextRead(benchmark::State& state) {
  std::vector<Dunlib400::SAsciiString> texts;
  size_t bytes = 0;
  for (const BagPtr& bag : MakeBags()) {
    texts.push_back(bag->MakeURLA());
    bytes += texts.back().length();
  }
  for (auto _ : state) {
    for (const auto& text : texts) {
      BagPtr bag(new CWireObject(text));
      BuildNested(*bag);
    }
  }
  CountBytes(state, bytes);
}
BENCHMARK(BM_CWireObjectTextRead)->Unit(benchmark::kMillisecond);

// --- ZEP_SeqProperty over CDR

void BM_CWireObjectCdrWrite(benchmark::State& state) {
  Orb();
  const std::vector<BagPtr> bags = MakeBags();
  size_t bytes = 0;
  for (auto _ : state) {
    cdrMemoryStream stream;
    for (const BagPtr& bag : bags) {
      ZEP_SeqProperty seq;
      unsigned int size = 0;
      bag->Get(seq, size, CWireObject::ePropNone, false, TypeHolder::URL_VERSION_3);
      seq >>= stream;
    }
    bytes = stream.bufSize();
  }
  CountBytes(state, bytes);
}
BENCHMARK(BM_CWireObjectCdrWrite)->Unit(benchmark::kMillisecond);

void BM_CWireObjectCdrRead(benchmark::State& state) {
  Orb();
  cdrMemoryStream written;
  for (const BagPtr& bag : MakeBags()) {
    ZEP_SeqProperty seq;
    unsigned int size = 0;
    bag->Get(seq, size, CWireObject::ePropNone, false, TypeHolder::URL_VERSION_3);
    seq >>= written;
  }
  for (auto _ : state) {
    cdrMemoryStream stream(written, 1);
    for (int i = 0; i < kObjects; ++i) {
      ZEP_SeqProperty seq;
      seq <<= stream;
      BagPtr bag(new CWireObject(seq, TypeHolder::URL_VERSION_3));
      BuildNested(*bag);
    }
  }
  CountBytes(state, written.bufSize());
}
BENCHMARK(BM_CWireObjectCdrRead)->Unit(benchmark::kMillisecond);

// --- RapidJSON

std::string Utf8(const std::u16string& text) {
  std::string out;
  Dunlib400::SWCharString(text).copyTo(out);
  return out;
}

rapidjson::Value JsonProperty(int32_t id, uint32_t flags, rapidjson::Value value, rapidjson::Document::AllocatorType& a) {
  rapidjson::Value p(rapidjson::kObjectType);
  p.AddMember("id", id, a);
  p.AddMember("flags", flags, a);
  p.AddMember("value", value, a);
  return p;
}

std::vector<rapidjson::Document> MakeDocuments() {
  std::vector<rapidjson::Document> documents(kObjects);
  for (int o = 0; o < kObjects; ++o) {
    rapidjson::Document& doc = documents[o];
    auto& a = doc.GetAllocator();
    doc.SetArray();
    for (const Property& p : Objects()[o]) {
      rapidjson::Value value;
      uint32_t flags = 0;
      if (auto* i = std::get_if<int32_t>(&p.value)) value.SetInt(*i);
      if (auto* s = std::get_if<std::u16string>(&p.value)) value.SetString(Utf8(*s).c_str(), a);
      if (auto* d = std::get_if<double>(&p.value)) value.SetDouble(*d);
      if (auto* d = std::get_if<Date>(&p.value)) {
        value.SetDouble(d->oleDate);
        flags = kDateFlag;
      }
      if (auto* n = std::get_if<std::vector<std::pair<int32_t, int32_t>>>(&p.value)) {
        value.SetArray();
        for (auto [id, v] : *n) value.PushBack(JsonProperty(id, 0, rapidjson::Value(v), a), a);
        flags = kBagFlag;
      }
      doc.PushBack(JsonProperty(p.id, flags, std::move(value), a), a);
    }
  }
  return documents;
}

void BM_RapidJsonWrite(benchmark::State& state) {
  const std::vector<rapidjson::Document> documents = MakeDocuments();
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const auto& doc : documents) {
      rapidjson::StringBuffer buffer;
      rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
      doc.Accept(writer);
      bytes += buffer.GetSize();
    }
  }
  CountBytes(state, bytes);
}
BENCHMARK(BM_RapidJsonWrite)->Unit(benchmark::kMillisecond);

void BM_RapidJsonParse(benchmark::State& state) {
  std::vector<std::string> texts;
  size_t bytes = 0;
  for (const auto& doc : MakeDocuments()) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    doc.Accept(writer);
    texts.emplace_back(buffer.GetString(), buffer.GetSize());
    bytes += buffer.GetSize();
  }
  for (auto _ : state) {
    for (const std::string& text : texts) {
      rapidjson::Document doc;
      doc.Parse(text.c_str(), text.size());
      benchmark::DoNotOptimize(doc.Size());
    }
  }
  CountBytes(state, bytes);
}
BENCHMARK(BM_RapidJsonParse)->Unit(benchmark::kMillisecond);

// --- protobuf

std::vector<wireobbench::Bag> MakeMessages() {
  std::vector<wireobbench::Bag> messages(kObjects);
  for (int o = 0; o < kObjects; ++o) {
    for (const Property& p : Objects()[o]) {
      wireobbench::Property* m = messages[o].add_properties();
      m->set_id(static_cast<uint32_t>(p.id));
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
          wireobbench::Property* inner = m->mutable_bag_value()->add_properties();
          inner->set_id(static_cast<uint32_t>(id));
          inner->set_int_value(v);
        }
      }
    }
  }
  return messages;
}

void BM_ProtobufSerialize(benchmark::State& state) {
  const std::vector<wireobbench::Bag> messages = MakeMessages();
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const auto& message : messages) {
      std::string out;
      message.SerializeToString(&out);
      bytes += out.size();
    }
  }
  CountBytes(state, bytes);
}
BENCHMARK(BM_ProtobufSerialize)->Unit(benchmark::kMillisecond);

void BM_ProtobufParse(benchmark::State& state) {
  std::vector<std::string> encoded;
  size_t bytes = 0;
  for (const auto& message : MakeMessages()) {
    encoded.push_back(message.SerializeAsString());
    bytes += encoded.back().size();
  }
  for (auto _ : state) {
    for (const std::string& bytesOfOne : encoded) {
      wireobbench::Bag message;
      message.ParseFromString(bytesOfOne);
      benchmark::DoNotOptimize(message.properties_size());
    }
  }
  CountBytes(state, bytes);
}
BENCHMARK(BM_ProtobufParse)->Unit(benchmark::kMillisecond);

}  // namespace
