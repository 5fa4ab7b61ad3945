// Row conversions of 24-bit file pixels; the vector loops read and write
// exactly the bytes the plain ones do, eight pixels a step, and leave the
// last pixels of a row to the plain loop.
#include "row_convert.h"

#include "byte_moves.h"

#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#define ZORV_X86 1
// 32-bit Windows keeps the stack 4-byte aligned; vector spills need 16.
#if defined(__i386__)
#define ZORV_SSSE3 __attribute__((target("ssse3"), force_align_arg_pointer))
#define ZORV_AVX2 __attribute__((target("avx2"), force_align_arg_pointer))
#else
#define ZORV_SSSE3 __attribute__((target("ssse3")))
#define ZORV_AVX2 __attribute__((target("avx2")))
#endif
#endif

namespace zorv {

ChannelTables::ChannelTables(const PixelLayout& l, bool narrowed) {
  for (uint32_t v = 0; v < 256; ++v) {
    blue[v] = (narrowed ? narrow(v, l.blue_bits) : v) << l.blue_shift;
    green[v] = (narrowed ? narrow(v, l.green_bits) : v) << l.green_shift;
    red[v] = (narrowed ? narrow(v, l.red_bits) : v) << l.red_shift;
  }
}

// Four bytes read a pixel, the fourth dropped, but for the row's last.
void bgr_to_xrgb_plain(const uint8_t* src, uint8_t* dst, int width) {
  if (width <= 0) return;
  for (int x = 0; x < width - 1; ++x, src += 3, dst += 4) {
    uint32_t v;
    std::memcpy(&v, src, 4);
    v &= 0xFFFFFFu;
    std::memcpy(dst, &v, 4);
  }
  const uint32_t v = src[0] | src[1] << 8 | static_cast<uint32_t>(src[2]) << 16;
  std::memcpy(dst, &v, 4);
}

void bgr_to_16_plain(const uint8_t* src, uint8_t* dst, int width, const ChannelTables& t) {
  for (int x = 0; x < width; ++x, src += 3, dst += 2) {
    const uint16_t v = static_cast<uint16_t>(t(src));
    std::memcpy(dst, &v, 2);
  }
}

#ifdef ZORV_X86

namespace {

struct Cpu {
  bool ssse3 = false, avx2 = false;
  Cpu() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return;
    ssse3 = (c & bit_SSSE3) != 0;
    // AVX2 needs the system to save the upper halves of the registers too.
    if (!(c & bit_OSXSAVE) || !(c & bit_AVX)) return;
    unsigned lo = 0, hi = 0;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    if ((lo & 6) != 6) return;
    avx2 = __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_AVX2) != 0;
  }
};

const Cpu& cpu() {
  static const Cpu found;
  return found;
}

}  // namespace

bool vector_rows() { return cpu().ssse3; }
bool moves::wide_available() { return cpu().avx2; }

namespace {
constexpr char Z = -128;  // a shuffle index that yields a zero byte
}

// Eight pixels are 24 bytes: a 16-byte and an 8-byte load, nothing past them.
ZORV_SSSE3 void bgr_to_xrgb_vector(const uint8_t* src, uint8_t* dst, int width) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, Z, 3, 4, 5, Z, 6, 7, 8, Z, 9, 10, 11, Z);
  int x = 0;
  for (; x + 8 <= width; x += 8, src += 24, dst += 32) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i hi = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_shuffle_epi8(lo, spread));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16), _mm_shuffle_epi8(_mm_alignr_epi8(hi, lo, 12), spread));
  }
  bgr_to_xrgb_plain(src, dst, width - x);
}

namespace {

void narrow_tail(const uint8_t* src, uint8_t* dst, int width, const PixelLayout& l) {
  for (int x = 0; x < width; ++x, src += 3, dst += 2) {
    const uint16_t v = static_cast<uint16_t>(narrow(src[0], l.blue_bits) << l.blue_shift |
                                             narrow(src[1], l.green_bits) << l.green_shift |
                                             narrow(src[2], l.red_bits) << l.red_shift);
    std::memcpy(dst, &v, 2);
  }
}

// Shuffles that take the blue, green and red bytes of eight pixels, from the
// row's first 16 bytes and from its next 8, into 16-bit lanes.
alignas(16) constexpr char kPick[6][16] = {
    {0, Z, 3, Z, 6, Z, 9, Z, 12, Z, 15, Z, Z, Z, Z, Z}, {Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, 2, Z, 5, Z},
    {1, Z, 4, Z, 7, Z, 10, Z, 13, Z, Z, Z, Z, Z, Z, Z}, {Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, 0, Z, 3, Z, 6, Z},
    {2, Z, 5, Z, 8, Z, 11, Z, 14, Z, Z, Z, Z, Z, Z, Z}, {Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, 1, Z, 4, Z, 7, Z},
};

// Each channel's narrowing (bits dropped) and place, as shift counts.
struct Counts {
  __m128i drop[3], up[3];  // blue, green, red
};

__attribute__((target("ssse3"), always_inline)) inline Counts counts_of(const PixelLayout& l) {
  const int bits[3] = {l.blue_bits, l.green_bits, l.red_bits}, shifts[3] = {l.blue_shift, l.green_shift, l.red_shift};
  Counts c;
  for (int i = 0; i < 3; ++i) {
    c.drop[i] = _mm_cvtsi32_si128(bits[i] >= 8 ? 0 : 8 - bits[i]);
    c.up[i] = _mm_cvtsi32_si128(shifts[i]);
  }
  return c;
}

// Each channel of eight pixels into 16-bit lanes, narrowed and shifted there:
// a lane keeps the low 16 bits of the shift, as the plain loop's store does.
ZORV_SSSE3 void bgr_to_16_ssse3(const uint8_t* src, uint8_t* dst, int width, const PixelLayout& l) {
  __m128i pick[6];
  for (int i = 0; i < 6; ++i) pick[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(kPick[i]));
  const Counts n = counts_of(l);
  int x = 0;
  for (; x + 8 <= width; x += 8, src += 24, dst += 16) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i hi = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + 16));
    __m128i p = _mm_setzero_si128();
    for (int c = 0; c < 3; ++c) {
      const __m128i v = _mm_or_si128(_mm_shuffle_epi8(lo, pick[2 * c]), _mm_shuffle_epi8(hi, pick[2 * c + 1]));
      p = _mm_or_si128(p, _mm_sll_epi16(_mm_srl_epi16(v, n.drop[c]), n.up[c]));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), p);
  }
  narrow_tail(src, dst, width - x, l);
}

// Sixteen pixels (48 bytes) in two registers, each half holding eight as the
// SSSE3 loop's registers do: their first 16 bytes in lo, their next 8 in hi.
struct Sixteen {
  __m256i lo, hi;
};

__attribute__((target("avx2"), always_inline)) inline Sixteen load_sixteen(const uint8_t* src) {
  return {_mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src))),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 24)), 1),
          _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + 16))),
                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + 40)), 1)};
}

// A 16-byte shuffle for both halves.
__attribute__((target("avx2"), always_inline)) inline __m256i both_halves(const char* shuffle) {
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(shuffle)));
}

// The bytes the two shuffles pick, from lo and from hi.
__attribute__((target("avx2"), always_inline)) inline __m256i picked(const Sixteen& s, __m256i from_lo,
                                                                     __m256i from_hi) {
  return _mm256_or_si256(_mm256_shuffle_epi8(s.lo, from_lo), _mm256_shuffle_epi8(s.hi, from_hi));
}

// Sixteen pixels a step, each half shuffled as the SSSE3 loop's registers are.
ZORV_AVX2 void bgr_to_16_avx2(const uint8_t* src, uint8_t* dst, int width, const PixelLayout& l) {
  __m256i pick[6];
  for (int i = 0; i < 6; ++i) pick[i] = both_halves(kPick[i]);
  const Counts n = counts_of(l);
  int x = 0;
  for (; x + 16 <= width; x += 16, src += 48, dst += 32) {
    const Sixteen s = load_sixteen(src);
    __m256i p = _mm256_setzero_si256();
    for (int c = 0; c < 3; ++c) {
      const __m256i v = picked(s, pick[2 * c], pick[2 * c + 1]);
      p = _mm256_or_si256(p, _mm256_sll_epi16(_mm256_srl_epi16(v, n.drop[c]), n.up[c]));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), p);
  }
  bgr_to_16_ssse3(src, dst, width - x, l);
}

// Shuffles for the usual 5-6-5 layout: blue and green side by side in each
// 16-bit lane (blue low), and red alone in the lane's high byte, from the
// row's first 16 bytes and its next 8.
alignas(16) constexpr char kBlueGreen[2][16] = {
    {0, 1, 3, 4, 6, 7, 9, 10, 12, 13, 15, Z, Z, Z, Z, Z},
    {Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, 0, 2, 3, 5, 6},
};
alignas(16) constexpr char kRedHigh[2][16] = {
    {Z, 2, Z, 5, Z, 8, Z, 11, Z, 14, Z, Z, Z, Z, Z, Z},
    {Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, 1, Z, 4, Z, 7},
};

// 5-6-5 with red at 11, green at 5, blue at 0, sixteen pixels a step: each
// field cut from its lane by one shift and one mask, four shuffles where the
// loop for any layout takes six.
ZORV_AVX2 void bgr_to_565_avx2(const uint8_t* src, uint8_t* dst, int width, const PixelLayout& l) {
  const __m256i blue_green[2] = {both_halves(kBlueGreen[0]), both_halves(kBlueGreen[1])},
                red[2] = {both_halves(kRedHigh[0]), both_halves(kRedHigh[1])};
  const __m256i red_field = _mm256_set1_epi16(static_cast<short>(0xF800)), green_field = _mm256_set1_epi16(0x07E0),
                blue_field = _mm256_set1_epi16(0x001F);
  int x = 0;
  for (; x + 16 <= width; x += 16, src += 48, dst += 32) {
    const Sixteen s = load_sixteen(src);
    const __m256i bg = picked(s, blue_green[0], blue_green[1]), r = picked(s, red[0], red[1]);
    const __m256i p = _mm256_or_si256(_mm256_and_si256(r, red_field),
                                      _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(bg, 5), green_field),
                                                      _mm256_and_si256(_mm256_srli_epi16(bg, 3), blue_field)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), p);
  }
  bgr_to_16_ssse3(src, dst, width - x, l);
}

bool usual_565(const PixelLayout& l) {
  return l.red_bits == 5 && l.green_bits == 6 && l.blue_bits == 5 && l.red_shift == 11 && l.green_shift == 5 &&
         l.blue_shift == 0;
}

}  // namespace

void bgr_to_16_vector(const uint8_t* src, uint8_t* dst, int width, const PixelLayout& l) {
  if (cpu().avx2 && usual_565(l))
    bgr_to_565_avx2(src, dst, width, l);
  else if (cpu().avx2)
    bgr_to_16_avx2(src, dst, width, l);
  else
    bgr_to_16_ssse3(src, dst, width, l);
}

#else

bool vector_rows() { return false; }
bool moves::wide_available() { return false; }
void bgr_to_xrgb_vector(const uint8_t* src, uint8_t* dst, int width) { bgr_to_xrgb_plain(src, dst, width); }
void bgr_to_16_vector(const uint8_t* src, uint8_t* dst, int width, const PixelLayout& l) {
  bgr_to_16_plain(src, dst, width, ChannelTables(l, true));
}

#endif

}  // namespace zorv
