// A block a loader reads files into, kept from one load to the next: a game
// loads many files of like sizes, and a kept block's pages are neither fetched
// from the system nor faulted in again. A block past kLimit is given back
// after its load, so one large file does not stay held until kill.
#pragma once

#include <cstddef>
#include <cstdlib>

namespace zorv {

class KeptBlock {
 public:
  static constexpr size_t kLimit = size_t{32} << 20;

  KeptBlock() = default;
  ~KeptBlock() { release(); }
  KeptBlock(KeptBlock&& other) noexcept { *this = static_cast<KeptBlock&&>(other); }
  KeptBlock& operator=(KeptBlock&& other) noexcept {
    if (this != &other) {
      release();
      bytes_ = other.bytes_;
      capacity_ = other.capacity_;
      other.bytes_ = nullptr;
      other.capacity_ = 0;
    }
    return *this;
  }

  // At least size bytes (one for 0), of no set contents; null when the
  // system has no memory for them, the block then held being given back.
  unsigned char* take(size_t size) {
    if (size == 0) size = 1;
    if (size > capacity_) {
      release();
      bytes_ = static_cast<unsigned char*>(std::malloc(size));
      if (!bytes_) return nullptr;
      capacity_ = size;
    }
    return bytes_;
  }
  // The load is over: a block past the limit goes back.
  void done() {
    if (capacity_ > kLimit) release();
  }
  void release() {
    std::free(bytes_);
    bytes_ = nullptr;
    capacity_ = 0;
  }

 private:
  unsigned char* bytes_ = nullptr;
  size_t capacity_ = 0;
};

}  // namespace zorv
