// The inline moves of keyed and keyless copies against the bytes memcpy
// gives: every length up to a few vector steps and past the long-copy limit,
// each at several misalignments of both ends, the bytes around the
// destination left as they were. The 32-byte vector moves run where the
// processor has AVX2.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "byte_moves.h"

namespace {

using Move = void (*)(uint8_t*, const uint8_t*, size_t);

void plain_move(uint8_t* d, const uint8_t* s, size_t n) { zorv::moves::Plain::move(d, s, n); }
#ifdef ZORV_HAVE_WIDE_MOVES
ZORV_AVX2_MOVES void wide_move(uint8_t* d, const uint8_t* s, size_t n) { zorv::moves::Wide::move(d, s, n); }
#endif

std::vector<size_t> lengths() {
  std::vector<size_t> n;
  for (size_t i = 1; i <= 300; ++i) n.push_back(i);
  for (size_t i : {383, 384, 385, 511, 512, 513, 1000, 4095, 8191, 8192, 8193, 20000}) n.push_back(i);
  return n;
}

constexpr size_t kGuard = 64;

// Moves n bytes from s + from into d + to and checks every byte of d.
void check(Move move, const char* name) {
  for (size_t n : lengths())
    for (size_t from = 0; from < 4; ++from)
      for (size_t to = 0; to < 4; ++to) {
        std::vector<uint8_t> s(n + from + 32), d(n + to + 2 * kGuard, 0xA5);
        for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<uint8_t>(i * 167 + n);
        move(d.data() + kGuard + to, s.data() + from, n);
        size_t wrong = 0, first = d.size();
        for (size_t i = 0; i < d.size(); ++i) {
          const bool inside = i >= kGuard + to && i < kGuard + to + n;
          const uint8_t want = inside ? s[i - kGuard - to + from] : 0xA5;
          if (d[i] != want && wrong++ == 0) first = i;
        }
        EXPECT_EQ(wrong, 0u) << name << ": " << n << " bytes from offset " << from << " to offset " << to
                             << ", first wrong byte " << first;
      }
}

TEST(ByteMoves, PlainGivesMemcpysBytes) { check(plain_move, "plain"); }

TEST(ByteMoves, WideGivesMemcpysBytes) {
#ifdef ZORV_HAVE_WIDE_MOVES
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2 here";
  check(wide_move, "wide");
#else
  GTEST_SKIP() << "no 32-byte vector moves on this processor";
#endif
}

}  // namespace
