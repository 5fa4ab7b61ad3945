// A block of the heap that one call reads a file into and gives back before it
// returns, on every path: nothing a load needed stays held after it. Reuse of
// like-sized blocks is the heap's business (glibc's keeps large freed blocks
// in its arena once its mmap threshold has risen).
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace zorv {

struct FreeHeapBytes {
  void operator()(unsigned char* bytes) const { std::free(bytes); }
};

class HeapBlock {
 public:
  HeapBlock() = default;
  explicit HeapBlock(unsigned char* owned) : bytes_(owned) {}

  // At least size bytes (one for 0), of no set contents, or null when the
  // system has none; a block held before goes back first.
  unsigned char* take(size_t size) {
    bytes_.reset();
    bytes_.reset(static_cast<unsigned char*>(std::malloc(size == 0 ? 1 : size)));
    return bytes_.get();
  }
  unsigned char* get() const { return bytes_.get(); }

 private:
  std::unique_ptr<unsigned char, FreeHeapBytes> bytes_;
};

}  // namespace zorv
