// The vector row conversions against the plain loops: every byte value in
// every channel, widths around the vector step, several 16-bit layouts.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "row_convert.h"

namespace {

using zorv::PixelLayout;

constexpr int kWidths[] = {0, 1, 2, 7, 8, 9, 15, 16, 17, 23, 33, 256, 257, 1023};
constexpr uint8_t kGuard = 0xA5;

// 3 x width bytes, byte i start + 167 i: any 256 pixels give each channel
// every value once, and neighbouring bytes differ in their high bits, so a
// byte taken from the wrong place shows after narrowing too.
std::vector<uint8_t> stepping_row(int width, int start) {
  std::vector<uint8_t> row(3 * static_cast<size_t>(width));
  for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(start + 167 * i);
  return row;
}

// Runs convert into a block with guard bytes after width x bytes and checks
// that the guards stay; the source is a block of its exact size.
template <class Convert>
std::vector<uint8_t> converted(const std::vector<uint8_t>& src, int width, int bytes, Convert convert) {
  std::vector<uint8_t> dst(static_cast<size_t>(bytes) * width + 16, kGuard);
  convert(src.data(), dst.data(), width);
  for (size_t i = static_cast<size_t>(bytes) * width; i < dst.size(); ++i) EXPECT_EQ(dst[i], kGuard) << "byte " << i;
  dst.resize(static_cast<size_t>(bytes) * width);
  return dst;
}

TEST(RowConvert, XrgbVectorGivesThePlainBytes) {
  if (!zorv::vector_rows()) GTEST_SKIP() << "no SSSE3 here";
  for (int width : kWidths) {
    for (int start : {0, 1, 2, 200}) {
      const std::vector<uint8_t> src = stepping_row(width, start);
      const auto plain = converted(src, width, 4, zorv::bgr_to_xrgb_plain);
      const auto vector = converted(src, width, 4, zorv::bgr_to_xrgb_vector);
      EXPECT_EQ(vector, plain) << "width " << width << ", start " << start;
    }
  }
  // The plain loop itself: blue, green, red and a zero.
  const std::vector<uint8_t> one = {0x01, 0x02, 0x03, 0xFD, 0xFE, 0xFF};
  EXPECT_EQ(converted(one, 2, 4, zorv::bgr_to_xrgb_plain),
            (std::vector<uint8_t>{0x01, 0x02, 0x03, 0x00, 0xFD, 0xFE, 0xFF, 0x00}));
}

struct LayoutCase {
  const char* name;
  PixelLayout layout;
};

TEST(RowConvert, SixteenBitVectorGivesThePlainPixels) {
  if (!zorv::vector_rows()) GTEST_SKIP() << "no SSSE3 here";
  const LayoutCase cases[] = {
      {"565", {5, 6, 5, 11, 5, 0}},
      {"555", {5, 5, 5, 10, 5, 0}},
      {"565 red low", {5, 6, 5, 0, 5, 11}},
      {"444 at 8, 4, 0", {4, 4, 4, 8, 4, 0}},
      {"blue whole", {5, 3, 8, 11, 8, 0}},
      // Fields past bit 15 and 8-bit channels: the pixel is truncated, never masked.
      {"red past the top", {8, 6, 5, 12, 5, 0}},
  };
  for (const LayoutCase& c : cases) {
    const zorv::ChannelTables tables(c.layout, true);
    for (int width : kWidths) {
      for (int start : {0, 1, 2, 200}) {
        const std::vector<uint8_t> src = stepping_row(width, start);
        const auto plain = converted(
            src, width, 2, [&](const uint8_t* s, uint8_t* d, int w) { zorv::bgr_to_16_plain(s, d, w, tables); });
        const auto vector = converted(
            src, width, 2, [&](const uint8_t* s, uint8_t* d, int w) { zorv::bgr_to_16_vector(s, d, w, c.layout); });
        EXPECT_EQ(vector, plain) << c.name << ", width " << width << ", start " << start;
      }
    }
  }
}

}  // namespace
