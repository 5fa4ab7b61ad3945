// Moves of n bytes between places that do not overlap, inline: a call to
// memcpy costs more than a sprite's short run. Two kinds share one code:
// Plain, for any processor, hands runs past 32 bytes to memcpy; Wide moves
// them itself in 32-byte vectors, four a step and an overlapping last store,
// and is only to be inlined into a function built for AVX2 (ZORV_AVX2_MOVES),
// picked at run time where the processor has it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
// 32-bit Windows keeps the stack 4-byte aligned; vector spills need 32.
#if defined(__i386__)
#define ZORV_AVX2_MOVES __attribute__((target("avx2"), force_align_arg_pointer))
#else
#define ZORV_AVX2_MOVES __attribute__((target("avx2")))
#endif
#define ZORV_HAVE_WIDE_MOVES 1
#endif

#define ZORV_INLINE_MOVE inline __attribute__((always_inline))

namespace zorv {
namespace moves {

struct Block16 {
  uint8_t b[16];
};
typedef uint8_t Vector32 __attribute__((vector_size(32)));

// Two moves of Word each, overlapping when n is less than two words.
template <class Word>
ZORV_INLINE_MOVE void two_moves(uint8_t* d, const uint8_t* s, size_t n) {
  Word a, b;
  std::memcpy(&a, s, sizeof a);
  std::memcpy(&b, s + n - sizeof b, sizeof b);
  std::memcpy(d, &a, sizeof a);
  std::memcpy(d + n - sizeof b, &b, sizeof b);
}

// 2 <= n <= 32.
ZORV_INLINE_MOVE void short_move(uint8_t* d, const uint8_t* s, size_t n) {
  if (n >= 16)
    two_moves<Block16>(d, s, n);
  else if (n >= 8)
    two_moves<uint64_t>(d, s, n);
  else if (n >= 4)
    two_moves<uint32_t>(d, s, n);
  else
    two_moves<uint16_t>(d, s, n);
}

// By reference: a vector passed by value would change the calling convention
// of a function built without AVX.
ZORV_INLINE_MOVE void load(Vector32& v, const uint8_t* s) { std::memcpy(&v, s, sizeof v); }
ZORV_INLINE_MOVE void store(uint8_t* d, const Vector32& v) { std::memcpy(d, &v, sizeof v); }

struct Plain {
  // n >= 1.
  static ZORV_INLINE_MOVE void move(uint8_t* d, const uint8_t* s, size_t n) {
    if (n > 32)
      std::memcpy(d, s, n);
    else if (n > 1)
      short_move(d, s, n);
    else
      *d = *s;
  }
};

// The longest move that rows meeting end to end are merged into.
constexpr size_t kMergedMost = size_t{256} << 10;

struct Wide {
  // Past this, memcpy's own large-copy strategies win.
  static constexpr size_t kLong = 1024;
  // n >= 1.
  static ZORV_INLINE_MOVE void move(uint8_t* d, const uint8_t* s, size_t n) {
    if (n <= 32) {
      if (n > 1)
        short_move(d, s, n);
      else
        *d = *s;
      return;
    }
    if (n <= 64) {
      Vector32 a, b;
      load(a, s);
      load(b, s + n - 32);
      store(d, a);
      store(d + n - 32, b);
      return;
    }
    if (n <= 128) {
      Vector32 a, b, c, e;
      load(a, s);
      load(b, s + 32);
      load(c, s + n - 64);
      load(e, s + n - 32);
      store(d, a);
      store(d + 32, b);
      store(d + n - 64, c);
      store(d + n - 32, e);
      return;
    }
    if (n > kLong) {
      std::memcpy(d, s, n);
      return;
    }
    // The last 128 bytes are read first: the steps may store over them only
    // where they hold the same bytes.
    Vector32 t0, t1, t2, t3;
    load(t0, s + n - 128);
    load(t1, s + n - 96);
    load(t2, s + n - 64);
    load(t3, s + n - 32);
    for (size_t i = 0; i + 128 < n; i += 128) {
      Vector32 a, b, c, e;
      load(a, s + i);
      load(b, s + i + 32);
      load(c, s + i + 64);
      load(e, s + i + 96);
      store(d + i, a);
      store(d + i + 32, b);
      store(d + i + 64, c);
      store(d + i + 96, e);
    }
    store(d + n - 128, t0);
    store(d + n - 96, t1);
    store(d + n - 64, t2);
    store(d + n - 32, t3);
  }
};

// Whether this processor runs Wide (asked once).
bool wide_available();
// Whether the copies take Wide: wide_available(), set when the library is
// loaded; tests clear it to run the plain moves on any processor.
extern bool use_wide;

}  // namespace moves
}  // namespace zorv
