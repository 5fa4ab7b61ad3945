// The graphics library over the real platform: the headless stand-in on
// Linux, DirectDraw itself on Windows and under Wine. 1024x768 is the mode a
// bare Wine desktop grants.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display_fixture.h"

namespace {

TEST_P(Display, DrawFlipAndScreenshotShowTheBackBuffer) {
  const int red = solid(4, 3, 0xFF0000), blue = solid(2, 2, 0x0000FF);
  ASSERT_EQ(zorv_graph_blit(red, 0, 0, 4, 3, 10, 20, -1), ZORV_GRAPH_DONE);
  ASSERT_EQ(zorv_graph_blit(blue, 0, 0, 2, 2, 11, 21, -1), ZORV_GRAPH_DONE);
  ASSERT_EQ(zorv_graph_setpixel(0, kWidth - 1, kHeight - 1, zorv_graph_mapRGB(0, 255, 0)), ZORV_GRAPH_DONE);
  Screen before = capture("before.bmp");
  ASSERT_EQ(before.pixels.size(), static_cast<size_t>(kWidth) * kHeight);
  EXPECT_EQ(before.at(10, 20), 0u);  // nothing shown before the flip

  ASSERT_EQ(zorv_graph_flip(), 0);
  Screen s = capture("after.bmp");
  ASSERT_EQ(s.width, kWidth);
  ASSERT_EQ(s.height, kHeight);
  for (int y = 19; y < 24; ++y)
    for (int x = 9; x < 15; ++x) {
      uint32_t want = 0;
      if (x >= 10 && x < 14 && y >= 20 && y < 23) want = shown(depth(), 0xFF0000);
      if (x >= 11 && x < 13 && y >= 21 && y < 23) want = shown(depth(), 0x0000FF);
      EXPECT_EQ(s.at(x, y), want) << x << "," << y;
    }
  EXPECT_EQ(s.at(kWidth - 1, kHeight - 1), shown(depth(), 0x00FF00));
  EXPECT_EQ(s.at(0, 0), 0u);

  // The pages swap: the next flip shows the page cleared by set_mode again.
  ASSERT_EQ(zorv_graph_flip(), 0);
  EXPECT_EQ(capture("again.bmp").at(10, 20), 0u);
}

TEST_P(Display, KeyedBlitLeavesKeyPixelsOfTheDestination) {
  const int ground = solid(6, 1, 0x204060);
  const int sprite = solid(6, 1, 0xFF00FF);
  const int white = zorv_graph_mapRGB(255, 255, 255);
  for (int x : {1, 3, 4}) ASSERT_EQ(zorv_graph_setpixel(sprite, x, 0, white), ZORV_GRAPH_DONE);
  ASSERT_EQ(zorv_graph_blit(ground, 0, 0, 6, 1, 100, 50, -1), ZORV_GRAPH_DONE);
  ASSERT_EQ(zorv_graph_blit(sprite, 0, 0, 6, 1, 100, 50, zorv_graph_mapRGB(255, 0, 255)), ZORV_GRAPH_DONE);
  ASSERT_EQ(zorv_graph_flip(), 0);
  Screen s = capture("keyed.bmp");
  for (int x = 0; x < 6; ++x) {
    bool sprite_pixel = x == 1 || x == 3 || x == 4;
    EXPECT_EQ(s.at(100 + x, 50), shown(depth(), sprite_pixel ? 0xFFFFFF : 0x204060)) << x;
  }
}

TEST_P(Display, OverlappingCopyOnOneSurfaceMovesPixelsAsThroughATemporary) {
  const int strip = zorv_graph_create_virtual(8, 1);
  for (int x = 0; x < 8; ++x)
    ASSERT_EQ(zorv_graph_setpixel(strip, x, 0, zorv_graph_mapRGB(8 * (x + 1), 0, 0)), ZORV_GRAPH_DONE);
  ASSERT_EQ(zorv_graph_virblit(strip, strip, 0, 0, 6, 1, 2, 0, -1), ZORV_GRAPH_DONE);
  ASSERT_EQ(zorv_graph_blit(strip, 0, 0, 8, 1, 0, 0, -1), ZORV_GRAPH_DONE);
  ASSERT_EQ(zorv_graph_flip(), 0);
  Screen s = capture("overlap.bmp");
  const int order[8] = {1, 2, 1, 2, 3, 4, 5, 6};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(s.at(x, 0), static_cast<uint32_t>(8 * order[x]) << 16) << x;
}

struct ImageFile {
  const char* name;
  bmp::Picture picture;
};

std::vector<ImageFile> image_files() {
  // The picture every file holds: 3x2, top row red green blue, bottom row white black grey.
  const std::vector<std::vector<uint32_t>> picture = {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x000000, 0x808080}};
  std::vector<ImageFile> files;
  bmp::Picture s;
  s.width = 3;
  s.height = 2;
  s.pixels = bmp::rows24(picture);
  files.push_back({"24-bit", s});
  bmp::Picture v5 = s;
  v5.info_size = 124;
  files.push_back({"24-bit V5 header", v5});
  bmp::Picture top = s;
  top.height = -2;
  top.pixels = bmp::rows24(picture, true);
  files.push_back({"24-bit top-down", top});
  bmp::Picture pal;
  pal.bits = 8;
  pal.width = 3;
  pal.height = 2;
  pal.colours_used = 6;
  pal.palette = {0x808080, 0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000};
  pal.pixels = {2, 1, 0, 0, 5, 4, 3, 0};
  files.push_back({"8-bit palette", pal});
  bmp::Picture pal_v4 = pal;
  pal_v4.info_size = 108;
  files.push_back({"8-bit V4 header", pal_v4});
  return files;
}

TEST_P(Display, LoadImageReadsEveryKindOfBitmap) {
  int x0 = 0;
  for (const ImageFile& f : image_files()) {
    std::string path = bmp::temp_path(std::string(f.name) + ".bmp");
    ASSERT_TRUE(bmp::write_file(path, bmp::encode(f.picture)));
    int w = 0, h = 0;
    int handle = zorv_graph_load_image(path.c_str(), &w, &h);
    ASSERT_GT(handle, 0) << f.name;
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    ASSERT_EQ(zorv_graph_blit(handle, 0, 0, 3, 2, x0, 0, -1), ZORV_GRAPH_DONE);
    x0 += 4;
  }
  ASSERT_EQ(zorv_graph_flip(), 0);
  Screen s = capture("images.bmp");
  const uint32_t want[2][3] = {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x000000, 0x808080}};
  for (int i = 0; i < 5; ++i)
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x)
        EXPECT_EQ(s.at(4 * i + x, y), shown(depth(), want[y][x])) << image_files()[i].name << " " << x << "," << y;
}

// Run-length coded files: load_image refuses them whole rather than read
// their codes as rows; load_bitmap still hands back what follows the headers.
TEST_P(Display, RunCodedBitmapsAreRefusedAndReadRaw) {
  struct Coded {
    const char* name;
    uint16_t bits;
    bool raw;  // load_bitmap reads it (it refuses a bit count of 4 as ever)
  };
  const Coded files[] = {{"rle8", 8, true}, {"rle4", 4, false}};
  for (const Coded& c : files) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = bmp::encode(bmp::run_coded(c.bits));
    const std::string path = bmp::temp_path(std::string(c.name) + ".bmp");
    ASSERT_TRUE(bmp::write_file(path, bytes));
    int w = -1, h = -1;
    EXPECT_EQ(zorv_graph_load_image(path.c_str(), &w, &h), -1);
    EXPECT_EQ(w, -1);
    EXPECT_EQ(h, -1);
    unsigned char* raw = zorv_graph_load_bitmap(path.c_str(), &w, &h);
    ASSERT_EQ(raw != nullptr, c.raw);
    if (!raw) continue;
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(std::vector<uint8_t>(raw, raw + bytes.size() - 54),
              std::vector<uint8_t>(bytes.begin() + 54, bytes.end()));
    std::free(raw);
  }
  EXPECT_EQ(zorv_graph_create_virtual(1, 1), 1) << "a refused load took a slot";
}

// Rows long enough for the converting loops' wide steps and their ends, in
// colours whose neighbouring bytes differ in their high bits.
TEST_P(Display, WideImagesLoadEveryPixel) {
  const int width = 41, height = 3;
  std::vector<std::vector<uint32_t>> picture(height, std::vector<uint32_t>(width));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture[y][x] = (static_cast<uint32_t>(y * width + x) * 0x9E3779B1u) >> 8;
  bmp::Picture p;
  p.width = width;
  p.height = height;
  p.pixels = bmp::rows24(picture);
  const std::string path = bmp::temp_path("wide.bmp");
  ASSERT_TRUE(bmp::write_file(path, bmp::encode(p)));
  const int handle = zorv_graph_load_image(path.c_str(), nullptr, nullptr);
  ASSERT_GT(handle, 0);
  ASSERT_EQ(zorv_graph_blit(handle, 0, 0, width, height, 0, 0, -1), ZORV_GRAPH_DONE);
  ASSERT_EQ(zorv_graph_flip(), 0);
  Screen s = capture("wide.bmp");
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) EXPECT_EQ(s.at(x, y), shown(depth(), picture[y][x])) << x << "," << y;
}

// A picture of 1024x1024 (2 MiB and more at every depth) loaded after kill
// may take the pages of the one loaded before, which the stand-in clears only
// when something first looks at them: every pixel must still be the new
// picture's, and a surface made there and never written must show zeros.
TEST_P(Display, LoadsOntoThePagesOfKilledSurfacesShowOnlyTheirOwnPixels) {
  constexpr int kSide = 1024;
  auto picture = [](uint32_t seed) {
    std::vector<std::vector<uint32_t>> rows(kSide, std::vector<uint32_t>(kSide));
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) rows[y][x] = ((static_cast<uint32_t>(y * kSide + x) + seed) * 0x9E3779B1u) >> 8;
    return rows;
  };
  auto load = [](const std::vector<std::vector<uint32_t>>& rows, const char* name) {
    bmp::Picture p;
    p.width = kSide;
    p.height = kSide;
    p.pixels = bmp::rows24(rows);
    const std::string path = bmp::temp_path(name);
    EXPECT_TRUE(bmp::write_file(path, bmp::encode(p)));
    return zorv_graph_load_image(path.c_str(), nullptr, nullptr);
  };
  // Rows from first on, as far as the screen reaches, against want (null: zeros).
  auto shows = [this](int handle, int first, const std::vector<std::vector<uint32_t>>* want) {
    EXPECT_EQ(zorv_graph_blit(handle, 0, first, kSide, kHeight, 0, 0, -1), ZORV_GRAPH_DONE);
    EXPECT_EQ(zorv_graph_flip(), 0);
    const Screen s = capture("reused.bmp");
    ASSERT_EQ(s.pixels.size(), static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        ASSERT_EQ(s.at(x, y), want ? shown(depth(), (*want)[first + y][x]) : 0u) << x << "," << first + y;
  };
  ASSERT_GT(load(picture(0), "before.bmp"), 0);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(zorv_graph_kill(), 0);
    ASSERT_EQ(zorv_graph_init(make_window()), ZORV_GRAPH_DONE);
    ASSERT_EQ(zorv_graph_set_mode(kWidth, kHeight, depth()), ZORV_GRAPH_DONE);
    if (round == 0) {
      const std::vector<std::vector<uint32_t>> after = picture(77);
      const int handle = load(after, "after.bmp");
      ASSERT_GT(handle, 0);
      shows(handle, 0, &after);
      shows(handle, kSide - kHeight, &after);
    } else {
      const int blank = zorv_graph_create_virtual(kSide, kSide);
      ASSERT_GT(blank, 0);
      shows(blank, kSide - kHeight, nullptr);
    }
  }
}

// A load's file block goes back before it returns, whether the picture loads
// or is refused after the read: what stays is the surface, whose pixels live
// in pages of their own, and its entry in the table. Files of 1 MiB and
// more: a block held past the load shows as megabytes.
TEST_P(Display, HoldsNoHeapBlockOnceALoadReturns) {
  ZORV_NEEDS_HEAP_COUNT();
  constexpr int kSide = 1024;
  constexpr long long kSlack = 64 << 10;
  bmp::Picture colour;
  colour.width = kSide;
  colour.height = kSide;
  colour.pixels.assign(size_t{3} * kSide * kSide, 0x5A);
  bmp::Picture palette;
  palette.bits = 8;
  palette.width = kSide;
  palette.height = kSide;
  palette.palette.assign(256, 0x336699);
  palette.pixels.assign(size_t{kSide} * kSide, 7);
  bmp::Picture short_rows = colour;  // one row more than the file holds: refused once read
  short_rows.height = kSide + 1;
  struct Case {
    const char* name;
    const bmp::Picture& picture;
    bool loads;
  };
  const Case cases[] = {{"24-bit", colour, true}, {"8-bit", palette, true}, {"rows past the end", short_rows, false}};
  for (const Case& c : cases) {
    const std::string path = bmp::temp_path("held.bmp");
    ASSERT_TRUE(bmp::write_file(path, bmp::encode(c.picture)));
    for (int round = 0; round < 2; ++round) {
      const long long before = zorvtest::heap_bytes_in_use();
      const int handle = zorv_graph_load_image(path.c_str(), nullptr, nullptr);
      const long long held = zorvtest::heap_bytes_in_use() - before;
      EXPECT_EQ(handle > 0, c.loads) << c.name;
      EXPECT_LT(held, kSlack) << c.name << ", load " << round + 1 << " of 2";
    }
  }
}

TEST_P(Display, TheTableHolds511SurfacesBesideTheBackBuffer) {
  for (int i = 1; i <= 511; ++i) ASSERT_EQ(zorv_graph_create_virtual(2, 2), i);
  EXPECT_EQ(zorv_graph_create_virtual(2, 2), ZORV_GRAPH_NO_FREE_SLOT);
  // Each new surface starts as pixel value 0.
  ASSERT_EQ(zorv_graph_blit(511, 0, 0, 2, 2, 0, 0, -1), ZORV_GRAPH_DONE);
  ASSERT_EQ(zorv_graph_flip(), 0);
  EXPECT_EQ(capture("table.bmp").at(1, 1), 0u);
}

TEST_P(Display, TextShowsAtOnceWhiteOnBlackInItsBox) {
  const int grey = solid(40, 20, 0x808080);
  ASSERT_EQ(zorv_graph_blit(grey, 0, 0, 40, 20, 0, 0, -1), ZORV_GRAPH_DONE);
  ASSERT_EQ(zorv_graph_flip(), 0);
  const uint32_t g = shown(depth(), 0x808080);

  EXPECT_EQ(zorv_text_out(0, 0, "Hg", 0), ZORV_GRAPH_DONE);
  Screen empty = capture("text0.bmp");
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(empty.at(x, y), g) << x << "," << y;

  EXPECT_EQ(zorv_text_out(0, 0, "Hg", 1), ZORV_GRAPH_DONE);  // only "H", no flip needed
  Screen s = capture("text.bmp");
  int white = 0, black = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      uint32_t p = s.at(x, y);
      if (x >= 8 || y >= 16) {
        EXPECT_EQ(p, g) << "outside the box at " << x << "," << y;
      } else {
        white += p == shown(depth(), 0xFFFFFF);
        black += p == 0;
      }
    }
  EXPECT_GT(white, 10);       // the strokes of an H
  EXPECT_GT(black, 40);       // its opaque background
  EXPECT_EQ(s.at(0, 0), 0u);  // the box starts at the top-left pixel
}

INSTANTIATE_TEST_SUITE_P(Depths, Display, ::testing::Values(16, 24, 32),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

TEST(Lifecycle, InitKillAndInitAgain) {
  ASSERT_EQ(zorv_graph_init(make_window()), ZORV_GRAPH_DONE);
  EXPECT_EQ(zorv_graph_init(make_window()), ZORV_GRAPH_ALREADY_INITIALISED);
  EXPECT_EQ(zorv_graph_kill(), 0);  // no mode yet: nothing released
  ASSERT_EQ(zorv_graph_set_mode(kWidth, kHeight, 32), ZORV_GRAPH_DONE);
  EXPECT_EQ(zorv_graph_set_mode(kWidth, kHeight, 32), ZORV_GRAPH_DONE);  // a second mode rebuilds the chain
  EXPECT_EQ(zorv_graph_blit(0, 0, 0, 1, 1, 0, 0, -1), ZORV_GRAPH_DONE);
  EXPECT_EQ(zorv_graph_set_mode(20000, 20000, 32), ZORV_GRAPH_MODE_REFUSED);
  EXPECT_EQ(zorv_graph_get_last_error(), -16385);  // unsupported mode
  EXPECT_EQ(zorv_graph_create_virtual(0, 1), ZORV_GRAPH_SURFACE_FAILED);
  EXPECT_EQ(zorv_graph_get_last_error(), -87);
  EXPECT_EQ(zorv_graph_kill(), 0);
  EXPECT_EQ(zorv_graph_kill(), 0);
  EXPECT_EQ(zorv_graph_set_mode(kWidth, kHeight, 32), ZORV_GRAPH_NOT_INITIALISED);
  EXPECT_EQ(zorv_graph_screenshot(bmp::temp_path("none.bmp").c_str()), ZORV_GRAPH_NOT_INITIALISED);
  ASSERT_EQ(zorv_graph_init(make_window()), ZORV_GRAPH_DONE);
  ASSERT_EQ(zorv_graph_set_mode(kWidth, kHeight, 32), ZORV_GRAPH_DONE);
  EXPECT_EQ(zorv_graph_create_virtual(1, 1), 1);
  EXPECT_EQ(zorv_graph_kill(), 0);
}

// Mistakes a game makes: the results stay as documented, and the debug
// channel says what was meant (the failure_says_why tests read those lines).
TEST(Mistakes, ABlitPastItsSourceNamesTheEdgeItCrosses) {
  ASSERT_EQ(zorv_graph_init(make_window()), 1);
  ASSERT_EQ(zorv_graph_set_mode(kWidth, kHeight, 32), 1);
  const int sprite = zorv_graph_create_virtual(32, 32);
  ASSERT_GT(sprite, 0);
  EXPECT_EQ(zorv_graph_virblit(sprite, 0, 0, 8, 40, 32, 0, 0, -1), ZORV_GRAPH_SURFACE_FAILED);
  EXPECT_EQ(zorv_graph_blit(sprite, 0, 0, 32, 32, kWidth - 16, 0, -1), ZORV_GRAPH_SURFACE_FAILED);
  EXPECT_EQ(zorv_graph_kill(), 0);
}

TEST(Mistakes, ASurfaceBeforeAModeIsAHandleWithoutPixels) {
  ASSERT_EQ(zorv_graph_init(make_window()), 1);
  const int early = zorv_graph_create_virtual(8, 8);
  EXPECT_EQ(early, 1);
  ASSERT_EQ(zorv_graph_set_mode(kWidth, kHeight, 32), 1);
  EXPECT_EQ(zorv_graph_blit(early, 0, 0, 8, 8, 0, 0, -1), ZORV_GRAPH_BAD_HANDLE);
  EXPECT_EQ(zorv_graph_kill(), 0);
}

// A surface kept from an earlier mode is refused (-7) exactly when its rows
// are too short for the new depth's pixels: its width times the new bytes
// per pixel past its pitch. Rows are padded to 8 bytes, so a narrow surface
// of a shallower mode may still hold them, and is then used.
struct KeptRows {
  int made_at, width, used_at;
  int result;  // of every export that draws on it or reads it
};

void PrintTo(const KeptRows& k, std::ostream* os) {
  *os << k.width << " pixels made at " << k.made_at << " bits, used at " << k.used_at;
}

class KeptSurface : public ::testing::TestWithParam<KeptRows> {
 protected:
  void TearDown() override { zorv_graph_kill(); }
};

TEST_P(KeptSurface, IsUsedWhenItsRowsHoldTheNewPixelsAndRefusedWhenNot) {
  const KeptRows k = GetParam();
  ASSERT_EQ(zorv_graph_init(make_window()), 1);
  for (int depth : {k.made_at, k.used_at}) {
    const int r = zorv_graph_set_mode(kWidth, kHeight, depth);
    if (r == ZORV_GRAPH_MODE_REFUSED) {
      zorv_graph_set_mode(kWidth, kHeight, 32);  // kill ends only a library with a mode
      GTEST_SKIP() << "depth " << depth << " refused here";
    }
    ASSERT_EQ(r, 1);
    if (depth == k.made_at) {
      ASSERT_EQ(zorv_graph_create_virtual(k.width, 1), 1);
    }
  }
  const int now = zorv_graph_create_virtual(k.width, 1);
  ASSERT_EQ(now, 2);
  const int red = zorv_graph_mapRGB(0xF8, 0, 0);
  EXPECT_EQ(zorv_graph_setpixel(1, k.width - 1, 0, red), k.result);
  EXPECT_EQ(zorv_graph_virblit(now, 1, 0, 0, k.width, 1, 0, 0, 0), k.result) << "as the destination";
  EXPECT_EQ(zorv_graph_virblit(1, now, 0, 0, k.width, 1, 0, 0, -1), k.result) << "as the source";
  EXPECT_EQ(zorv_graph_virblit(1, 1, 0, 0, k.width - 1, 1, 1, 0, -1), k.result) << "onto itself";
  EXPECT_EQ(zorv_graph_blit(1, 0, 0, k.width, 1, 0, 0, -1), k.result);
  if (k.result != 1 || k.used_at == 8) return;  // at 8 bits a screenshot holds no pixels
  // Its last pixel, written at the new depth, shows as written.
  ASSERT_EQ(zorv_graph_setpixel(1, k.width - 1, 0, red), 1);
  ASSERT_EQ(zorv_graph_blit(1, 0, 0, k.width, 1, 0, 0, -1), 1);
  ASSERT_EQ(zorv_graph_flip(), 0);
  EXPECT_EQ(capture("kept.bmp").at(k.width - 1, 0), 0xF80000u);
}

INSTANTIATE_TEST_SUITE_P(Modes, KeptSurface,
                         ::testing::Values(KeptRows{8, 4, 16, 1}, KeptRows{8, 5, 16, ZORV_GRAPH_BAD_HANDLE},
                                           KeptRows{8, 2, 32, 1}, KeptRows{8, 3, 32, ZORV_GRAPH_BAD_HANDLE},
                                           KeptRows{16, 2, 32, 1}, KeptRows{16, 3, 32, ZORV_GRAPH_BAD_HANDLE},
                                           KeptRows{16, 6, 32, ZORV_GRAPH_BAD_HANDLE}, KeptRows{16, 1, 24, 1},
                                           KeptRows{16, 3, 24, ZORV_GRAPH_BAD_HANDLE}, KeptRows{24, 2, 32, 1},
                                           KeptRows{24, 5, 32, ZORV_GRAPH_BAD_HANDLE}, KeptRows{32, 3, 16, 1},
                                           KeptRows{32, 5, 8, 1}));

#ifndef _WIN32
// Run with ZORV_VIDEO naming no backend (a test of its own in CMake): the
// display cannot be had, so init fails as without DirectDraw.
TEST(Video, AnUnknownBackendMakesInitFail) {
  const char* video = std::getenv("ZORV_VIDEO");
  if (!video || std::string(video) != "no-such-backend") GTEST_SKIP() << "needs ZORV_VIDEO=no-such-backend";
  // The stand-in and the library each say why on stderr, as ZORV_DEBUG asks.
  zorvtest::set_env("ZORV_DEBUG", "graphics");
  testing::internal::CaptureStderr();
  EXPECT_EQ(zorv_graph_init(make_window()), ZORV_GRAPH_NO_DIRECTDRAW);
#ifdef __EMSCRIPTEN__
  const char* window = "canvas";
#else
  const char* window = "sdl";
#endif
  const std::string said = testing::internal::GetCapturedStderr();
  if (zorvtest::kStderrReadable)
    EXPECT_EQ(said, std::string("zorv: graphics: the display stand-in refused ZORV_VIDEO=no-such-backend: an unknown "
                                "value; accepted: auto, headless, ") +
                        window +
                        "\nzorv: graphics: zorv_graph_init -8: DirectDrawCreate refused: DDERR_NODIRECTDRAWHW\n");
  zorvtest::set_env("ZORV_DEBUG", "");
  EXPECT_EQ(zorv_graph_get_last_error(), -563);
  EXPECT_EQ(zorv_graph_set_mode(kWidth, kHeight, 32), ZORV_GRAPH_NOT_INITIALISED);
  if (!zorvtest::kStderrReadable) GTEST_SKIP() << "results checked; the wording not: " << zorvtest::kStderrUnreadable;
}
#endif

}  // namespace
