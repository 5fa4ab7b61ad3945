// Large blocks on huge pages, and the mappings of released ones kept for
// the next: clearing warm pages costs less than faulting in fresh ones.
#include "page_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace winplat {
namespace {

// Large mappings of released blocks, kept for the next ones. Bounded in bytes.
class KeptMappings {
 public:
  static KeptMappings& instance() {
    // Never destroyed (blocks may be released at exit), and made without the heap.
    alignas(KeptMappings) static unsigned char storage[sizeof(KeptMappings)];
    static auto* kept = new (storage) KeptMappings;
    return *kept;
  }
  // One kept mapping of at least size bytes and at most a quarter more; map null when none.
  Mapping take(size_t size) {
    std::lock_guard<std::mutex> hold(lock_);
    for (size_t i = 0; i < kept_.size(); ++i) {
      if (kept_[i].size < size || kept_[i].size - size > size / 4) continue;
      Mapping m = kept_[i];
      kept_.erase(kept_.begin() + static_cast<long>(i));
      bytes_ -= m.size;
      return m;
    }
    return {};
  }
  // Keeps m, unmapping the oldest kept ones to stay within the bound; a
  // mapping that finds no room in the list is unmapped at once.
  void keep(Mapping m) {
    std::lock_guard<std::mutex> hold(lock_);
    bool kept = false;
    if (m.size <= kLimit) {
      try {
        kept_.push_back(m);
        bytes_ += m.size;
        kept = true;
      } catch (const std::bad_alloc&) {
      }
    }
    if (!kept) ::munmap(m.map, m.size);
    while (bytes_ > kLimit) {
      ::munmap(kept_.front().map, kept_.front().size);
      bytes_ -= kept_.front().size;
      kept_.erase(kept_.begin());
    }
  }

 private:
  static constexpr size_t kLimit = size_t{64} << 20;
  std::mutex lock_;
  std::vector<Mapping> kept_;
  size_t bytes_ = 0;
};

}  // namespace

Mapping take_kept_mapping(size_t size) { return KeptMappings::instance().take(size); }
void keep_mapping(Mapping m) { KeptMappings::instance().keep(m); }

// Fresh pages are already zero.
PageMemory::PageMemory(size_t size, unsigned char fill) : size_(size ? size : 1) {
  // Large blocks ask for huge pages: a few page faults instead of thousands.
  large_ = size_ >= kHugePage;
  const size_t whole = (size_ + kHugePage - 1) & ~(kHugePage - 1);
  mapping_.size = large_ ? whole + kHugePage : size_;
  bool fresh = true;
  if (large_) {
    mapping_ = take_kept_mapping(whole + kHugePage);
    fresh = !mapping_.map;
    if (fresh) mapping_.size = whole + kHugePage;
  }
  if (fresh) {
    void* p = ::mmap(nullptr, mapping_.size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return;
    mapping_.map = static_cast<unsigned char*>(p);
  }
  bytes_ = mapping_.map;
  if (large_) {
    auto at = (reinterpret_cast<uintptr_t>(mapping_.map) + kHugePage - 1) & ~(kHugePage - 1);
    bytes_ = reinterpret_cast<unsigned char*>(at);
    if (fresh) ::madvise(bytes_, whole, MADV_HUGEPAGE);
  }
  if (!fresh || fill) std::memset(bytes_, fill, size_);
}

PageMemory::~PageMemory() {
  if (!mapping_.map) return;
  if (large_)
    keep_mapping(mapping_);
  else
    ::munmap(mapping_.map, mapping_.size);
}

}  // namespace winplat
