// What the graphics exports tell the debug channel: one line for each
// failure, naming the export, the code and the cause; nothing for a success.
#include <zorvfake/debug.h>

#include <functional>

#include "bmp_file.h"
#include "fake_fixture.h"

namespace {

namespace debug = zorvfake::debug;
using namespace winplat;
using Lines = std::vector<std::string>;

// Files the cases load, made once in the scratch folder.
std::string bitmap(const std::string& name, const std::vector<uint8_t>& bytes) {
  // Each call writes the file again under the same name, so a case can ask for the path both in
  // its call and in its expected line.
  const std::string path = (zorvtest::scratch_dir("graph-reports", false) / name).string();
  bmp::write_file(path, bytes);
  return path;
}
std::string picture(const std::string& name, int width, int height, uint16_t bits) {
  bmp::Picture p;
  p.width = width;
  p.height = height;
  p.bits = bits;
  // Eight-bit pixels are indexes into a palette; the zeros written below all pick this one black
  // entry.
  if (bits == 8) p.palette = {0x000000};
  // BMP rows are padded to a multiple of four bytes: two pixels at 24 bits take 6 bytes and are
  // stored as 8.
  const size_t stride = (static_cast<size_t>(width) * bits / 8 + 3) / 4 * 4;
  // A negative height marks a BMP stored from the top row down; the number of rows is its size
  // without the sign.
  const int rows = height < 0 ? -height : height;
  p.pixels.assign(stride * static_cast<size_t>(rows > 0 ? rows : 1), 0);  // a flat file still holds a row
  return bitmap(name, bmp::encode(p));
}
std::string png() {
  std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Padded beyond the 54 bytes of the usual BMP headers, so that the file is refused for its first
  // bytes and not for being short.
  bytes.resize(80, 0);
  return bitmap("sprite.bmp", bytes);
}

struct Case {
  const char* name;
  // May be null when the display alone is enough; the test checks before calling it.
  std::function<void()> arrange;  // runs on a 640x480x32 display, the calls forgotten
  // Returns long long so that status codes, colours and the raw result of a flip fit one type. The
  // bitmap case turns its pointer into 1 or 0.
  std::function<long long()> call;
  long long result;
  Lines lines;  // "*" ends a line whose rest the system words (strerror)
};

// gtest finds this by its name and argument type, and prints the case's name instead of the bytes
// of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Some expected lines contain a path from picture, bitmap or png, so building this table already
// writes those files, before any test runs. The calls write them again with the same content.
const Case kCases[] = {
    {"blit_done",
     [] { zorv_graph_create_virtual(32, 32); },
     [] { return zorv_graph_blit(1, 0, 0, 32, 32, 8, 8, -1); },
     ZORV_GRAPH_DONE,
     {}},
    {"image_done",
     nullptr,
     [] { return zorv_graph_load_image(picture("ok.bmp", 2, 2, 24).c_str(), nullptr, nullptr); },
     1,
     {}},
    {"init_twice",
     nullptr,
     [] { return zorv_graph_init(test_window()); },
     ZORV_GRAPH_ALREADY_INITIALISED,
     {"graphics: zorv_graph_init -2: already initialised"}},
    {"not_initialised",
     [] { zorv::graph = zorv::GraphState{}; },
     [] { return zorv_graph_setpixel(0, 1, 1, 0); },
     ZORV_GRAPH_NOT_INITIALISED,
     {"graphics: zorv_graph_setpixel -4: not initialised"}},
    {"mode_refused",
     [] { fake::queue_result("SetDisplayMode", DDERR_INVALIDMODE); },
     [] { return zorv_graph_set_mode(800, 600, 24); },
     ZORV_GRAPH_MODE_REFUSED,
     {"graphics: zorv_graph_set_mode -6: the platform refused the mode 800x600x24: DDERR_INVALIDMODE"}},
    {"handle_out_of_range",
     nullptr,
     [] { return zorv_graph_blit(600, 0, 0, 8, 8, 0, 0, -1); },
     ZORV_GRAPH_BAD_HANDLE,
     {"graphics: zorv_graph_blit -7: source handle 600 outside 0..511"}},
    {"free_destination",
     nullptr,
     [] { return zorv_graph_virblit(0, 9, 0, 0, 8, 8, 0, 0, -1); },
     ZORV_GRAPH_BAD_HANDLE,
     {"graphics: zorv_graph_virblit -7: destination handle 9 is free"}},
    {"sprite_off_the_back_buffer",
     [] {
       zorv_graph_create_virtual(32, 32);
       // The refusal is queued, while the explanation comes from the rectangle: 620 + 32 = 652
       // passes 640. The bottom edge, 492 of 480, is outside as well, but the line names only the
       // first edge found.
       fake::queue_result("Lock", DDERR_INVALIDPARAMS);
     },
     [] { return zorv_graph_blit(1, 0, 0, 32, 32, 620, 460, 0); },
     ZORV_GRAPH_SURFACE_FAILED,
     {"graphics: zorv_graph_blit -3: Lock of the destination rectangle 620,460 32x32 on the 640x480 back buffer "
      "refused: DDERR_INVALIDPARAMS: it ends at x 652 of 640, and blits are not clipped"}},
    {"sprite_above_the_back_buffer",
     [] {
       zorv_graph_create_virtual(32, 32);
       // Here the rectangle ends inside the back buffer and only its start is outside, so the line
       // has to name the top edge.
       fake::queue_result("Lock", DDERR_INVALIDPARAMS);
     },
     [] { return zorv_graph_blit(1, 0, 0, 32, 32, 10, -3, 0); },
     ZORV_GRAPH_SURFACE_FAILED,
     {"graphics: zorv_graph_blit -3: Lock of the destination rectangle 10,-3 32x32 on the 640x480 back buffer "
      "refused: DDERR_INVALIDPARAMS: it starts at y -3, above the surface, and blits are not clipped"}},
    {"source_past_a_surface_of_unknown_size",
     [] {
       zorv_graph_create_virtual(32, 32);
       // The destination is locked first and must be granted for the refusal queued next to reach
       // the source.
       fake::queue_result("Lock", DD_OK);
       fake::queue_result("Lock", DDERR_INVALIDPARAMS);
     },
     [] { return zorv_graph_virblit(1, 0, 0, 8, 40, 32, 0, 0, -1); },
     ZORV_GRAPH_SURFACE_FAILED,
     // The fake's GetSurfaceDesc is unsupported: the line goes without the edge.
     {"graphics: zorv_graph_virblit -3: Lock of the source rectangle 0,8 40x32 on handle 1 refused: "
      "DDERR_INVALIDPARAMS"}},
    {"lock_busy_inside_the_surface",
     [] {
       zorv_graph_create_virtual(32, 32);
       // The rectangle, 8 to 40 both ways, fits the back buffer, so the line must stop at the code
       // and not blame an edge.
       fake::queue_result("Lock", DDERR_SURFACEBUSY);
     },
     [] { return zorv_graph_blit(1, 0, 0, 32, 32, 8, 8, 0); },
     ZORV_GRAPH_SURFACE_FAILED,
     {"graphics: zorv_graph_blit -3: Lock of the destination rectangle 8,8 32x32 on the 640x480 back buffer "
      "refused: DDERR_SURFACEBUSY"}},
    {"virtual_before_a_mode",
     [] {
       // Kill followed by init gives an initialised library with no mode set. The call still
       // returns handle 1, so the debug line is a warning and not a failure with a code.
       zorv_graph_kill();
       zorv_graph_init(test_window());
     },
     [] { return zorv_graph_create_virtual(32, 32); },
     1,
     {"warning: graphics: zorv_graph_create_virtual: no display mode is set yet: handle 1 has no surface, so every "
      "blit of it fails; set the mode first"}},
    {"image_before_a_mode",
     [] {
       // Again initialised but without a mode. The expected line stops at the star, so the path
       // and the wording after it are not compared.
       zorv_graph_kill();
       zorv_graph_init(test_window());
     },
     [] { return zorv_graph_load_image(picture("early.bmp", 2, 2, 24).c_str(), nullptr, nullptr); },
     1,
     {"warning: graphics: zorv_graph_load_image: no display mode is set yet: handle 1 for *"}},
    {"colour_before_any_mode",
     [] {
       zorv_graph_kill();
       // Kill alone keeps the colour layout, as the next case shows, so the state has to be
       // replaced to get back to having none.
       zorv::graph = zorv::GraphState{};
     },
     [] { return zorv_graph_mapRGB(255, 0, 255); },
     0,
     {"warning: graphics: zorv_graph_mapRGB: no display mode was set yet: 255,0,255 maps to 0, the value of black"}},
    {"colour_after_a_kill_keeps_its_layout",
     [] { zorv_graph_kill(); },
     [] { return zorv_graph_mapRGB(0, 0, 255); },
     0xFF,
     {}},
    {"pixel_off_the_surface",
     nullptr,
     [] { return zorv_graph_setpixel(0, 640, 2, 0); },
     ZORV_GRAPH_BAD_HANDLE,
     {"graphics: zorv_graph_setpixel -7: pixel 640,2 outside the 640x480 surface of handle 0"}},
    {"surface_refused",
     [] { fake::queue_result("CreateSurface", DDERR_OUTOFMEMORY); },
     [] { return zorv_graph_create_virtual(64, 32); },
     ZORV_GRAPH_SURFACE_FAILED,
     {"graphics: zorv_graph_create_virtual -3: CreateSurface of 64x32 refused: DDERR_OUTOFMEMORY"}},
    {"missing_file",
     nullptr,
     [] { return zorv_graph_load_image("/no/such/sprite.bmp", nullptr, nullptr); },
     ZORV_GRAPH_UNREADABLE_BITMAP,
     {"graphics: zorv_graph_load_image -1: cannot open /no/such/sprite.bmp: *"}},
    {"png_renamed",
     nullptr,
     [] { return zorv_graph_load_image(png().c_str(), nullptr, nullptr); },
     ZORV_GRAPH_UNREADABLE_BITMAP,
     {"graphics: zorv_graph_load_image -1: " + png() +
      " is no BMP: it starts with 89 50, not 42 4D (\"BM\") (a PNG "
      "file)"}},
    {"four_bit_file",
     nullptr,
     [] { return zorv_graph_load_image(picture("four.bmp", 2, 2, 4).c_str(), nullptr, nullptr); },
     ZORV_GRAPH_UNREADABLE_BITMAP,
     {"graphics: zorv_graph_load_image -1: " + picture("four.bmp", 2, 2, 4) + ": bit count 4, only 24 and 8 load"}},
    {"run_coded_file",
     nullptr,
     [] { return zorv_graph_load_image(bitmap("rle8.bmp", bmp::encode(bmp::run_coded(8))).c_str(), nullptr, nullptr); },
     ZORV_GRAPH_UNREADABLE_BITMAP,
     {"graphics: zorv_graph_load_image -1: " + bitmap("rle8.bmp", bmp::encode(bmp::run_coded(8))) +
      ": compression 1 (RLE8): only uncompressed BMPs load; save with -compress none"}},
    {"height_zero",
     nullptr,
     [] { return zorv_graph_load_image(picture("flat.bmp", 2, 0, 24).c_str(), nullptr, nullptr); },
     ZORV_GRAPH_UNREADABLE_BITMAP,
     {"graphics: zorv_graph_load_image -1: " + picture("flat.bmp", 2, 0, 24) + ": height 0"}},
    {"bitmap_null_name",
     nullptr,
     [] { return zorv_graph_load_bitmap(nullptr, nullptr, nullptr) ? 1LL : 0LL; },
     0,
     {"graphics: zorv_graph_load_bitmap null: file name is null"}},
    {"flip_refused",
     [] { fake::queue_result("Flip", DDERR_NOEXCLUSIVEMODE); },
     [] { return zorv_graph_flip(); },
     DDERR_NOEXCLUSIVEMODE,
     {"graphics: zorv_graph_flip -2005532447: Flip refused: DDERR_NOEXCLUSIVEMODE"}},
    {"screenshot_unwritable",
     nullptr,
     [] { return zorv_graph_screenshot("/no/such/folder/shot.bmp"); },
     ZORV_GRAPH_NOT_WRITABLE,
     {"graphics: zorv_graph_screenshot -9: cannot create /no/such/folder/shot.bmp: *"}},
};

class GraphReports : public FakeGraph, public testing::WithParamInterface<Case> {};

TEST_P(GraphReports, EachFailureSaysWhyAndSuccessesSayNothing) {
  const Case& c = GetParam();
  display(640, 480, 32);
  if (c.arrange) c.arrange();
  // Cleared after arrange, so that lines caused by the setup do not count against the call under
  // test.
  debug::reset();
  EXPECT_EQ(c.call(), c.result);
  const Lines got = debug::lines();
  // An ASSERT, because the loop below indexes both lists by the same i. An empty list of expected
  // lines demands silence; the first unexpected line is shown on failure.
  ASSERT_EQ(got.size(), c.lines.size()) << (got.empty() ? "" : got[0]);
  for (size_t i = 0; i < got.size(); ++i) {
    const std::string& want = c.lines[i];
    // With a star, only the text before it is compared. A line shorter than that still fails,
    // since substr then returns what there is.
    if (!want.empty() && want.back() == '*')
      EXPECT_EQ(got[i].substr(0, want.size() - 1), want.substr(0, want.size() - 1)) << got[i];
    else
      EXPECT_EQ(got[i], want);
  }
}

// The case names become part of the test names, so they must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Exports, GraphReports, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Without a window there is no display to switch: the mode is refused with that reason.
TEST_F(FakeGraph, ModeWithoutAWindowSaysThereIsNoDisplay) {
  // Starting without a window succeeds; the missing display matters only once a mode is asked for.
  ASSERT_EQ(zorv_graph_init(nullptr), ZORV_GRAPH_DONE);
  debug::reset();
  // The code is the same -6 as for a mode the platform refuses, so only the text tells the two
  // causes apart.
  EXPECT_EQ(zorv_graph_set_mode(640, 480, 32), ZORV_GRAPH_MODE_REFUSED);
  EXPECT_EQ(debug::lines(), Lines{"graphics: zorv_graph_set_mode -6: initialised without a window: there is no "
                                  "display to switch"});
}

}  // namespace
