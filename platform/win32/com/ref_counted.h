// The reference count and QueryInterface every COM object of the stand-ins
// and fakes shares: each derives from RefCounted<Interface> and overrides
// only what it does differently.
#pragma once

#include <zorvplat/win32.h>

#include <atomic>

namespace winplat {

// Atomic, as the platform's counts are (InterlockedIncrement): a game may
// hand a buffer or surface to another thread and release it there, and the
// stand-ins' own threads (the mixer) run beside the game's.
class RefCount {
 public:
  ULONG add(ULONG n = 1) { return count_.fetch_add(n, std::memory_order_relaxed) + n; }
  // Never below zero: a release too many answers 0 again instead of wrapping.
  ULONG drop() {
    ULONG now = count_.load(std::memory_order_relaxed);
    while (now > 0 && !count_.compare_exchange_weak(now, now - 1, std::memory_order_acq_rel)) {
    }
    return now > 0 ? now - 1 : 0;
  }
  ULONG get() const { return count_.load(std::memory_order_acquire); }

 private:
  std::atomic<ULONG> count_{1};
};

template <class Interface>
class RefCounted : public Interface {
 public:
  // No object of Zorv's platform answers for a second interface.
  HRESULT QueryInterface(REFIID, LPVOID* out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return refs_.add(); }
  ULONG Release() override {
    const ULONG left = refs_.drop();
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~RefCounted() = default;
  RefCount refs_;
};

}  // namespace winplat
