// NS_FindNSItems against a real omniNames whose context holds 10, 1,000 or
// 10,000 bindings {"srv<i>", "K"}, beside the name service's own operations on
// the same context:
//   FindOneId     the pattern {"srv<n/2>", "K"}: one id named exactly;
//   FindAll       the pattern {"%", "%"}: every binding, each resolved (at
//                 most 4,096 items); per_item is the time per item found;
//   RawListOneCall  CosNaming list of the whole context in one reply;
//   RawListBatches  list(64) and next_n(64) to the end, the iterator as a
//                 client of 64-binding batches drives it;
//   RawResolve    one resolve of the middle binding (the name service's
//                 cost behind every item of FindAll).
// omniNames runs on a free loopback port with its data in a folder below the
// working folder, and is stopped by its PID at the end.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <cosnaming/nsclientlibrary.h>
#include <dunlib/sockshelpers.h>
#include <omniORB4/Naming.hh>
#include <support/omninames.h>
#include <support/testorb.h>
#include <unistd.h>

namespace {

using Dunlib400::SWCharString;

SWCharString Wide(const std::string& narrow) { return SWCharString(std::u16string(narrow.begin(), narrow.end())); }

ID_Kind_Struct Key(const SWCharString& id, const SWCharString& kind) {
  ID_Kind_Struct key;
  nskey(key, id.c_str(), kind.c_str());
  return key;
}

std::string ContextName(int bindings) { return "bench" + std::to_string(bindings); }

// One omniNames for the program, a context per size filled on first use.
class Names {
 public:
  Names()
      : m_folder(std::filesystem::current_path() / ("nsclient_bench_" + std::to_string(::getpid()))),
        m_orb(ZepTest::InitTestOrb()) {
    std::filesystem::remove_all(m_folder);
    std::filesystem::create_directories(m_folder);
    m_names = std::make_unique<ZepTest::OmniNames>(m_folder);
    m_error = m_names->Start();
    if (!m_error.empty()) return;
    CORBA::Object_var root = m_orb->string_to_object(("corbaloc::" + m_names->address() + "/NameService").c_str());
    m_root = CosNaming::NamingContext::_narrow(root);
    NS_Handle handle = nullptr;
    if (!m_library.InitNameService(CORBA::ORB::_duplicate(m_orb), &handle,
                                   Dunlib400::SocksHelpers::MakeURI(u"", Wide(m_names->address())).c_str(), false))
      m_error = "NS_InitNameService failed";
    m_handle = handle;
  }
  ~Names() {
    if (m_handle) m_library.TermNameService(&m_handle);
    m_contexts.clear();
    m_root = CosNaming::NamingContext::_nil();
    m_names.reset();
    m_orb->destroy();
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }

  const std::string& error() const { return m_error; }
  NSClientLibrary& library() { return m_library; }
  NS_Handle handle() const { return m_handle; }

  // The context of the size, bound directly under the root.
  CosNaming::NamingContext_ptr context(int bindings) {
    CosNaming::NamingContext_var& context = m_contexts[bindings];
    if (CORBA::is_nil(context)) {
      CosNaming::Name name;
      name.length(1);
      name[0].id = ContextName(bindings).c_str();
      name[0].kind = "";
      context = m_root->bind_new_context(name);
      for (int i = 0; i < bindings; ++i) {
        name[0].id = ("srv" + std::to_string(i)).c_str();
        name[0].kind = "K";
        context->bind(name, m_root);
      }
    }
    return context.in();
  }

 private:
  std::filesystem::path m_folder;
  CORBA::ORB_var m_orb;
  std::unique_ptr<ZepTest::OmniNames> m_names;
  std::string m_error;
  CosNaming::NamingContext_var m_root;
  NSClientLibrary m_library;
  NS_Handle m_handle = nullptr;
  std::map<int, CosNaming::NamingContext_var> m_contexts;
};

Names& Shared() {
  static Names names;
  return names;
}

// The shared name service with the size's context filled; false (and the
// benchmark skipped) when it cannot be had.
bool Ready(benchmark::State& state) {
  Names& names = Shared();
  if (!names.error().empty()) {
    state.SkipWithError(names.error().c_str());
    return false;
  }
  names.context(static_cast<int>(state.range(0)));
  return true;
}

void Find(benchmark::State& state, const SWCharString& id, const SWCharString& kind) {
  if (!Ready(state)) return;
  Names& names = Shared();
  const ID_Kind_Struct context = Key(Wide(ContextName(static_cast<int>(state.range(0)))), u"");
  const ID_Kind_Struct pattern = Key(id, kind);
  uint32_t found = 0;
  for (auto _ : state) {
    Naming_Context_Info* items = nullptr;
    uint32_t count = 0;
    if (!names.library().FindNSItems(names.handle(), context, pattern, &items, &count)) {
      state.SkipWithError("NS_FindNSItems failed");
      return;
    }
    found = count;
    names.library().Release(&items);
  }
  state.counters["items"] = found;
  state.counters["per_item"] =
      benchmark::Counter(found, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FindOneId(benchmark::State& state) {
  Find(state, Wide("srv" + std::to_string(state.range(0) / 2)), u"K");
}

void BM_FindAll(benchmark::State& state) { Find(state, u"%", u"%"); }

void BM_RawListOneCall(benchmark::State& state) {
  if (!Ready(state)) return;
  CosNaming::NamingContext_ptr context = Shared().context(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    CosNaming::BindingList_var all;
    CosNaming::BindingIterator_var rest;
    context->list(static_cast<CORBA::ULong>(state.range(0)), all.out(), rest.out());
    benchmark::DoNotOptimize(all->length());
  }
}

void BM_RawListBatches(benchmark::State& state) {
  if (!Ready(state)) return;
  CosNaming::NamingContext_ptr context = Shared().context(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    CosNaming::BindingList_var batch;
    CosNaming::BindingIterator_var rest;
    context->list(64, batch.out(), rest.out());
    if (CORBA::is_nil(rest)) continue;
    while (rest->next_n(64, batch.out())) benchmark::DoNotOptimize(batch->length());
    rest->destroy();
  }
}

void BM_RawResolve(benchmark::State& state) {
  if (!Ready(state)) return;
  CosNaming::NamingContext_ptr context = Shared().context(static_cast<int>(state.range(0)));
  CosNaming::Name name;
  name.length(1);
  name[0].id = ("srv" + std::to_string(state.range(0) / 2)).c_str();
  name[0].kind = "K";
  for (auto _ : state) {
    CORBA::Object_var object = context->resolve(name);
    benchmark::DoNotOptimize(object.in());
  }
}

BENCHMARK(BM_FindOneId)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawListOneCall)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawListBatches)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FindAll)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawResolve)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
