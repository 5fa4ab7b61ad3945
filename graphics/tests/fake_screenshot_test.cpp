// Screenshots and text against the scripted DirectDraw and GDI.
#include <fstream>

#include "bmp_file.h"
#include "fake_fixture.h"

using winplat::DDERR_SURFACELOST;
using winplat::DDERR_WASSTILLDRAWING;

namespace {

// One case per row: the bit count the fake reports, the depth asked of the mode, the raw pixel
// stored and the three bytes expected in the file. The first two differ for 5-5-5 pixels, which
// live in a 16-bit mode but report 15 bits.
struct Widening {
  uint32_t reported_bits;
  int depth;
  uint32_t pixel;
  std::vector<uint8_t> written;  // blue, green, red
};

TEST_F(FakeGraph, ScreenshotWidensEachPixelToBlueGreenRed) {
  // Channels are shifted up with their low bits left zero, so full white at 5-6-5 gives F8 FC F8,
  // not FF. 0x0821 holds 1 in each channel and becomes 08 04 08. 0x0400 is the lowest red bit at
  // 5-5-5, hence 08 in the third byte. At 32 bits the top byte, 0x44, is dropped.
  const Widening cases[] = {
      {16, 16, 0xFFFF, {0xF8, 0xFC, 0xF8}},     {16, 16, 0x0821, {0x08, 0x04, 0x08}},
      {16, 16, 0x07E0, {0x00, 0xFC, 0x00}},     {15, 16, 0x7FFF, {0xF8, 0xF8, 0xF8}},
      {15, 16, 0x0400, {0x00, 0x00, 0x08}},     {15, 16, 0x03E0, {0x00, 0xF8, 0x00}},
      {32, 32, 0x44332211, {0x11, 0x22, 0x33}}, {24, 24, 0x332211, {0x11, 0x22, 0x33}},
  };
  for (const Widening& c : cases) {
    SCOPED_TRACE(testing::Message() << c.reported_bits << " " << std::hex << c.pixel);
    // Both the fake and the library's global state start over, so nothing from one case reaches
    // the next.
    fake::reset();
    zorv::graph = zorv::GraphState{};
    fake::set_reported_bit_count(c.reported_bits);
    display(5, 2, c.depth);
    fill("primary", 0);
    put("primary", 1, 0, c.pixel);  // top row: the file's last row
    std::string path = bmp::temp_path("shot.bmp");
    ASSERT_EQ(zorv_graph_screenshot(path.c_str()), ZORV_GRAPH_DONE);
    std::vector<uint8_t> f = bmp::read_file(path);
    // 14 bytes of file header and 40 of info header, then two rows of 5 * 3 = 15 bytes, each
    // padded to 16.
    ASSERT_EQ(f.size(), 54u + 16 * 2);
    std::vector<uint8_t> want(32, 0);
    // Rows are stored bottom-up, so the top row starts at byte 16, and x = 1 adds 3. All other
    // bytes, padding included, must stay zero.
    std::copy(c.written.begin(), c.written.end(), want.begin() + 16 + 3);
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + 54, f.end()), want);
  }
}

TEST_F(FakeGraph, ScreenshotWritesTheHeadersAndLocksThePrimaryReadOnly) {
  display(5, 3, 32);
  std::string path = bmp::temp_path("header.bmp");
  // Three busy answers make the fourth Lock the one that succeeds. The trace must show four Locks
  // but a single Unlock, since only a granted lock is released.
  fake::queue_result("Lock", DDERR_WASSTILLDRAWING);
  fake::queue_result("Lock", DDERR_WASSTILLDRAWING);
  fake::queue_result("Lock", DDERR_WASSTILLDRAWING);
  ASSERT_EQ(zorv_graph_screenshot(path.c_str()), ZORV_GRAPH_DONE);
  EXPECT_EQ(fake::trace(),
            expect_trace({"primary.Lock", "primary.Lock", "primary.Lock", "primary.Lock", "primary.Unlock"}));
  for (const auto& c : fake::calls_of("Lock")) {
    EXPECT_FALSE(c.has_rect);
    // 0x10 is DDLOCK_READONLY; every retry must carry the same flags.
    EXPECT_EQ(c.flags, 0x10u);
    EXPECT_EQ(c.record_size, sizeof(winplat::DDSURFACEDESC));
  }
  std::vector<uint8_t> f = bmp::read_file(path);
  ASSERT_EQ(f.size(), 54u + 16 * 3);
  // Pairs of byte offset and 32-bit value. The positive height of 3 at offset 22 marks the rows as
  // bottom-up.
  const std::pair<size_t, uint32_t> fields[] = {{2, 54 + 48}, {6, 0},  {10, 54}, {14, 40}, {18, 5}, {22, 3},
                                                {30, 0},      {34, 0}, {38, 0},  {42, 0},  {46, 0}, {50, 0}};
  EXPECT_EQ(f[0], 'B');
  EXPECT_EQ(f[1], 'M');
  // Planes and bits per pixel are 16-bit fields, low byte first, so they are put together by hand.
  EXPECT_EQ(f[26] | f[27] << 8, 1);
  EXPECT_EQ(f[28] | f[29] << 8, 24);
  for (const auto& [at, value] : fields) EXPECT_EQ(bmp::u32(f, at), value) << "offset " << at;
  EXPECT_EQ(zorv_graph_get_last_error(), 0);  // still-drawing answers are not failures
}

// Widths 3, 4 and 5 have rows of 12, 12 and 16 bytes: 3, 0 and 1 zero bytes
// after the pixels, which are all 0x5A here.
TEST_F(FakeGraph, ScreenshotRowsEndWithZerosUpToTheirStride) {
  for (int width : {3, 4, 5}) {
    SCOPED_TRACE(width);
    fake::reset();
    zorv::graph = zorv::GraphState{};
    display(width, 2, 32);
    fill("primary", 0x5A);
    std::string path = bmp::temp_path("stride.bmp");
    ASSERT_EQ(zorv_graph_screenshot(path.c_str()), ZORV_GRAPH_DONE);
    std::vector<uint8_t> f = bmp::read_file(path);
    // Adding 3 before the integer division rounds up to a multiple of 4: for width 5, 18 / 4 * 4 =
    // 16.
    const size_t stride = (3 * width + 3) / 4 * 4;
    ASSERT_EQ(f.size(), 54 + 2 * stride);
    EXPECT_EQ(bmp::u32(f, 2), f.size());
    for (size_t i = 54; i < f.size(); ++i) EXPECT_EQ(f[i], (i - 54) % stride < 3u * width ? 0x5A : 0) << "byte " << i;
  }
}

TEST_F(FakeGraph, ScreenshotFailures) {
  std::string path = bmp::temp_path("fail.bmp");
  // Nothing on screen: -4 and no file, before init and without a mode.
  EXPECT_EQ(zorv_graph_screenshot(path.c_str()), ZORV_GRAPH_NOT_INITIALISED);
  ASSERT_EQ(zorv_graph_init(test_window()), ZORV_GRAPH_DONE);
  EXPECT_EQ(zorv_graph_screenshot(path.c_str()), ZORV_GRAPH_NOT_INITIALISED);
  EXPECT_FALSE(std::ifstream(path).good());
  ASSERT_EQ(zorv_graph_set_mode(640, 480, 32), ZORV_GRAPH_DONE);
  // Drops the calls made by init and set_mode, so the check below sees only those of the
  // screenshot.
  fake::clear_calls();

  // The file is opened before the surface is touched: a bad path causes no DirectDraw call and
  // leaves the last error at 0.
  EXPECT_EQ(zorv_graph_screenshot(bmp::temp_path("no/such/dir.bmp").c_str()), ZORV_GRAPH_NOT_WRITABLE);
  EXPECT_TRUE(fake::calls().empty());
  EXPECT_EQ(zorv_graph_get_last_error(), 0);

  fake::queue_result("Lock", DDERR_SURFACELOST);
  EXPECT_EQ(zorv_graph_screenshot(path.c_str()), ZORV_GRAPH_SURFACE_FAILED);
  EXPECT_EQ(zorv_graph_get_last_error(), -450);
  std::vector<uint8_t> f = bmp::read_file(path);
  // The headers are already written when Lock fails, so they remain without pixels.
  ASSERT_EQ(f.size(), 54u);
  EXPECT_EQ(bmp::u32(f, 2), 54u + 1920 * 480);  // the size announced is the full one

  // A disk that takes nothing: the write failure is reported, not success.
  EXPECT_EQ(zorv_graph_screenshot("/dev/full"), ZORV_GRAPH_NOT_WRITABLE);
}

TEST_F(FakeGraph, TextOutSetsColoursAndAlignmentThenDrawsOnThePrimary) {
  display(64, 64, 32);
  // The count decides how much is drawn, not the terminator: 5 of the 12 characters.
  EXPECT_EQ(zorv_text_out(3, 4, "Hello, world", 5), ZORV_GRAPH_DONE);
  EXPECT_EQ(fake::trace(), expect_trace({"primary.GetDC", "SetBkColor", "SetTextColor", "SetTextAlign", "TextOutA",
                                         "primary.ReleaseDC"}));
  const auto& c = fake::calls();
  // Calls 1 to 4 are the GDI ones; each must use the context GetDC returned.
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(c[i].pointer, fake::fake_dc());
  EXPECT_EQ(c[1].colour, 0x000000u);
  EXPECT_EQ(c[2].colour, 0xFFFFFFu);
  // Alignment 0 is left and top, so x and y name the text's top-left corner.
  EXPECT_EQ(c[3].align, 0u);
  EXPECT_EQ(c[4].x, 3);
  EXPECT_EQ(c[4].y, 4);
  EXPECT_EQ(c[4].text, "Hello");
  EXPECT_EQ(c[5].pointer, fake::fake_dc());

  fake::clear_calls();
  // A count of 0 still reaches TextOutA, with an empty string.
  EXPECT_EQ(zorv_text_out(0, 0, "x", 0), ZORV_GRAPH_DONE);
  EXPECT_EQ(fake::calls_of("TextOutA").at(0).text, "");

  // No device context: nothing drawn, nothing released.
  fake::clear_calls();
  fake::queue_result("GetDC", DDERR_SURFACELOST);
  // A refused device context is not reported: the result is still done and the last error stays 0.
  EXPECT_EQ(zorv_text_out(0, 0, "x", 1), ZORV_GRAPH_DONE);
  EXPECT_EQ(fake::trace(), expect_trace({"primary.GetDC"}));
  EXPECT_EQ(zorv_graph_get_last_error(), 0);
}

// Covers the three states without a primary surface: before init, after init without a mode, and
// after kill.
TEST_F(FakeGraph, TextOutWithoutAPrimarySurfaceDrawsNothing) {
  EXPECT_EQ(zorv_text_out(0, 0, "x", 1), ZORV_GRAPH_DONE);
  ASSERT_EQ(zorv_graph_init(test_window()), ZORV_GRAPH_DONE);
  EXPECT_EQ(zorv_text_out(0, 0, "x", 1), ZORV_GRAPH_DONE);
  ASSERT_EQ(zorv_graph_set_mode(64, 64, 32), ZORV_GRAPH_DONE);
  ASSERT_EQ(zorv_graph_kill(), 0);
  fake::clear_calls();
  EXPECT_EQ(zorv_text_out(0, 0, "x", 1), ZORV_GRAPH_DONE);
  EXPECT_TRUE(fake::calls().empty());
}

}  // namespace
