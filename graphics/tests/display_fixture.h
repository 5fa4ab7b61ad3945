// What the integration suites share: a window, a display mode per depth, and
// the screen read back through a screenshot.
#pragma once

#include <gtest/gtest.h>
#include <zorvgraph.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bmp_file.h"

#ifdef _WIN32
#include <windows.h>
#endif

inline constexpr int kWidth = 1024, kHeight = 768;

inline zorv_window make_window() {
#ifdef _WIN32
  static HWND window = CreateWindowExA(0, "STATIC", "zorvgraph test", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
                                       nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  return window;
#else
  static int token;  // any non-null pointer names the window
  return &token;
#endif
}

// A screenshot read back: pixels as 0x00RRGGBB, top row first.
struct Screen {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline Screen capture(const std::string& name) {
  Screen s;
  std::string path = bmp::temp_path(name);
  EXPECT_EQ(zorv_graph_screenshot(path.c_str()), ZORV_GRAPH_DONE);
  std::vector<uint8_t> f = bmp::read_file(path);
  if (f.size() < 54) return s;
  s.width = static_cast<int>(bmp::u32(f, 18));
  s.height = static_cast<int>(bmp::u32(f, 22));
  const size_t stride = (3 * static_cast<size_t>(s.width) + 3) / 4 * 4;
  EXPECT_EQ(f.size(), 54 + stride * s.height);
  if (f.size() != 54 + stride * s.height) return s;
  s.pixels.resize(static_cast<size_t>(s.width) * s.height);
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      const uint8_t* p = &f[54 + (s.height - 1 - y) * stride + 3 * x];
      s.pixels[static_cast<size_t>(y) * s.width + x] = p[2] << 16 | p[1] << 8 | p[0];
    }
  return s;
}

// The colour a screenshot gives back for r, g, b at this depth: 16 bits keep
// the top 5, 6 and 5 bits of each channel.
inline uint32_t shown(int depth, uint32_t rgb) { return depth == 16 ? rgb & 0xF8FCF8 : rgb; }

class Display : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_EQ(zorv_graph_init(make_window()), ZORV_GRAPH_DONE);
    int r = zorv_graph_set_mode(kWidth, kHeight, GetParam());
    if (r == -6) {
      zorv_graph_set_mode(kWidth, kHeight, 32);
      GTEST_SKIP() << "depth " << GetParam() << " refused here";
    }
    ASSERT_EQ(r, 1);
  }
  void TearDown() override { zorv_graph_kill(); }

  int depth() const { return GetParam(); }
  // A width x height surface painted with one colour.
  int solid(int width, int height, uint32_t rgb) {
    int h = zorv_graph_create_virtual(width, height);
    EXPECT_GT(h, 0);
    int value = zorv_graph_mapRGB(rgb >> 16, rgb >> 8 & 0xFF, rgb & 0xFF);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) EXPECT_EQ(zorv_graph_setpixel(h, x, y, value), ZORV_GRAPH_DONE);
    return h;
  }
};
