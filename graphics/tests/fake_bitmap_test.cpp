// Reading BMP files and loading them into surfaces, against the scripted DirectDraw.
#include <cstdlib>

#include "bmp_file.h"
#include "fake_fixture.h"
using winplat::DDERR_SURFACELOST;
using winplat::DDERR_WASSTILLDRAWING;

namespace {

// Builds BMP files byte by byte in a temporary directory, loads them through the library and
// checks the pixels, sizes, return codes and platform calls that result. A picture goes from
// bmp::Picture through encode and write_bmp to a path, then into a slot, and is read back with get
// by the fake's surface name, which here carries the slot's number. The library's state and the
// fake's are global, so tests that change depth inside a loop reset both before calling display
// again.
std::string write_bmp(const std::string& name, const bmp::Picture& s) {
  std::string path = bmp::temp_path(name);
  EXPECT_TRUE(bmp::write_file(path, bmp::encode(s)));
  return path;
}

// Rows are given as they appear on screen, top row first. The negative height and the order in
// which rows24 stores the rows both follow top_down, so header and data agree. The width comes
// from rows[0], so there must be at least one row.
bmp::Picture image24(const std::vector<std::vector<uint32_t>>& rows, bool top_down = false) {
  bmp::Picture s;
  s.width = static_cast<int32_t>(rows[0].size());
  s.height = static_cast<int32_t>(rows.size()) * (top_down ? -1 : 1);
  s.pixels = bmp::rows24(rows, top_down);
  return s;
}

// The depth asked of set_mode and the bit count the fake reports are separate, because a 16-bit
// mode may really be 5-5-5, reported as 15.
struct Conversion {
  int depth;
  uint32_t reported_bits;
  uint32_t file_pixel;  // 0x00RRGGBB
  uint32_t surface_pixel;
};

TEST_F(FakeGraph, LoadImageConvertsEachPixelToTheDisplayLayout) {
  // Channels are cut down, not rounded. In 5-6-5, 0x080408 gives red 8 >> 3 = 1, green 4 >> 2 = 1
  // and blue 1, so 0x0800 + 0x0020 + 0x0001 = 0x0821. In 5-5-5, 0x080808 gives 0x0400 + 0x0020 +
  // 0x0001 = 0x0421. The value 7 in 0x07FF07 is lost altogether from red and blue.
  const Conversion cases[] = {
      {16, 16, 0xFFFFFF, 0xFFFF},     {16, 16, 0x080408, 0x0821},   {16, 16, 0x0000FF, 0x001F},
      {16, 16, 0x07FF07, 0x07E0},     {16, 15, 0xFFFFFF, 0x7FFF},   {16, 15, 0x080808, 0x0421},
      {24, 24, 0x030201, 0x030201},   {24, 24, 0xFF0080, 0xFF0080}, {32, 32, 0x030201, 0x00030201},
      {32, 32, 0xFFFFFF, 0x00FFFFFF},
  };
  for (const Conversion& c : cases) {
    SCOPED_TRACE(testing::Message() << c.depth << "/" << c.reported_bits << " " << std::hex << c.file_pixel);
    // SetUp runs once for the whole test, not once a case. Without these resets the second display
    // would find the library already initialised, and the image would not land in slot 1.
    fake::reset();
    zorv::graph = zorv::GraphState{};
    // Must come before display, since set_mode is what asks for the pixel format.
    fake::set_reported_bit_count(c.reported_bits);
    display(64, 64, c.depth);
    // The colour lies on one diagonal only, so a picture loaded upside down would put it at (1,
    // 0), where 0 is expected.
    std::string path = write_bmp("conv.bmp", image24({{c.file_pixel, 0}, {0, c.file_pixel}}));
    int w = 0, h = 0;
    ASSERT_EQ(zorv_graph_load_image(path.c_str(), &w, &h), 1);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(get("surface1", 0, 0), c.surface_pixel);
    EXPECT_EQ(get("surface1", 1, 1), c.surface_pixel);
    EXPECT_EQ(get("surface1", 1, 0), 0u);
  }
}

TEST_F(FakeGraph, LoadImageMakesOneOffscreenSurfaceAndLocksItForWriting) {
  display(64, 64, 32);
  std::string path = write_bmp("calls.bmp", image24({{1, 2, 3}, {4, 5, 6}}));
  EXPECT_EQ(zorv_graph_load_image(path.c_str(), nullptr, nullptr), 1);
  // Unlike zorv_graph_create_virtual, no Blt clears the new surface: the rows that are copied in
  // cover all of it. The indices into calls() below follow this trace.
  EXPECT_EQ(fake::trace(), expect_trace({"dd.CreateSurface", "surface1.Lock", "surface1.Unlock"}));
  const auto& c = fake::calls();
  EXPECT_EQ(c[0].flags, 0x7u);
  EXPECT_EQ(c[0].caps, 0x840u);
  EXPECT_EQ(c[0].width, 3u);
  EXPECT_EQ(c[0].height, 2u);
  EXPECT_FALSE(c[1].has_rect);
  EXPECT_EQ(c[1].flags, 0x21u);
  EXPECT_EQ(c[2].pointer, nullptr);
}

// Widths 3, 4 and 5 have rows of 12, 12 and 16 bytes; filler bytes are 0x77
// here, so a wrong stride shows as wrong pixels.
TEST_F(FakeGraph, RowsAreReadWithTheirStrideBottomRowFirst) {
  for (int width : {3, 4, 5}) {
    SCOPED_TRACE(width);
    fake::reset();
    zorv::graph = zorv::GraphState{};
    display(64, 64, 32);
    std::vector<std::vector<uint32_t>> rows(3, std::vector<uint32_t>(width));
    // Each pixel tells its own row and column: row 1, column 2 holds 0x204060 + 2 = 0x204062.
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < width; ++x) rows[y][x] = static_cast<uint32_t>(0x102030 * (y + 1) + x);
    bmp::Picture s = image24(rows);
    const size_t stride = (3 * width + 3) / 4 * 4;
    ASSERT_EQ(s.pixels.size(), 3 * stride);
    // Marks the bytes past the pixels of each row. For width 3 these are bytes 9 to 11 of every
    // 12; width 4 has none.
    for (size_t i = 0; i < s.pixels.size(); ++i)
      if (i % stride >= static_cast<size_t>(3 * width)) s.pixels[i] = 0x77;
    std::string path = write_bmp("stride.bmp", s);
    ASSERT_EQ(zorv_graph_load_image(path.c_str(), nullptr, nullptr), 1);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < width; ++x) EXPECT_EQ(get("surface1", x, y), rows[y][x]) << x << "," << y;
  }
}

TEST_F(FakeGraph, LongerInfoHeadersAreReadFromThePixelDataOffset) {
  display(64, 64, 32);
  // Nothing is reset between the two sizes, so the second picture takes the next slot and its
  // surface name has to be built from the returned number.
  for (uint32_t info : {108u, 124u}) {
    bmp::Picture s = image24({{0x112233, 0x445566}});
    s.info_size = info;
    std::string path = write_bmp("v" + std::to_string(info) + ".bmp", s);
    int slot = zorv_graph_load_image(path.c_str(), nullptr, nullptr);
    ASSERT_GT(slot, 0) << info;
    EXPECT_EQ(get("surface" + std::to_string(slot), 0, 0), 0x112233u);
    EXPECT_EQ(get("surface" + std::to_string(slot), 1, 0), 0x445566u);
    // The raw reader still hands out everything after the first 54 bytes.
    int w = 0, h = 0;
    unsigned char* raw = zorv_graph_load_bitmap(path.c_str(), &w, &h);
    ASSERT_NE(raw, nullptr);
    // The pixels start at 14 + info in the file and the raw buffer starts at 54, so for 108 they
    // are at index 68 and for 124 at index 84. The first byte is 0x33 because blue is stored
    // first.
    EXPECT_EQ(raw[14 + info - 54], 0x33);
    std::free(raw);
  }
  // An offset below 54 or past the end is not believed: the rows start at 54.
  for (int32_t offset : {0, 53, 1000}) {
    bmp::Picture s = image24({{0xABCDEF}});
    s.pixel_offset = offset;
    std::vector<uint8_t> bytes = bmp::encode(s);
    // Everything after the headers is rebuilt by hand, three bytes of pixel and one of filler, so
    // the row really starts at 54 and the file is 58 bytes long, whatever offset the header names.
    bytes.resize(54);
    bmp::put(bytes, 0xABCDEF, 3);
    bytes.push_back(0);
    std::string path = bmp::temp_path("offset.bmp");
    ASSERT_TRUE(bmp::write_file(path, bytes));
    int slot = zorv_graph_load_image(path.c_str(), nullptr, nullptr);
    ASSERT_GT(slot, 0) << offset;
    EXPECT_EQ(get("surface" + std::to_string(slot), 0, 0), 0xABCDEFu) << offset;
  }
}

TEST_F(FakeGraph, TopDownAndPalettisedBitmapsLoadTheRightWayUp) {
  display(64, 64, 32);
  std::string path = write_bmp("topdown.bmp", image24({{0x010101, 0x020202}, {0x030303, 0x040404}}, true));
  int w = 0, h = 0;
  ASSERT_EQ(zorv_graph_load_image(path.c_str(), &w, &h), 1);
  // The file's height is -2. With a display, both the surface and the caller get it without the
  // sign.
  EXPECT_EQ(fake::calls_of("CreateSurface")[0].height, 2u);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(get("surface1", 0, 0), 0x010101u);
  EXPECT_EQ(get("surface1", 1, 1), 0x040404u);

  // 8 bits: rows of 5 indices padded to 8; two palette entries, or 256 when the count is 0.
  for (uint32_t used : {2u, 0u}) {
    bmp::Picture s;
    s.bits = 8;
    s.width = 5;
    s.height = 2;
    s.colours_used = used;
    s.palette.assign(used ? used : 256, 0);
    s.palette[0] = 0x102030;
    s.palette[1] = 0xFFEEDD;
    // The 9s are filler. With a palette of two entries they would be out of range as indices, so
    // the load also shows that filler is not checked against the palette.
    s.pixels = {1, 0, 1, 1, 0, 9, 9, 9, /* top row: */ 0, 0, 0, 1, 1, 9, 9, 9};
    std::string p8 = write_bmp("pal.bmp", s);
    int slot = zorv_graph_load_image(p8.c_str(), nullptr, nullptr);
    ASSERT_GT(slot, 0) << used;
    std::string name = "surface" + std::to_string(slot);
    const uint32_t a = 0x102030, b = 0xFFEEDD;
    const uint32_t want[2][5] = {{a, a, a, b, b}, {b, a, b, b, a}};
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(get(name, x, y), want[y][x]) << used << ": " << x << "," << y;
  }
}

// An empty file vector stands for a file that does not exist.
struct Refused {
  const char* name;
  std::vector<uint8_t> file;
};

// Changes only the bit count in the header; the pixel data stays that of a 2 x 2 picture at 24
// bits. At 32 bits that picture also needs 16 bytes, so the file is long enough and only the depth
// can be the reason for refusal.
std::vector<uint8_t> with_bits(uint16_t bits) {
  bmp::Picture s = image24({{1, 2}, {3, 4}});
  s.bits = bits;
  return bmp::encode(s);
}

// The encoded file is 54 + 2 * 12 = 78 bytes. Without the last filler it is 75, which still loads;
// with missing = 1 it is 74, which does not.
std::vector<uint8_t> truncated(size_t missing) {
  std::vector<uint8_t> b = bmp::encode(image24({{1, 2, 3}, {4, 5, 6}}));
  b.resize(b.size() - 3 - missing);  // the last row's filler is not needed
  return b;
}

TEST_F(FakeGraph, UnreadableBitmapsAreRefusedWithMinus1) {
  bmp::Picture zero_w = image24({{1}});
  zero_w.width = 0;
  bmp::Picture zero_h = image24({{1}});
  zero_h.height = 0;
  bmp::Picture negative_w = image24({{1}});
  negative_w.width = -1;
  // Three bytes times this width no longer fits in 32 bits, so the length needed must be worked
  // out in wider arithmetic to be seen as beyond the file.
  bmp::Picture huge = image24({{1}});
  huge.width = 0x7FFFFFFF;
  huge.height = 0x7FFFFFFF;
  bmp::Picture bad_index;
  bad_index.bits = 8;
  bad_index.width = 3;
  bad_index.colours_used = 2;
  bad_index.palette = {0, 0};
  // The third pixel has index 2, one past the two palette entries; the fourth byte is filler.
  bad_index.pixels = {0, 1, 2, 0};
  bmp::Picture short_palette = bad_index;
  short_palette.colours_used = 0;  // 256 entries announced, the file ends sooner
  // All indices are 0, so the missing palette entries are the only thing left to refuse.
  short_palette.pixels = {0, 0, 0, 0};
  std::vector<uint8_t> magic = with_bits(24);
  magic[1] = 'N';
  std::vector<uint8_t> header_only = with_bits(24);
  header_only.resize(54);

  const Refused cases[] = {
      {"missing", {}},
      {"54 bytes", header_only},
      {"not BM", magic},
      {"32 bits", with_bits(32)},
      {"16 bits", with_bits(16)},
      {"4 bits", with_bits(4)},
      {"1 bit", with_bits(1)},
      {"width 0", bmp::encode(zero_w)},
      {"height 0", bmp::encode(zero_h)},
      {"negative width", bmp::encode(negative_w)},
      {"rows beyond the file", bmp::encode(huge)},
      {"one byte short", truncated(1)},
      {"index beyond palette", bmp::encode(bad_index)},
      {"palette beyond the file", bmp::encode(short_palette)},
  };
  // Depth 0 means no display mode. Loads then hand out placeholders, but the file must still be
  // read and refused first.
  for (int depth : {0, 32}) {
    fake::reset();
    zorv::graph = zorv::GraphState{};
    if (depth) {
      display(64, 64, depth);
    } else {
      ASSERT_EQ(zorv_graph_init(test_window()), ZORV_GRAPH_DONE);
    }
    fake::clear_calls();
    for (const Refused& c : cases) {
      std::string path = bmp::temp_path("refused.bmp");
      // The same path serves every case and both passes, so a file left from before would make the
      // missing one exist.
      std::remove(path.c_str());
      if (!c.file.empty()) {
        ASSERT_TRUE(bmp::write_file(path, c.file));
      }
      // A refused load must leave the caller's sizes alone, which -5 makes visible.
      int w = -5, h = -5;
      EXPECT_EQ(zorv_graph_load_image(path.c_str(), &w, &h), ZORV_GRAPH_UNREADABLE_BITMAP) << c.name;
      EXPECT_EQ(w, -5) << c.name;
      EXPECT_EQ(h, -5) << c.name;
    }
    EXPECT_TRUE(fake::calls().empty());
    EXPECT_EQ(zorv_graph_get_last_error(), 0);
  }
  // Exactly as long as the rows need, without the last row's filler, is enough.
  std::string path = bmp::temp_path("exact.bmp");
  ASSERT_TRUE(bmp::write_file(path, truncated(0)));
  EXPECT_EQ(zorv_graph_load_image(path.c_str(), nullptr, nullptr), 1);
}

TEST_F(FakeGraph, PlatformFailuresReleaseTheSurfaceAndFreeTheSlot) {
  display(64, 64, 32);
  std::string path = write_bmp("ok.bmp", image24({{1, 2}, {3, 4}}));
  fake::queue_result("CreateSurface", DDERR_SURFACELOST);
  EXPECT_EQ(zorv_graph_load_image(path.c_str(), nullptr, nullptr), ZORV_GRAPH_SURFACE_FAILED);
  EXPECT_EQ(zorv_graph_get_last_error(), -450);

  fake::clear_calls();
  fake::queue_result("Lock", DDERR_WASSTILLDRAWING);
  int w = -5;
  // A failed Lock is followed by Release without Unlock, and the size is not handed out.
  EXPECT_EQ(zorv_graph_load_image(path.c_str(), &w, nullptr), ZORV_GRAPH_SURFACE_FAILED);
  EXPECT_EQ(w, -5);
  EXPECT_EQ(zorv_graph_get_last_error(), -540);
  EXPECT_EQ(fake::trace(), expect_trace({"dd.CreateSurface", "surface1.Lock", "surface1.Release"}));
  EXPECT_EQ(zorv_graph_load_image(path.c_str(), nullptr, nullptr), 1);  // slot 1 is free again
}

TEST_F(FakeGraph, NoConversionAtDepth8ReleasesTheSurfaceAndReportsTheSize) {
  display(64, 64, 8);
  std::string path = write_bmp("ok.bmp", image24({{1, 2, 3}, {3, 4, 5}}));
  int w = 0, h = 0;
  // The size is stored although the load fails, unlike after a platform failure.
  EXPECT_EQ(zorv_graph_load_image(path.c_str(), &w, &h), ZORV_GRAPH_NO_CONVERSION);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(fake::trace(), expect_trace({"dd.CreateSurface", "surface1.Lock", "surface1.Unlock", "surface1.Release"}));
  // Getting slot 1 shows that the failed load gave it back.
  EXPECT_EQ(zorv_graph_create_virtual(1, 1), 1);
  EXPECT_EQ(zorv_graph_get_last_error(), 0);
}

TEST_F(FakeGraph, WithoutADisplayLoadsHandOutPlaceholdersAndTheSizeAsRead) {
  ASSERT_EQ(zorv_graph_init(test_window()), ZORV_GRAPH_DONE);
  fake::clear_calls();
  std::string path = write_bmp("td.bmp", image24({{1, 2, 3}, {4, 5, 6}}, true));
  int w = 0, h = 0;
  EXPECT_EQ(zorv_graph_load_image(path.c_str(), &w, &h), 1);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, -2);  // sign included
  EXPECT_EQ(zorv_graph_load_image(path.c_str(), nullptr, nullptr), 2);
  EXPECT_TRUE(fake::calls().empty());
  // The two loads hold slots 1 and 2, so this fills the rest of the 512-entry table.
  for (int i = 3; i < 512; ++i) zorv::graph.slots[i] = zorv::placeholder();
  EXPECT_EQ(zorv_graph_load_image(path.c_str(), nullptr, nullptr), ZORV_GRAPH_NO_FREE_SLOT);
}

TEST_F(FakeGraph, LoadBitmapReturnsTheBytesAfterTheHeaders) {
  // Needs no initialisation; a 55-byte file gives one byte.
  std::vector<uint8_t> bytes = with_bits(24);
  bytes.resize(55);
  bytes[54] = 0x5A;
  std::string path = bmp::temp_path("55.bmp");
  ASSERT_TRUE(bmp::write_file(path, bytes));
  int w = 0, h = 0;
  unsigned char* raw = zorv_graph_load_bitmap(path.c_str(), &w, &h);
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(raw[0], 0x5A);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  // The buffer belongs to the caller, who gives it back with free.
  std::free(raw);

  bmp::Picture s;
  s.bits = 8;
  s.width = 3;
  s.height = -1;
  s.palette = {0x010203, 0x040506};
  s.pixels = {1, 0, 1, 0};
  path = write_bmp("raw8.bmp", s);
  raw = zorv_graph_load_bitmap(path.c_str(), nullptr, &h);
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(h, -1);
  // Palette entries are four bytes with blue first, so 0x010203 is stored as 3, 2, 1, 0.
  const uint8_t want[] = {3, 2, 1, 0, 6, 5, 4, 0, 1, 0, 1, 0};  // palette, then the indices, unchanged
  EXPECT_EQ(std::memcmp(raw, want, sizeof want), 0);
  std::free(raw);
  EXPECT_EQ(zorv_graph_load_bitmap(nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(zorv_graph_load_bitmap(bmp::temp_path("none.bmp").c_str(), &w, &h), nullptr);
}

}  // namespace
