// Memory straight from the system for the stand-in's buffers and surfaces:
// large blocks on huge pages, and kept once released for the next ones.
#pragma once

#include <cstddef>

namespace winplat {

constexpr size_t kHugePage = size_t{2} << 20;

// A mapping of memory, map being what mmap returned.
struct Mapping {
  unsigned char* map = nullptr;
  size_t size = 0;
};

// A released mapping of at least size bytes and at most a quarter more, to be
// cleared by its taker; map null when none is kept.
Mapping take_kept_mapping(size_t size);
// Keeps m for a later taker, unmapping the oldest kept ones past a bound.
void keep_mapping(Mapping m);

// size bytes filled with fill; get() is null when the system refused them.
class PageMemory {
 public:
  PageMemory(size_t size, unsigned char fill);
  ~PageMemory();
  PageMemory(const PageMemory&) = delete;
  PageMemory& operator=(const PageMemory&) = delete;
  unsigned char* get() const { return bytes_; }

 private:
  size_t size_;
  bool large_ = false;
  Mapping mapping_;
  unsigned char* bytes_ = nullptr;
};

}  // namespace winplat
