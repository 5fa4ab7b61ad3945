// Replaces every form of the global operator new and delete, over malloc and
// free, so the libraries' allocations (shared ones too) pass through here.
#include "failing_allocator.h"

#include <cstdlib>
#include <new>

namespace {

thread_local int countdown = 0;  // 0: not armed
thread_local bool failed = false;

// True when this allocation is the armed one.
bool fails_now() {
  if (countdown == 0 || --countdown != 0) return false;
  failed = true;
  return true;
}

void* allocate(std::size_t size) noexcept {
  if (fails_now()) return nullptr;
  return std::malloc(size ? size : 1);
}

void* allocate_or_throw(std::size_t size) {
  void* p = allocate(size);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

namespace zorvtest {

void arm_allocation_failure(int n) {
  failed = false;
  countdown = n;
}

bool disarm_allocation_failure() {
  countdown = 0;
  return failed;
}

}  // namespace zorvtest

void* operator new(std::size_t size) { return allocate_or_throw(size); }
void* operator new[](std::size_t size) { return allocate_or_throw(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
