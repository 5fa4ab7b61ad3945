// Keyed copies stay exact however the source changes between them: each case
// copies, writes the source through one of the library's exports, copies
// again, and compares the destination pixel for pixel with a plain model.
// Colours are exact at 5-6-5, so one model serves every depth.
#include <functional>
#include <string>
#include <vector>

#include "display_fixture.h"

namespace {

constexpr int kW = 40, kH = 12;
constexpr uint32_t kKey = 0xF800F8, kOtherKey = 0x00FC00;

// A picture in 0xRRGGBB.
struct Model {
  int width = 0, height = 0;
  std::vector<uint32_t> px;
  Model(int w, int h, uint32_t fill = 0) : width(w), height(h), px(static_cast<size_t>(w) * h, fill) {}
  uint32_t& at(int x, int y) { return px[static_cast<size_t>(y) * width + x]; }
  uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
};

uint32_t colour(int a, int b, int c) {
  return static_cast<uint32_t>(8 * (a % 31) + 8) << 16 | static_cast<uint32_t>(4 * (b % 62) + 4) << 8 |
         static_cast<uint32_t>(8 * (c % 30) + 16);
}

// Rows of key and opaque runs of uneven lengths, a row all key, a row all
// opaque, a row of single pixels; some pixels carry the second key.
Model sprite(int seed) {
  Model m(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      bool opaque = (x + y * 3 + seed) % 11 < 3 + y % 6;
      if (y == 0) opaque = false;
      if (y == 1) opaque = true;
      if (y == 2) opaque = x % 2 == 1 && x < 16;
      m.at(x, y) = !opaque ? kKey : (x + 2 * y + seed) % 17 == 0 ? kOtherKey : colour(x + seed, y * 5, x + y);
    }
  return m;
}

Model background(int w, int h) {
  Model m(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) m.at(x, y) = colour(y * 3, x + 40, 7 * x + y);
  return m;
}

int pixel(uint32_t rgb) { return zorv_graph_mapRGB(rgb >> 16, rgb >> 8 & 0xFF, rgb & 0xFF); }

// The copy as defined, pixel by pixel: all of the source rectangle is read
// before anything is written, as with an overlapping copy on one surface.
void model_copy(const Model& from, Model& to, int sx, int sy, int w, int h, int dx, int dy, int64_t key) {
  const Model source = from;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t v = source.at(sx + x, sy + y);
      if (key < 0 || v != key) to.at(dx + x, dy + y) = v;
    }
}

class KeyedCopy : public Display {
 public:
  // A surface holding the model, drawn pixel by pixel.
  int make(const Model& m) {
    const int h = zorv_graph_create_virtual(m.width, m.height);
    EXPECT_GT(h, 0);
    for (int y = 0; y < m.height; ++y)
      for (int x = 0; x < m.width; ++x) EXPECT_EQ(zorv_graph_setpixel(h, x, y, pixel(m.at(x, y))), ZORV_GRAPH_DONE);
    return h;
  }
  // virblit and the model side by side; key < 0 copies every pixel.
  void copy(int src, const Model& from, int dst, Model& to, int sx, int sy, int w, int h, int dx, int dy, int64_t key) {
    ASSERT_EQ(zorv_graph_virblit(src, dst, sx, sy, w, h, dx, dy, key < 0 ? -1 : pixel(static_cast<uint32_t>(key))),
              ZORV_GRAPH_DONE);
    model_copy(from, to, sx, sy, w, h, dx, dy, key);
  }
  // The surface's pixels as the model has them: shown through the back
  // buffer, which two flips then bring back behind handle 0.
  void expect_holds(int handle, const Model& want, const std::string& what) {
    ASSERT_EQ(zorv_graph_blit(handle, 0, 0, want.width, want.height, 0, 0, -1), ZORV_GRAPH_DONE);
    ASSERT_EQ(zorv_graph_flip(), 0);
    expect_screen(want, what);
    ASSERT_EQ(zorv_graph_flip(), 0);
  }
  void expect_screen(const Model& want, const std::string& what) {
    Screen s = capture("keyed.bmp");
    ASSERT_EQ(s.width, kWidth);
    int wrong = 0;
    for (int y = 0; y < want.height; ++y)
      for (int x = 0; x < want.width; ++x)
        if (s.at(x, y) != want.at(x, y) && ++wrong <= 5)
          ADD_FAILURE() << what << ": at " << x << "," << y << " " << std::hex << s.at(x, y) << " for "
                        << want.at(x, y);
    EXPECT_EQ(wrong, 0) << what;
  }
};

struct Write {
  const char* name;
  // Changes the sprite surface and its model; some key pixels become opaque, some opaque ones key.
  std::function<void(KeyedCopy&, int, Model&)> apply;
};

TEST_P(KeyedCopy, EveryWriteToTheSourceShowsInTheNextCopy) {
  const Write writes[] = {
      {"setpixel",
       [](KeyedCopy&, int s, Model& m) {
         const int at[][2] = {{0, 0}, {5, 3}, {39, 11}, {20, 2}, {21, 2}, {0, 1}, {13, 7}};
         for (const auto& p : at) {
           m.at(p[0], p[1]) = m.at(p[0], p[1]) == kKey ? 0x102030 : kKey;
           ASSERT_EQ(zorv_graph_setpixel(s, p[0], p[1], pixel(m.at(p[0], p[1]))), ZORV_GRAPH_DONE);
         }
       }},
      {"keyless virblit onto it",
       [](KeyedCopy& f, int s, Model& m) {
         const Model other = sprite(5);
         const int o = f.make(other);
         f.copy(o, other, s, m, 3, 0, 30, 12, 7, 0, -1);
       }},
      {"keyed virblit onto it",
       [](KeyedCopy& f, int s, Model& m) {
         Model other(kW, kH, 0x400080);
         for (int x = 0; x < kW; ++x) other.at(x, x % kH) = kOtherKey;
         const int o = f.make(other);
         f.copy(o, other, s, m, 0, 0, kW, kH, 0, 0, kOtherKey);
       }},
      {"overlapping keyless copy within it",
       [](KeyedCopy& f, int s, Model& m) { f.copy(s, m, s, m, 0, 0, 33, 10, 5, 2, -1); }},
      {"overlapping keyed copy within it",
       [](KeyedCopy& f, int s, Model& m) {
         f.copy(s, m, s, m, 4, 3, 36, 9, 0, 0, kOtherKey);
         f.copy(s, m, s, m, 0, 0, 39, 12, 1, 0, kOtherKey);
       }},
  };
  for (const Write& w : writes) {
    SCOPED_TRACE(w.name);
    Model s = sprite(0), d = background(kW, kH);
    const int sh = make(s), dh = make(d);
    for (int i = 0; i < 3; ++i) copy(sh, s, dh, d, 0, 0, kW, kH, 0, 0, kKey);
    w.apply(*this, sh, s);
    for (int i = 0; i < 2; ++i) copy(sh, s, dh, d, 0, 0, kW, kH, 0, 0, kKey);
    // The changed sprite again onto fresh ground, where a stale copy would show.
    Model fresh = background(kW, kH);
    const int fh = make(fresh);
    copy(sh, s, fh, fresh, 0, 0, kW, kH, 0, 0, kKey);
    expect_holds(dh, d, std::string(w.name) + ", onto the first copies");
    expect_holds(fh, fresh, std::string(w.name) + ", onto fresh ground");
  }
}

TEST_P(KeyedCopy, TheSameSpriteWithTwoKeysAlternately) {
  const Model s = sprite(3);
  Model d = background(6 * kW, kH);
  const int sh = make(s), dh = make(d);
  for (int i = 0; i < 6; ++i) copy(sh, s, dh, d, 0, 0, kW, kH, i * kW, 0, i % 2 ? kOtherKey : kKey);
  // Onto one place: what the first key left open the second fills, and back.
  for (int i = 0; i < 4; ++i) copy(sh, s, dh, d, 0, 0, kW, kH, 0, 0, i % 2 ? kKey : kOtherKey);
  expect_holds(dh, d, "two keys");
}

struct Rect {
  int x, y, w, h;
};

TEST_P(KeyedCopy, SourceRectanglesStartingAndEndingInsideRuns) {
  const Rect parts[] = {
      {3, 4, 5, 3},    // starts inside a run of row 4
      {3, 4, 12, 3},   // the same, wider
      {3, 4, 12, 5},   // and taller
      {1, 0, 38, 12},  // one pixel in from both ends
      {2, 3, 1, 9},    // one column
      {0, 2, 9, 1},    // single pixels
      {10, 5, 30, 7},  // to the right edge
      {17, 1, 4, 1},   // inside the all-opaque row
      {5, 0, 20, 1},   // inside the all-key row
      {0, 0, kW, kH},  // whole again
      {6, 6, 11, 6},   // to the bottom edge
  };
  // Once after copies of the whole sprite, so that each part may come from
  // its runs; once from parts alone, each wider or elsewhere than the last.
  for (bool whole_first : {true, false}) {
    SCOPED_TRACE(whole_first ? "after the whole" : "parts alone");
    const Model s = sprite(1);
    Model d = background(200, 60);
    const int sh = make(s), dh = make(d);
    if (whole_first)
      for (int i = 0; i < 2; ++i) copy(sh, s, dh, d, 0, 0, kW, kH, 0, 0, kKey);
    int x = kW + 2, y = 0;
    for (const Rect& r : parts) {
      for (int i = 0; i < 2; ++i) copy(sh, s, dh, d, r.x, r.y, r.w, r.h, x, y, kKey);
      x += r.w + 2;
      if (x + kW > 200) {
        x = 0;
        y += kH + 2;
      }
    }
    expect_holds(dh, d, "parts of the sprite");
  }
}

// Handle 0 as the source: flips swap the pages behind it, text goes onto the
// visible page, a new mode clears both.
TEST_P(KeyedCopy, TheBackBufferAsSourceFollowsFlipsTextAndModes) {
  const Model pattern = sprite(2);
  Model d = background(5 * kW, kH), back(kW, kH), front(kW, kH);
  const int ph = make(pattern), dh = make(d);
  copy(ph, pattern, 0, back, 0, 0, kW, kH, 0, 0, -1);
  for (int i = 0; i < 2; ++i) copy(0, back, dh, d, 0, 0, kW, kH, 0, 0, kKey);

  ASSERT_EQ(zorv_graph_flip(), 0);
  std::swap(back, front);
  for (int i = 0; i < 2; ++i) copy(0, back, dh, d, 0, 0, kW, kH, kW, 0, kKey);

  ASSERT_EQ(zorv_text_out(3, 0, "H", 1), ZORV_GRAPH_DONE);  // over key pixels of the pattern
  Screen shown_now = capture("text.bmp");
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) front.at(x, y) = shown_now.at(x, y);
  ASSERT_NE(front.px, pattern.px);
  ASSERT_EQ(zorv_graph_flip(), 0);
  std::swap(back, front);
  for (int i = 0; i < 2; ++i) copy(0, back, dh, d, 0, 0, kW, kH, 2 * kW, 0, kKey);

  copy(ph, pattern, 0, back, 0, 0, kW, kH, 0, 0, kOtherKey);
  for (int i = 0; i < 2; ++i) copy(0, back, dh, d, 0, 0, kW, kH, 3 * kW, 0, kKey);
  ASSERT_EQ(zorv_graph_set_mode(kWidth, kHeight, depth()), ZORV_GRAPH_DONE);
  // The new mode keeps the off-screen surfaces and clears its own pages.
  back = Model(kW, kH);
  copy(0, back, dh, d, 0, 0, kW, kH, 4 * kW, 0, kKey);
  expect_holds(dh, d, "copies of handle 0");
}

// Rows lying end to end, in the sprite's pixels and in a destination of the
// same width, go as one move where one row ends opaque and the next starts
// so: such moves must stop at the rectangle's last row, start at its first,
// and never span a destination whose rows do not meet.
TEST_P(KeyedCopy, OpaqueRowsEndToEndLandWhereTheyBelong) {
  Model s(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) s.at(x, y) = (y == 5 && x > 8 && x < 30) || y == 9 ? kKey : colour(x, 3 * y, x + y);
  const int sh = make(s);
  Model same = background(kW, 2 * kH), wide = background(kW + 9, kH);
  const int same_h = make(same), wide_h = make(wide);
  for (int i = 0; i < 2; ++i) {
    copy(sh, s, same_h, same, 0, 0, kW, kH, 0, 0, kKey);
    copy(sh, s, same_h, same, 0, 2, kW, 6, 0, kH + 3, kKey);  // rows 2 to 7 only
    copy(sh, s, wide_h, wide, 0, 0, kW, kH, 4, 0, kKey);
  }
  expect_holds(same_h, same, "onto a surface of the sprite's width");
  expect_holds(wide_h, wide, "onto a wider surface");
}

// A slot freed by kill and taken by a new image holds only the new picture.
TEST_P(KeyedCopy, AnImageLoadedIntoAReusedSlotIsCopiedAsLoaded) {
  const Model pictures[2] = {sprite(4), sprite(7)};
  int handle = 0;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const Model& s = pictures[round];
    bmp::Picture p;
    p.width = kW;
    p.height = kH;
    std::vector<std::vector<uint32_t>> rows(kH);
    for (int y = 0; y < kH; ++y) rows[y].assign(s.px.begin() + y * kW, s.px.begin() + (y + 1) * kW);
    p.pixels = bmp::rows24(rows);
    const std::string path = bmp::temp_path("keyed-" + std::to_string(round) + ".bmp");
    ASSERT_TRUE(bmp::write_file(path, bmp::encode(p)));
    if (round == 1) {
      zorv_graph_kill();
      ASSERT_EQ(zorv_graph_init(make_window()), ZORV_GRAPH_DONE);
      ASSERT_EQ(zorv_graph_set_mode(kWidth, kHeight, depth()), ZORV_GRAPH_DONE);
    }
    const int h = zorv_graph_load_image(path.c_str(), nullptr, nullptr);
    ASSERT_GT(h, 0);
    if (round == 1) {
      EXPECT_EQ(h, handle);
    }
    handle = h;
    Model d = background(kW, kH);
    const int dh = make(d);
    for (int i = 0; i < 3; ++i) copy(h, s, dh, d, 0, 0, kW, kH, 0, 0, kKey);
    expect_holds(dh, d, "loaded picture");
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, KeyedCopy, ::testing::Values(16, 24, 32),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); });

// A keyed copy after a new display mode. The off-screen surfaces stay with
// the bytes they were drawn with, which the new depth reads as other pixels:
// at 16 and 24 bits the copy reads them as such, pixel by pixel, and at 8 bits
// a keyed copy copies nothing. A table of runs made at the first depth must
// play no part.
struct ModeChange {
  int from, to;
};

class KeyedCopyAfterANewMode : public ::testing::TestWithParam<ModeChange> {
 protected:
  static constexpr int kSide = 16;
  static constexpr uint32_t kModeKey = 0xF81F;  // a pixel value at 16 bits, a colour at 24 and 32

  void TearDown() override { zorv_graph_kill(); }
  // False (the case skipped) when the platform refuses the depth; a mode is
  // set either way, for kill ends only a library with a mode.
  bool mode(int depth) {
    const int r = zorv_graph_set_mode(kWidth, kHeight, depth);
    EXPECT_TRUE(r == 1 || r == -6) << r;
    if (r != 1) zorv_graph_set_mode(kWidth, kHeight, 32);
    return r == 1;
  }
  // A kSide x 1 surface holding the raw values, stored by setpixel.
  static int row_of(const std::vector<uint32_t>& values) {
    const int h = zorv_graph_create_virtual(kSide, 1);
    EXPECT_GT(h, 0);
    for (int x = 0; x < kSide; ++x) EXPECT_EQ(zorv_graph_setpixel(h, x, 0, static_cast<int>(values[x])), 1);
    return h;
  }
  // The screen's rows 0 and 2, kSide pixels each, after a flip.
  static void expect_rows_alike(const std::string& what) {
    ASSERT_EQ(zorv_graph_flip(), 0);
    const Screen s = capture("modes.bmp");
    ASSERT_EQ(s.width, kWidth);
    for (int x = 0; x < kSide; ++x) EXPECT_EQ(s.at(x, 0), s.at(x, 2)) << what << " at " << x;
  }
};

TEST_P(KeyedCopyAfterANewMode, CopiesTheKeptBytesAsTheNewDepthReadsThem) {
  const ModeChange m = GetParam();
  ASSERT_EQ(zorv_graph_init(make_window()), 1);
  if (!mode(m.from)) GTEST_SKIP() << "depth " << m.from << " refused here";
  // Three opaque runs among key pixels; each byte of the opaque ones differs.
  const uint32_t key_pixel = m.from == 32 ? 0x7F000000 | kModeKey : kModeKey;
  std::vector<uint32_t> sprite(kSide, key_pixel);
  for (int x : {2, 3, 4, 7, 8, 9, 10, 13, 14})
    sprite[x] = (0x10203040u + 0x01030507u * static_cast<uint32_t>(x)) & (m.from == 16 ? 0xFFFFu : 0xFFFFFFFFu);
  const int from_bytes = m.from / 8;
  std::vector<uint8_t> bytes;  // the sprite's row as stored
  for (uint32_t v : sprite)
    for (int i = 0; i < from_bytes; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  std::vector<uint32_t> ground(kSide);
  for (int x = 0; x < kSide; ++x) ground[x] = 0x00A0B0C0u + static_cast<uint32_t>(x);
  const int sh = row_of(sprite), dh = row_of(ground), ground_copy = row_of(ground);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(zorv_graph_blit(sh, 0, 0, kSide, 1, 0, 3, static_cast<int>(kModeKey)), 1);

  if (!mode(m.to)) GTEST_SKIP() << "depth " << m.to << " refused here";
  if (m.to == 8) {
    // Nothing is copied, into a kept surface or onto the back buffer's last pixels.
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(zorv_graph_virblit(sh, dh, 0, 0, kSide, 1, 0, 0, static_cast<int>(kModeKey)), 1);
      ASSERT_EQ(zorv_graph_blit(sh, 0, 0, kSide, 1, kWidth - kSide, kHeight - 1, static_cast<int>(kModeKey)), 1);
    }
    ASSERT_TRUE(mode(m.from));
    ASSERT_EQ(zorv_graph_blit(dh, 0, 0, kSide, 1, 0, 0, -1), 1);
    ASSERT_EQ(zorv_graph_blit(ground_copy, 0, 0, kSide, 1, 0, 2, -1), 1);
    expect_rows_alike("the kept surface after keyed copies at 8 bits");
    return;
  }
  // The rule: the row's bytes as pixels of the new depth, those unlike the key copied.
  const int to_bytes = m.to / 8;
  const uint32_t key = m.to == 16 ? kModeKey & 0xFFFF : kModeKey;
  std::vector<uint32_t> want(kSide, 0);
  for (int x = 0; x < kSide; ++x) {
    uint32_t v = 0;
    for (int i = 0; i < to_bytes; ++i) v |= static_cast<uint32_t>(bytes[x * to_bytes + i]) << (8 * i);
    if (v != key) want[x] = v;
  }
  for (int i = 0; i < 2; ++i) ASSERT_EQ(zorv_graph_blit(sh, 0, 0, kSide, 1, 0, 0, static_cast<int>(kModeKey)), 1);
  ASSERT_EQ(zorv_graph_blit(row_of(want), 0, 0, kSide, 1, 0, 2, -1), 1);
  expect_rows_alike("keyed copies at the new depth");
}

INSTANTIATE_TEST_SUITE_P(Modes, KeyedCopyAfterANewMode,
                         ::testing::Values(ModeChange{32, 16}, ModeChange{32, 24}, ModeChange{32, 8},
                                           ModeChange{16, 8}),
                         [](const ::testing::TestParamInfo<ModeChange>& info) {
                           return std::to_string(info.param.from) + "to" + std::to_string(info.param.to);
                         });
}  // namespace
