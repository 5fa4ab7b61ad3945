// Colour mapping, blits and pixel writes against the scripted DirectDraw.
#include "byte_moves.h"
#include "fake_fixture.h"
using winplat::DD_OK;
using winplat::DDERR_WASSTILLDRAWING;

namespace {

// Colours with the value expected for each pixel layout. The channels are int so that inputs
// outside 0..255 can be tried. The last field is the result before any mode is set.
struct MapCase {
  int r, g, b;
  uint32_t bits15, bits16, bits32, zero;
};

TEST_F(FakeGraph, MapRGBNarrowsShiftsAndNeverMasks) {
  const MapCase cases[] = {
      {255, 255, 255, 0x7FFF, 0xFFFF, 0xFFFFFF, 0},
      {255, 0, 0, 0x7C00, 0xF800, 0xFF0000, 0},
      {0, 255, 0, 0x3E0, 0x7E0, 0xFF00, 0},
      {0, 0, 255, 0x1F, 0x1F, 0xFF, 0},
      {128, 128, 128, 0x4210, 0x8410, 0x808080, 0},
      {8, 4, 8, 0x401, 0x821, 0x80408, 0},
      {7, 3, 7, 0, 0, 0x70307, 0},
      {256, 0, 0, 0x8000, 0x10000, 0x1000000, 1},
      {-1, 0, 0, 0xFFFFFC00, 0xFFFFF800, 0xFFFF0000, 0xFFFFFF},
  };
  // With no layout yet, the expected values fit an unsigned right shift by 8 and no left shift:
  // 255 gives 0, 256 gives 1, and -1 gives 0xFFFFFF rather than 0xFFFFFFFF, which a signed shift
  // would leave.
  for (const MapCase& c : cases)
    EXPECT_EQ(static_cast<uint32_t>(zorv_graph_mapRGB(c.r, c.g, c.b)), c.zero) << c.r << "," << c.g << "," << c.b;
  ASSERT_EQ(zorv_graph_init(test_window()), ZORV_GRAPH_DONE);
  // The layout follows the bit count the fake reports, not the one asked for: 15 is reported for a
  // mode requested as 16. Red 8 then lands at 8 >> 3 << 10 = 0x400, against 0x800 under 5-6-5.
  for (uint32_t bits : {15u, 16u, 24u, 32u}) {
    fake::set_reported_bit_count(bits);
    ASSERT_EQ(zorv_graph_set_mode(64, 64, bits == 15 ? 16 : static_cast<int>(bits)), ZORV_GRAPH_DONE);
    for (const MapCase& c : cases) {
      // 24 and 32 bits share one column, since both put eight bits per channel at 16, 8 and 0. Red
      // 256 therefore carries into bit 24 and is expected there, unmasked.
      uint32_t want = bits == 15 ? c.bits15 : bits == 16 ? c.bits16 : c.bits32;
      EXPECT_EQ(static_cast<uint32_t>(zorv_graph_mapRGB(c.r, c.g, c.b)), want)
          << bits << " bits: " << c.r << "," << c.g << "," << c.b;
    }
  }
}

// One row of 11 source pixels copied with a key onto a destination whose
// bytes are all 0xAB; 11 pixels cover the wide steps and the remainder.
struct KeyCase {
  // Used in failure text only. The generated test names use the case index, because these names
  // hold spaces, which gtest does not accept in a test name.
  const char* name;
  int depth;
  // Kept apart from depth, which sets the bytes per pixel: this one picks the colour layout, so a
  // case can pair 24-bit pixels with 5-6-5 shifts.
  uint32_t reported_bits;
  int key;
  std::vector<uint32_t> source;
  // Runs parallel to source. Both need 11 entries, because the check indexes them with x - 3 for x
  // from 3 to 13.
  std::vector<bool> copied;
};

class KeyedCopy : public FakeGraph, public ::testing::WithParamInterface<KeyCase> {};

// Three rounds from the unchanged source: the copies after the first may go by
// a table of its runs, and must give the same pixels.
TEST_P(KeyedCopy, CopiesExactlyThePixelsThatDifferFromTheKey) {
  const KeyCase& k = GetParam();
  // Set before the display is made, so that the mode set there already sees this bit count.
  fake::set_reported_bit_count(k.reported_bits);
  display(64, 64, k.depth);
  ASSERT_EQ(zorv_graph_create_virtual(16, 4), 1);
  ASSERT_EQ(zorv_graph_create_virtual(16, 4), 2);
  // The offsets 2 and 1 are the source corner passed to the blit below, so source pixel 0 is the
  // first one copied.
  for (size_t x = 0; x < k.source.size(); ++x) put("surface1", static_cast<int>(x) + 2, 1, k.source[x]);
  const int bytes = k.depth / 8;
  // The fill as one pixel reads back: 0xABABABAB >> 8 = 0xABABAB at 24 bits, 0xABAB at 16 and 0xAB
  // at 8.
  const uint32_t untouched = 0xABABABABu >> (32 - 8 * bytes);
  for (int round = 0; round < 3; ++round) {
    // Refilled each round; otherwise pixels left by the round before would hide a copy that wrote
    // too little.
    fill("surface2", 0xAB);
    EXPECT_EQ(zorv_graph_virblit(1, 2, 2, 1, 11, 1, 3, 2, k.key), ZORV_GRAPH_DONE);
    for (int x = 0; x < 16; ++x) {
      for (int y = 0; y < 4; ++y) {
        uint32_t want = untouched;
        // The whole destination is checked, so a write outside row 2 or columns 3..13 fails too. A
        // copied pixel must arrive complete: at 32 bits the top byte plays no part in the key test
        // but is still copied.
        if (y == 2 && x >= 3 && x < 14 && k.copied[x - 3]) want = k.source[x - 3];
        EXPECT_EQ(get("surface2", x, y), want) << k.name << " round " << round << " at " << x << "," << y;
      }
    }
  }
}

// Within one surface the same key test holds: at 16 bits the key's low half.
TEST_F(FakeGraph, KeyedCopyWithinOneSurfaceComparesTheKeysLowHalfAt16Bits) {
  display(64, 64, 16);
  ASSERT_EQ(zorv_graph_create_virtual(8, 2), 1);
  const uint32_t row[4] = {0, 7, 0, 9};
  for (int x = 0; x < 4; ++x) put("surface1", x, 0, row[x]);
  for (int x = 0; x < 4; ++x) put("surface1", x, 1, 0x5555);
  // 0x10000 has a low half of 0, so the pixels of value 0 are skipped and leave 0x5555 in row 1,
  // while 7 and 9 are copied.
  EXPECT_EQ(zorv_graph_virblit(1, 1, 0, 0, 4, 1, 0, 1, 0x10000), ZORV_GRAPH_DONE);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(get("surface1", x, 1), row[x] == 0 ? 0x5555u : row[x]) << x;
}

const uint32_t kMagenta24 = 0xFF00FF;
// The flags follow from how the key is compared at each depth. At 32 bits a pixel's top byte is
// ignored, so key 0x1000000 does not even match the pixel 0x01000000. In the 5-6-5 case the key
// unpacks to channels 1, 2, 3 and so matches 0x010203 but not 0x030201.
INSTANTIATE_TEST_SUITE_P(
    Depths, KeyedCopy,
    ::testing::Values(KeyCase{"16 key 0",
                              16,
                              16,
                              0,
                              {0, 1, 0, 0xFFFF, 0, 0, 0, 0, 0x8000, 0, 5},
                              {false, true, false, true, false, false, false, false, true, false, true}},
                      KeyCase{"16 key 0x10000 acts as 0",
                              16,
                              16,
                              0x10000,
                              {0, 1, 0, 0xFFFF, 0, 0, 0, 0, 0x8000, 0, 0},
                              {false, true, false, true, false, false, false, false, true, false, false}},
                      KeyCase{"16 key 0xF81F",
                              16,
                              16,
                              0xF81F,
                              {0xF81F, 0xF81E, 0xF81F, 0, 0, 0, 0, 0, 0, 0xF81F, 0xF81F},
                              {false, true, false, true, true, true, true, true, true, false, false}},
                      KeyCase{"24 magenta",
                              24,
                              24,
                              static_cast<int>(kMagenta24),
                              {kMagenta24, 0xFF00FE, 0x00FF00, kMagenta24, 1, 0, kMagenta24, 2, 3, 4, kMagenta24},
                              {false, true, true, false, true, true, false, true, true, true, false}},
                      KeyCase{"24 runs of four",
                              24,
                              24,
                              static_cast<int>(kMagenta24),
                              {kMagenta24, kMagenta24, kMagenta24, kMagenta24, 1, 2, 3, 4, kMagenta24, 5, kMagenta24},
                              {false, false, false, false, true, true, true, true, false, true, false}},
                      // A 24-bit display under a 5-6-5 layout builds the test value with its shifts.
                      KeyCase{"24 with 5-6-5 shifts",
                              24,
                              16,
                              (0x01 << 11) | (0x02 << 5) | 0x03,
                              {0x010203, 0x030201, 0x010203, 0, 0, 0, 0, 0, 0, 0, 0x010203},
                              {false, true, false, true, true, true, true, true, true, true, false}},
                      KeyCase{"32 key 0 ignores the top byte",
                              32,
                              32,
                              0,
                              {0xFF000000, 0x01000001, 0, 0x00FFFFFF, 0x80000000, 7, 8, 9, 0, 0x7F000000, 1},
                              {false, true, false, true, false, true, true, true, false, false, true}},
                      KeyCase{"32 key 0x1000000 never matches",
                              32,
                              32,
                              0x1000000,
                              {0xFF000000, 0x01000000, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                              {true, true, true, true, true, true, true, true, true, true, true}},
                      KeyCase{"32 key white",
                              32,
                              32,
                              0xFFFFFF,
                              {0x00FFFFFF, 0xFFFFFFFF, 0xFFFFFE, 0, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF,
                               0x12FFFFFF, 0x00FFFFFF, 0xFFFFFF},
                              {false, false, true, true, false, false, false, false, false, false, false}},
                      KeyCase{"8 keyed copies nothing",
                              8,
                              8,
                              0,
                              {1, 2, 3, 0, 5, 6, 7, 8, 9, 10, 11},
                              {false, false, false, false, false, false, false, false, false, false, false}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::to_string(info.index); });

// A sprite whose rows hold runs of every length from one pixel to a whole
// 70-pixel row (280 bytes at 32 bits): every step of the moves, short words,
// one to four vectors and the four-vector loop.
bool opaque_at(int x, int y) {
  switch (y) {
    case 0:
      return true;
    case 1:
      return false;
    case 2: {  // runs of 1, 2, 3, ... pixels, one key pixel between them
      // at is the start of a run and at + n the key pixel behind it. For x = 5 the loop goes from
      // (0,1) to (2,2) to (5,3), so 5, 6 and 7 are opaque and 8 is a key pixel. Key pixels thus
      // fall at 1, 4, 8, 13 and so on.
      int at = 0, n = 1;
      while (at + n < x) at += ++n;
      return x != at + n;
    }
    default:
      // Row 3 gives x / 6 % 3, so 0..5 are key pixels, 6..17 opaque and 18..23 key again. The runs
      // get shorter as y grows.
      return (x * (y + 1) / 24) % 3 != 0;  // few enough runs for a table
  }
}

// Keyed copies by the table (whole, onto two pitches in turn, and a part) and
// keyless ones give the pixels the rule gives, with the processor's moves
// and with the plain ones.
TEST_F(FakeGraph, CopiesGiveTheSamePixelsWithEitherKindOfMoves) {
  constexpr int kW = 70, kH = 9;
  constexpr uint32_t kKey = 0x1F;
  // Kept to be put back at the end. Where the processor has no wide moves this is already false,
  // and both passes use the plain ones.
  const bool processors = zorv::moves::use_wide;
  for (bool wide : {processors, false}) {
    for (int depth : {16, 24, 32}) {
      SCOPED_TRACE(std::string(wide ? "vector" : "plain") + " moves, " + std::to_string(depth) + " bits");
      // A fresh state and a fresh fake for each pass make the handles start at 1 again, which the
      // asserts and the surface names rely on.
      zorv::graph = zorv::GraphState{};
      fake::reset();
      zorv::moves::use_wide = wide;
      display(256, 64, depth);
      const uint32_t untouched = 0xABABABABu >> (32 - depth);
      ASSERT_EQ(zorv_graph_create_virtual(kW, kH), 1);
      // The two destinations are 80 and 77 pixels wide, so their pitches differ, and anything
      // remembered from a copy onto one must still be right for the other.
      ASSERT_EQ(zorv_graph_create_virtual(kW + 10, kH + 3), 2);
      ASSERT_EQ(zorv_graph_create_virtual(kW + 7, kH + 3), 3);
      // Bit 8 is set in every value, so none can equal the key 0x1F, and the mask keeps them
      // within 16 bits so that the same numbers serve all three depths.
      auto value = [](int x, int y) { return 0x100u | (static_cast<uint32_t>(x * 37 + y * 11) & 0x7FFFu); };
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) put("surface1", x, y, opaque_at(x, y) ? value(x, y) : kKey);
      struct Copy {
        int dst, sx, sy, w, h, dx, dy, key;
      };
      // The first four copy the whole sprite, switching destination and offset each time. The
      // fifth takes a part that starts and ends inside the sprite, and the last two carry no key.
      const Copy copies[] = {
          {2, 0, 0, kW, kH, 5, 2, static_cast<int>(kKey)},
          {3, 0, 0, kW, kH, 1, 3, static_cast<int>(kKey)},
          {2, 0, 0, kW, kH, 3, 1, static_cast<int>(kKey)},
          {3, 0, 0, kW, kH, 6, 0, static_cast<int>(kKey)},
          {2, 3, 1, 60, 7, 0, 0, static_cast<int>(kKey)},
          {2, 0, 0, kW, kH, 4, 2, -1},
          {3, 2, 1, 61, 8, 1, 1, -1},
      };
      for (const Copy& c : copies) {
        const std::string name = "surface" + std::to_string(c.dst);
        fill(name, 0xAB);
        ASSERT_EQ(zorv_graph_virblit(1, c.dst, c.sx, c.sy, c.w, c.h, c.dx, c.dy, c.key), ZORV_GRAPH_DONE);
        size_t wrong = 0;
        // Both bounds are those of handle 3, the narrower destination, so that get stays inside
        // either surface.
        for (int y = 0; y < kH + 3; ++y)
          for (int x = 0; x < kW + 7; ++x) {
            // Maps a destination pixel back to its source. The result means something only where
            // inside holds, and the tests below do not call opaque_at otherwise.
            const int sx = x - c.dx + c.sx, sy = y - c.dy + c.sy;
            const bool inside = x >= c.dx && x < c.dx + c.w && y >= c.dy && y < c.dy + c.h;
            const bool copied = inside && (c.key < 0 || opaque_at(sx, sy));
            // A copy without a key moves the key pixels as well, so they are expected as kKey, not
            // as the fill.
            const uint32_t want = copied ? (opaque_at(sx, sy) ? value(sx, sy) : kKey) : untouched;
            // Only the first three wrong pixels of a copy are reported; one broken step could
            // otherwise print hundreds of lines.
            if (get(name, x, y) != want && wrong++ < 3)
              ADD_FAILURE() << "copy onto " << name << " at " << c.dx << "," << c.dy << ": pixel " << x << "," << y;
          }
      }
    }
  }
  // The flag is global and would carry over into the tests that run after this one.
  zorv::moves::use_wide = processors;
}

// A lost back buffer comes back from Restore with other pixels: keyed copies
// from handle 0 after the flip see those, not what it held before.
TEST_F(FakeGraph, KeyedCopiesFromARestoredBackBufferSeeItsNewPixels) {
  display(32, 2, 32);
  ASSERT_EQ(zorv_graph_create_virtual(32, 2), 1);
  // Only columns 10..19 differ from the key 0xFF00FF. A record of runs made from this row would
  // list just those ten pixels.
  for (int x = 0; x < 32; ++x) put("back", x, 0, x >= 10 && x < 20 ? 0x000000AAu + x : 0x00FF00FFu);
  // Repeated so that any table of the source's runs is in use before the surface is lost.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(zorv_graph_virblit(0, 1, 0, 0, 32, 1, 0, 0, 0xFF00FF), ZORV_GRAPH_DONE);
  fake::queue_result("Flip", winplat::DDERR_SURFACELOST);
  zorv_graph_flip();
  // None of the new pixels equals the key, so all 32 must arrive. A copy still going by the old
  // runs would move ten and leave 0xAB in the rest.
  for (int x = 0; x < 32; ++x) put("back", x, 0, 0x00123456u + x);
  fill("surface1", 0xAB);
  ASSERT_EQ(zorv_graph_virblit(0, 1, 0, 0, 32, 1, 0, 0, 0xFF00FF), ZORV_GRAPH_DONE);
  for (int x = 0; x < 32; ++x) EXPECT_EQ(get("surface1", x, 0), 0x00123456u + x) << x;
}

TEST_F(FakeGraph, KeylessCopyMovesWholeRowsAtEveryDepth) {
  for (int depth : {8, 16, 24, 32}) {
    SCOPED_TRACE(depth);
    fake::reset();
    zorv::graph = zorv::GraphState{};
    display(64, 64, depth);
    ASSERT_EQ(zorv_graph_create_virtual(9, 5), 1);
    ASSERT_EQ(zorv_graph_create_virtual(9, 5), 2);
    fake::Pixels s = fake::surface_pixels("surface1");
    // Neighbouring bytes differ, and the pattern repeats only after 256 bytes, so a row or pixel
    // taken from the wrong place shows up. It also fills any padding at the row ends.
    for (long i = 0; i < s.pitch * s.height; ++i) s.data[i] = static_cast<unsigned char>(i * 7 + 1);
    fill("surface2", 0xAB);
    fake::clear_calls();
    EXPECT_EQ(zorv_graph_virblit(1, 2, 1, 1, 5, 3, 2, 0, -1), ZORV_GRAPH_DONE);
    // The destination is locked first and released last. The indexes into the calls below depend
    // on this order.
    EXPECT_EQ(fake::trace(), expect_trace({"surface2.Lock", "surface1.Lock", "surface1.Unlock", "surface2.Unlock"}));
    const auto& c = fake::calls();
    EXPECT_EQ(c[0].flags, 0x21u);
    EXPECT_EQ(c[1].flags, 0x10u);
    EXPECT_TRUE(c[0].null_args && c[1].null_args);
    EXPECT_EQ(c[0].record_size, sizeof(winplat::DDSURFACEDESC));
    // Right and bottom are exclusive: the left edge 2 plus the width 5 gives 7.
    EXPECT_EQ(c[0].rect.left, 2);
    EXPECT_EQ(c[0].rect.top, 0);
    EXPECT_EQ(c[0].rect.right, 7);
    EXPECT_EQ(c[0].rect.bottom, 3);
    EXPECT_EQ(c[1].rect.left, 1);
    EXPECT_EQ(c[1].rect.top, 1);
    EXPECT_EQ(c[1].rect.right, 6);
    EXPECT_EQ(c[1].rect.bottom, 4);
    EXPECT_EQ(c[2].pointer, nullptr);
    fake::Pixels d = fake::surface_pixels("surface2");
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 9; ++x) {
        bool inside = x >= 2 && x < 7 && y < 3;
        // Comparing bytes works at every depth. The source pixel is one left and one down, from
        // the corners 2,0 and 1,1. Pixel 8,4 lies outside the target rectangle and stands for the
        // fill.
        EXPECT_EQ(std::memcmp(d.at(x, y), inside ? s.at(x - 1, y + 1) : d.at(8, 4), d.bytes), 0) << x << "," << y;
      }
  }
}

TEST_F(FakeGraph, BlitTargetsTheBackBuffer) {
  display(16, 16, 16);
  ASSERT_EQ(zorv_graph_create_virtual(4, 4), 1);
  put("surface1", 0, 0, 0x1234);
  fake::clear_calls();
  EXPECT_EQ(zorv_graph_blit(1, 0, 0, 1, 1, 5, 6, -1), ZORV_GRAPH_DONE);
  // The destination's lock comes first, so the first call names the surface drawn on.
  EXPECT_EQ(fake::trace()[0], "back.Lock");
  EXPECT_EQ(get("back", 5, 6), 0x1234u);
}

TEST_F(FakeGraph, RefusedLocksReturnMinus3AndCopyNothing) {
  display(16, 16, 32);
  ASSERT_EQ(zorv_graph_create_virtual(4, 4), 1);
  ASSERT_EQ(zorv_graph_create_virtual(4, 4), 2);
  fill("surface1", 0x11);
  fill("surface2", 0xAB);
  // The source refuses after the destination was granted: the destination is let go.
  fake::clear_calls();
  // Queued results are used up in call order: the first answers the destination's lock, the second
  // the source's.
  fake::queue_result("Lock", DD_OK);
  fake::queue_result("Lock", DDERR_WASSTILLDRAWING);
  EXPECT_EQ(zorv_graph_virblit(1, 2, 0, 0, 4, 4, 0, 0, -1), ZORV_GRAPH_SURFACE_FAILED);
  EXPECT_EQ(fake::trace(), expect_trace({"surface2.Lock", "surface1.Lock", "surface2.Unlock"}));
  EXPECT_EQ(fake::calls()[2].result, DD_OK);
  // The last error is the negated DirectDraw code: 540 for WASSTILLDRAWING, 450 for SURFACELOST
  // and 87 for INVALIDPARAMS.
  EXPECT_EQ(zorv_graph_get_last_error(), -540);
  EXPECT_EQ(get("surface2", 0, 0), 0xABABABABu);

  fake::clear_calls();
  fake::queue_result("Lock", winplat::DDERR_SURFACELOST);
  EXPECT_EQ(zorv_graph_virblit(1, 2, 0, 0, 4, 4, 0, 0, 0), ZORV_GRAPH_SURFACE_FAILED);
  // With the destination refused, the source is not locked at all and there is nothing to unlock.
  EXPECT_EQ(fake::trace(), expect_trace({"surface2.Lock"}));
  EXPECT_EQ(zorv_graph_get_last_error(), -450);

  // Rectangles are not clipped: one reaching past the surface is the platform's to refuse.
  EXPECT_EQ(zorv_graph_virblit(1, 2, 1, 0, 4, 4, 0, 0, -1), ZORV_GRAPH_SURFACE_FAILED);
  EXPECT_EQ(zorv_graph_get_last_error(), -87);
  // A negative width does not count as empty. It reaches the lock as a rectangle from 2 to 0,
  // which is refused.
  EXPECT_EQ(zorv_graph_virblit(1, 2, 0, 0, -2, 4, 2, 0, -1), ZORV_GRAPH_SURFACE_FAILED);
  EXPECT_EQ(get("surface2", 0, 0), 0xABABABABu);
}

TEST_F(FakeGraph, BadHandlesAndEmptyRectanglesLockNothing) {
  display(16, 16, 32);
  ASSERT_EQ(zorv_graph_create_virtual(4, 4), 1);
  fake::clear_calls();
  // One below the range, one just past its end at 511, and one inside it but free, since only
  // handle 1 was made.
  for (int h : {-1, 512, 2}) {
    EXPECT_EQ(zorv_graph_virblit(h, 1, 0, 0, 1, 1, 0, 0, -1), ZORV_GRAPH_BAD_HANDLE) << h;
    EXPECT_EQ(zorv_graph_virblit(1, h, 0, 0, 1, 1, 0, 0, -1), ZORV_GRAPH_BAD_HANDLE) << h;
    EXPECT_EQ(zorv_graph_setpixel(h, 0, 0, 0), ZORV_GRAPH_BAD_HANDLE) << h;
  }
  // Nothing to copy, whatever the positions: success without a lock.
  EXPECT_EQ(zorv_graph_virblit(1, 0, 0, 0, 0, 4, 9999, 9999, -1), ZORV_GRAPH_DONE);
  EXPECT_EQ(zorv_graph_virblit(1, 0, -50, 0, 4, 0, 0, 0, 0), ZORV_GRAPH_DONE);
  EXPECT_TRUE(fake::calls().empty());
  // A bad handle is found before the platform is called, so no platform error is recorded.
  EXPECT_EQ(zorv_graph_get_last_error(), 0);
}

// Right or bottom edges past the int range wrap around to inverted
// rectangles: the lock must see them so, on one surface as on two.
struct Wrap {
  // The order differs from the blit's arguments, which take the size before the destination
  // corner.
  int src, dst, sx, sy, dx, dy, w, h;
};

TEST_F(FakeGraph, RectanglesPastTheIntRangeAreRefusedByTheLock) {
  display(16, 16, 32);
  ASSERT_EQ(zorv_graph_create_virtual(12, 10), 1);
  ASSERT_EQ(zorv_graph_create_virtual(12, 10), 2);
  fill("surface1", 0x11);
  fill("surface2", 0xAB);
  // far + 10 wraps to -2147483644, which puts the right or bottom edge before the left or top one.
  const int far = 0x7FFFFFFF - 5;
  const Wrap cases[] = {
      {1, 1, 0, 0, far, 0, 10, 4}, {1, 1, far, 0, 0, 0, 10, 4}, {1, 1, 0, 0, 0, far, 4, 10},
      {1, 1, 0, far, 0, 0, 4, 10}, {1, 2, 0, 0, far, 0, 10, 4}, {1, 2, far, 0, 0, 0, 10, 4},
  };
  // On one surface a single lock covers both rectangles. Taking the larger of the two finished
  // right edges would give 10 in the first case and look valid; adding the width to the larger
  // left edge wraps and is refused.
  for (const Wrap& c : cases)
    for (int key : {-1, 0}) {
      EXPECT_EQ(zorv_graph_virblit(c.src, c.dst, c.sx, c.sy, c.w, c.h, c.dx, c.dy, key), ZORV_GRAPH_SURFACE_FAILED)
          << c.src << "->" << c.dst << " " << c.sx << "," << c.sy << " to " << c.dx << "," << c.dy;
      EXPECT_EQ(zorv_graph_get_last_error(), -87);
    }
  for (const char* name : {"surface1", "surface2"}) {
    fake::Pixels p = fake::surface_pixels(name);
    // name[7] is the digit in the surface name, which tells the two fills apart. Every byte is
    // compared, row padding included.
    for (long i = 0; i < p.pitch * p.height; ++i) ASSERT_EQ(p.data[i], name[7] == '1' ? 0x11 : 0xAB) << name;
  }
  size_t granted = 0;
  // When only the source is refused, the destination's lock was already granted and has to be
  // released.
  for (const auto& c : fake::calls_of("Lock")) granted += c.result == DD_OK;
  EXPECT_EQ(fake::calls_of("Unlock").size(), granted);
}

// Off-screen surfaces outlive a mode change; one made at 16 bits has rows too
// short for 32-bit pixels and is refused, not overrun.
TEST_F(FakeGraph, SurfacesOfAShallowerEarlierModeAreNotOverrun) {
  display(64, 64, 16);
  // Ten pixels take 20 bytes at 16 bits, but would need 40 in the 32-bit mode set next.
  ASSERT_EQ(zorv_graph_create_virtual(10, 10), 1);
  ASSERT_EQ(zorv_graph_set_mode(64, 64, 32), ZORV_GRAPH_DONE);
  ASSERT_EQ(zorv_graph_create_virtual(10, 10), 2);
  fill("surface1", 0x11);
  fill("surface2", 0x22);
  fake::clear_calls();
  EXPECT_EQ(zorv_graph_setpixel(1, 9, 9, 0), ZORV_GRAPH_BAD_HANDLE);
  // The shallow surface is tried as source, as destination and as both, so each path has to check
  // it.
  EXPECT_EQ(zorv_graph_virblit(1, 2, 0, 0, 10, 10, 0, 0, -1), ZORV_GRAPH_BAD_HANDLE);
  EXPECT_EQ(zorv_graph_virblit(2, 1, 0, 0, 10, 10, 0, 0, 0), ZORV_GRAPH_BAD_HANDLE);
  EXPECT_EQ(zorv_graph_virblit(1, 1, 0, 0, 9, 10, 1, 0, -1), ZORV_GRAPH_BAD_HANDLE);
  // Allows a surface to be locked before its rows are found too short, as long as that lock is
  // released.
  EXPECT_EQ(fake::calls_of("Unlock").size(), fake::calls_of("Lock").size());
  EXPECT_EQ(zorv_graph_get_last_error(), 0);
  for (const char* name : {"surface1", "surface2"}) {
    fake::Pixels p = fake::surface_pixels(name);
    for (long i = 0; i < p.pitch * p.height; ++i) ASSERT_EQ(p.data[i], name[7] == '1' ? 0x11 : 0x22) << name;
  }
  // The surfaces of the mode in force are drawn as before.
  EXPECT_EQ(zorv_graph_virblit(2, 0, 0, 0, 10, 10, 0, 0, -1), ZORV_GRAPH_DONE);
  EXPECT_EQ(get("back2", 9, 9), 0x22222222u);
}

// Copies within one surface, against a copy made through a temporary.
struct Shift {
  // The destination corner comes before the size here, unlike in the blit's arguments.
  int sx, sy, dx, dy, w, h, key;
};

class SameSurface : public FakeGraph, public ::testing::WithParamInterface<Shift> {};

TEST_P(SameSurface, LocksOnceOverBothRectanglesAndCopiesAsThroughATemporary) {
  const Shift& s = GetParam();
  for (int depth : {16, 24, 32}) {
    SCOPED_TRACE(depth);
    fake::reset();
    zorv::graph = zorv::GraphState{};
    display(64, 64, depth);
    ASSERT_EQ(zorv_graph_create_virtual(12, 10), 1);
    fake::Pixels p = fake::surface_pixels("surface1");
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 12; ++x) put("surface1", x, y, (x * 3 + y * 5) % 4 == 0 ? 0 : 0x10101 * (y * 12 + x + 1));
    std::vector<uint32_t> before(12 * 10), want;
    // Read back rather than computed, so the expected values are already cut to the depth in
    // force.
    for (int i = 0; i < 120; ++i) before[i] = get("surface1", i % 12, i / 12);
    want = before;
    for (int y = 0; y < s.h; ++y)
      for (int x = 0; x < s.w; ++x) {
        // Reads from before, never from want, so an expected pixel cannot pick up one that the
        // overlapping copy has already replaced.
        uint32_t v = before[(s.sy + y) * 12 + s.sx + x];
        if (s.key < 0 || v != static_cast<uint32_t>(s.key)) want[(s.dy + y) * 12 + s.dx + x] = v;
      }
    fake::clear_calls();
    EXPECT_EQ(zorv_graph_virblit(1, 1, s.sx, s.sy, s.w, s.h, s.dx, s.dy, s.key), ZORV_GRAPH_DONE);
    EXPECT_EQ(fake::trace(), expect_trace({"surface1.Lock", "surface1.Unlock"}));
    const winplat::RECT& r = fake::calls()[0].rect;
    EXPECT_EQ(r.left, std::min(s.sx, s.dx));
    EXPECT_EQ(r.top, std::min(s.sy, s.dy));
    // For the shift from 1,1 to 3,2 of size 9x8 the lock must span 1,1 to 12,10: the smaller
    // corner, then the larger corner plus the size.
    EXPECT_EQ(r.right, std::max(s.sx, s.dx) + s.w);
    EXPECT_EQ(r.bottom, std::max(s.sy, s.dy) + s.h);
    // The lock also covers pixels that belong to neither rectangle or only to the source; those
    // must keep their values.
    for (int i = 0; i < 120; ++i) EXPECT_EQ(get("surface1", i % 12, i / 12), want[i]) << i % 12 << "," << i / 12;
    (void)p;
  }
}

// The shifts go right, left, down, up and along both diagonals, so no single copying order suits
// them all. In the last one the rectangles meet only at a corner, and one lock over both is still
// expected.
INSTANTIATE_TEST_SUITE_P(Overlaps, SameSurface,
                         ::testing::Values(Shift{0, 0, 1, 0, 11, 10, -1}, Shift{1, 0, 0, 0, 11, 10, -1},
                                           Shift{0, 0, 0, 1, 12, 9, -1}, Shift{0, 1, 0, 0, 12, 9, -1},
                                           Shift{1, 1, 3, 2, 9, 8, -1}, Shift{3, 2, 0, 0, 9, 8, -1},
                                           Shift{0, 0, 1, 0, 11, 10, 0}, Shift{2, 3, 0, 1, 10, 7, 0},
                                           Shift{0, 0, 2, 1, 10, 9, 0}, Shift{0, 0, 6, 5, 6, 5, 0}));

struct PixelCase {
  int depth;
  std::vector<uint8_t> written;  // the bytes at the pixel afterwards
};

TEST_F(FakeGraph, SetPixelWritesOnlyThePixelsBytes) {
  // The low bytes of 0x11223344 are stored lowest first, as many as the pixel has. At 8 bits the
  // expected byte is the fill itself: the call succeeds but leaves the pixel as it was.
  const PixelCase cases[] = {{8, {0xAB}}, {16, {0x44, 0x33}}, {24, {0x44, 0x33, 0x22}}, {32, {0x44, 0x33, 0x22, 0x11}}};
  for (const PixelCase& c : cases) {
    SCOPED_TRACE(c.depth);
    fake::reset();
    zorv::graph = zorv::GraphState{};
    display(64, 64, c.depth);
    ASSERT_EQ(zorv_graph_create_virtual(5, 3), 1);
    fill("surface1", 0xAB);
    fake::clear_calls();
    EXPECT_EQ(zorv_graph_setpixel(1, 2, 1, 0x11223344), ZORV_GRAPH_DONE);
    EXPECT_EQ(fake::trace(), expect_trace({"surface1.Lock", "surface1.Unlock"}));
    // A single pixel is written through a lock of the whole surface, so the position is checked by
    // the call itself and not by the lock.
    EXPECT_FALSE(fake::calls()[0].has_rect);
    EXPECT_EQ(fake::calls()[0].flags, 0x21u);
    fake::Pixels p = fake::surface_pixels("surface1");
    const unsigned char* at = p.at(2, 1);
    for (long i = 0; i < p.pitch * p.height; ++i) {
      // The distance in bytes from the pixel at 2,1. It is negative before the pixel, and any byte
      // past the pixel's own must still be the fill.
      long offset = i - (at - p.data);
      uint8_t want = offset >= 0 && offset < static_cast<long>(c.written.size()) ? c.written[offset] : 0xAB;
      ASSERT_EQ(p.data[i], want) << "byte " << i;
    }
  }
}

TEST_F(FakeGraph, SetPixelOffTheSurfaceWritesNothing) {
  display(64, 64, 32);
  ASSERT_EQ(zorv_graph_create_virtual(5, 3), 1);
  fill("surface1", 0xAB);
  // Each spot lies just outside one edge or the far corner of the 5x3 surface. The last one would
  // overflow an int if multiplied by four bytes per pixel.
  const int spots[][2] = {{-1, 0}, {0, -1}, {5, 0}, {0, 3}, {5, 3}, {0x7FFFFFFF, 0}};
  for (const auto& s : spots)
    EXPECT_EQ(zorv_graph_setpixel(1, s[0], s[1], 0), ZORV_GRAPH_BAD_HANDLE) << s[0] << "," << s[1];
  fake::Pixels p = fake::surface_pixels("surface1");
  for (long i = 0; i < p.pitch * p.height; ++i) ASSERT_EQ(p.data[i], 0xAB);
  EXPECT_EQ(fake::calls_of("Unlock").size(), 6u);  // every lock let go
  // The locks themselves were granted, so the platform reported no error, although each call
  // failed.
  EXPECT_EQ(zorv_graph_get_last_error(), 0);

  fake::queue_result("Lock", DDERR_WASSTILLDRAWING);
  EXPECT_EQ(zorv_graph_setpixel(1, 0, 0, 0), ZORV_GRAPH_SURFACE_FAILED);
  EXPECT_EQ(zorv_graph_get_last_error(), -540);
}

}  // namespace
