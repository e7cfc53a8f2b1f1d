/*
 * Keeps the process's current store, made as a file store on first request, and offers a store
 * that holds both hives in memory behind one mutex.
 */
#include "dunlib/registrystore.h"

#include <mutex>

namespace Dunlib400 {
namespace {

class InMemoryRegistryStore : public SRegistryStore {
 public:
  RegistryDocument Load(SRegistryHive hive) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return hives_[Index(hive)];
  }
  void Modify(SRegistryHive hive, const std::function<bool(RegistryDocument&)>& change) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // `change` works on a copy, so a false or a throw leaves the hive as it was. It runs with the
    // mutex held and must not call this store.
    RegistryDocument copy = hives_[Index(hive)];
    if (change(copy)) hives_[Index(hive)] = std::move(copy);
  }

 private:
  static size_t Index(SRegistryHive hive) { return hive == SRegistryHive::Machine ? 0 : 1; }

  std::mutex mutex_;
  RegistryDocument hives_[2];
};

std::mutex g_storeMutex;
std::shared_ptr<SRegistryStore> g_store;

}  // namespace

std::shared_ptr<SRegistryStore> MakeInMemoryRegistryStore() { return std::make_shared<InMemoryRegistryStore>(); }

std::shared_ptr<SRegistryStore> SRegistry::Store() {
  std::lock_guard<std::mutex> lock(g_storeMutex);
  if (!g_store) g_store = MakeFileRegistryStore();
  return g_store;
}

void SRegistry::UseInMemoryStoreForTesting() {
  std::lock_guard<std::mutex> lock(g_storeMutex);
  // Callers that already hold the old store keep it alive and go on using it.
  g_store = MakeInMemoryRegistryStore();
}

void SRegistry::UseFileStore() {
  std::lock_guard<std::mutex> lock(g_storeMutex);
  g_store = MakeFileRegistryStore();
}

}  // namespace Dunlib400
