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
