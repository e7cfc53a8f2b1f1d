#ifndef DUNLIB_REFCOUNT_H
#define DUNLIB_REFCOUNT_H

// Intrusive reference counting.
//
// CRefCount: the count starts at 1 (the creator's reference); the last
// release() deletes the object. getRefCount() reads the exact count, which
// copy on write depends on; addRefUnlessZero() never revives a going object.
//
// CSmartRefCountPtr<T>: holds one reference.
//   - explicit CSmartRefCountPtr(T* p) ADOPTS the caller's reference;
//   - CSmartRefCountPtr(T* p, AddRef) takes a reference of its own;
//   - a copy adds a reference; assignment takes the new one before it
//     releases the old; MakeRefCounted<T>(...) creates and adopts.
//
//   auto bag = MakeRefCounted<CWireObject>();  // count 1
//   CSmartRefCountPtr<CWireObject> other = bag; // count 2

#include <atomic>
#include <cstdint>
#include <utility>

namespace Dunlib400 {

class CRefCount {
 public:
  CRefCount() noexcept : refs_(1) {}
  CRefCount(const CRefCount&) noexcept : refs_(1) {}
  CRefCount& operator=(const CRefCount&) noexcept { return *this; }

  // Both return the count after the change.
  virtual int32_t addRef() const noexcept { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
  virtual int32_t release() const noexcept {
    int32_t left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }
  int32_t getRefCount() const noexcept { return refs_.load(std::memory_order_acquire); }
  // Takes a reference unless the count already reached zero (the object is
  // going), for a holder of an uncounted pointer whose target's memory
  // something else keeps valid meanwhile. Not for classes that override addRef.
  bool addRefUnlessZero() const noexcept {
    int32_t count = refs_.load(std::memory_order_relaxed);
    while (count > 0)
      if (refs_.compare_exchange_weak(count, count + 1, std::memory_order_relaxed)) return true;
    return false;
  }
  // Drops the creator's reference without deleting: for objects that are
  // then owned by something other than reference holders.
  void clearRefCount() noexcept { refs_.store(0, std::memory_order_release); }

 protected:
  virtual ~CRefCount() = default;

 private:
  mutable std::atomic<int32_t> refs_;
};

struct AddRefTag {};
inline constexpr AddRefTag AddRef{};

template <class T>
class CSmartRefCountPtr {
 public:
  CSmartRefCountPtr() noexcept = default;
  CSmartRefCountPtr(std::nullptr_t) noexcept {}
  explicit CSmartRefCountPtr(T* adopted) noexcept : p_(adopted) {}
  CSmartRefCountPtr(T* shared, AddRefTag) noexcept : p_(shared) {
    if (p_) p_->addRef();
  }
  CSmartRefCountPtr(const CSmartRefCountPtr& o) noexcept : CSmartRefCountPtr(o.p_, AddRef) {}
  CSmartRefCountPtr(CSmartRefCountPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
  CSmartRefCountPtr(const CSmartRefCountPtr<U>& o) noexcept : CSmartRefCountPtr(o.get(), AddRef) {}
  template <class U>
  CSmartRefCountPtr(CSmartRefCountPtr<U>&& o) noexcept : p_(o.detach()) {}
  ~CSmartRefCountPtr() {
    if (p_) p_->release();
  }

  CSmartRefCountPtr& operator=(const CSmartRefCountPtr& o) noexcept {
    reset(o.p_, AddRef);
    return *this;
  }
  CSmartRefCountPtr& operator=(CSmartRefCountPtr&& o) noexcept {
    if (this != &o) reset(std::exchange(o.p_, nullptr));
    return *this;
  }

  // Adopts `adopted`; releases the old reference afterwards.
  void reset(T* adopted = nullptr) noexcept {
    T* old = std::exchange(p_, adopted);
    if (old) old->release();
  }
  void reset(T* shared, AddRefTag) noexcept {
    if (shared) shared->addRef();
    reset(shared);
  }
  // Gives up the reference without releasing it.
  T* detach() noexcept { return std::exchange(p_, nullptr); }

  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

  friend bool operator==(const CSmartRefCountPtr& a, const CSmartRefCountPtr& b) noexcept { return a.p_ == b.p_; }
  friend bool operator!=(const CSmartRefCountPtr& a, const CSmartRefCountPtr& b) noexcept { return a.p_ != b.p_; }
  friend bool operator==(const CSmartRefCountPtr& a, std::nullptr_t) noexcept { return !a.p_; }
  friend bool operator!=(const CSmartRefCountPtr& a, std::nullptr_t) noexcept { return a.p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

template <class T, class... Args>
CSmartRefCountPtr<T> MakeRefCounted(Args&&... args) {
  return CSmartRefCountPtr<T>(new T(std::forward<Args>(args)...));
}

}  // namespace Dunlib400

#endif
