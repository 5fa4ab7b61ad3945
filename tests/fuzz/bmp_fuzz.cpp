// BMP files as an attacker writes them. Each input is a whole file: it goes
// through zorv_graph_load_bitmap, then through zorv_graph_load_image at 8, 16,
// 24 and 32 bits on the headless display; each loaded picture is blitted to
// the back buffer, flipped and screenshotted, and the screenshot is compared
// with this file's own decoding of the input.
//
// The loader ignores bfReserved1 and bfReserved2, so they steer the blit:
// bit 0 of byte 6 keys out the colour of the first pixel copied, byte 7
// picks where in a picture larger than the display the copied part starts.
#include <zorvgraph.h>

#include <algorithm>
#include <cstring>

#include "fuzz_support.h"

namespace {

// Odd sizes: the screenshot's rows carry filler, and most pictures are clipped.
constexpr int kWidth = 61, kHeight = 37;
constexpr int kUntouched = -77777;

// A picture as this harness reads the file, pixels as 0x00RRGGBB, top row first.
struct Decoded {
  bool readable = false;  // what zorv_graph_load_bitmap accepts
  bool loadable = false;  // what zorv_graph_load_image can turn into a surface
  int32_t width = 0, height = 0;
  int rows = 0;
  std::vector<uint32_t> rgb;
  uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

Decoded decode(const uint8_t* data, size_t size) {
  Decoded d;
  if (size <= 54 || data[0] != 'B' || data[1] != 'M') return d;
  const uint32_t bits = fuzz::u16(data + 28);
  if (bits != 8 && bits != 24) return d;
  d.readable = true;
  d.width = fuzz::i32(data + 18);
  d.height = fuzz::i32(data + 22);
  if (d.width <= 0 || d.height == 0) return d;
  if (fuzz::u32(data + 30) != 0) return d;  // compressed: load_image reads no codes as rows
  const unsigned __int128 rows = d.height < 0 ? -static_cast<int64_t>(d.height) : d.height;
  const unsigned __int128 bytes = bits / 8, width = static_cast<uint32_t>(d.width);
  const unsigned __int128 stride = (bytes * width + 3) / 4 * 4;
  // bfOffBits counts when it points into the file past the two headers.
  uint64_t offset = fuzz::u32(data + 10);
  if (offset < 54 || offset >= size) offset = 54;
  if (offset + (rows - 1) * stride + bytes * width > size) return d;

  uint32_t palette[256] = {};
  uint32_t colours = 0;
  if (bits == 8) {
    colours = fuzz::u32(data + 46);
    if (colours == 0) colours = 256;
    const uint64_t palette_at = 14 + std::max<uint64_t>(40, fuzz::u32(data + 14));
    if (colours > 256 || palette_at + 4 * colours > size) return d;
    for (uint32_t i = 0; i < colours; ++i) {
      const uint8_t* p = data + palette_at + 4 * i;
      palette[i] = p[2] << 16 | p[1] << 8 | p[0];
    }
  }
  d.rows = static_cast<int>(rows);
  d.rgb.resize(static_cast<size_t>(d.rows) * d.width);
  for (int y = 0; y < d.rows; ++y) {
    const int stored = d.height < 0 ? y : d.rows - 1 - y;  // bottom-up unless the height is negative
    const uint8_t* row = data + offset + static_cast<size_t>(stored) * static_cast<size_t>(stride);
    for (int x = 0; x < d.width; ++x) {
      uint32_t& out = d.rgb[static_cast<size_t>(y) * d.width + x];
      if (bits == 24) {
        out = row[3 * x + 2] << 16 | row[3 * x + 1] << 8 | row[3 * x];
      } else {
        if (row[x] >= colours) return d;  // an index past the palette
        out = palette[row[x]];
      }
    }
  }
  d.loadable = true;
  return d;
}

// The colour a screenshot shows for rgb: 16 bits are 5-6-5, widened with zero low bits.
uint32_t shown(int depth, uint32_t rgb) { return depth == 16 ? rgb & 0xF8FCF8 : rgb; }

void check_load_bitmap(const std::string& path, const uint8_t* data, size_t size, const Decoded& d) {
  int width = kUntouched, height = kUntouched;
  unsigned char* buffer = zorv_graph_load_bitmap(path.c_str(), &width, &height);
  FUZZ_CHECK((buffer != nullptr) == d.readable);
  if (!buffer) {
    FUZZ_CHECK(width == kUntouched && height == kUntouched);
    return;
  }
  FUZZ_CHECK(width == d.width && height == d.height);
  FUZZ_CHECK(std::memcmp(buffer, data + 54, size - 54) == 0);
  std::free(buffer);
}

// Blits the loaded picture onto a black back buffer, flips, and compares the
// screenshot with the decoded picture.
void check_shown(int handle, int depth, const Decoded& d, const uint8_t* data) {
  const int w = std::min(d.width, kWidth), h = std::min(d.rows, kHeight);
  const int sx = static_cast<int>(static_cast<int64_t>(data[7] & 0xF) * (d.width - w) / 15);
  const int sy = static_cast<int>(static_cast<int64_t>(data[7] >> 4) * (d.rows - h) / 15);
  const uint32_t first = d.at(sx, sy);
  const int key = (data[6] & 1) ? zorv_graph_mapRGB(first >> 16, first >> 8 & 0xFF, first & 0xFF) : -1;
  FUZZ_CHECK(zorv_graph_blit(handle, sx, sy, w, h, 0, 0, key) == ZORV_GRAPH_DONE);
  FUZZ_CHECK(zorv_graph_flip() == 0);

  const std::string shot = fuzz::scratch("shot.bmp");
  FUZZ_CHECK(zorv_graph_screenshot(shot.c_str()) == ZORV_GRAPH_DONE);
  const std::vector<uint8_t> f = fuzz::read_file(shot);
  const size_t stride = (3 * kWidth + 3) / 4 * 4;
  FUZZ_CHECK(f.size() == 54 + stride * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t* p = &f[54 + (kHeight - 1 - y) * stride + 3 * x];
      const uint32_t got = p[2] << 16 | p[1] << 8 | p[0];
      uint32_t want = 0;
      if (x < w && y < h) {
        const uint32_t rgb = d.at(sx + x, sy + y);
        const bool keyed = key >= 0 && zorv_graph_mapRGB(rgb >> 16, rgb >> 8 & 0xFF, rgb & 0xFF) == key;
        want = keyed ? 0 : shown(depth, rgb);
      }
      if (got != want) {
        std::fprintf(stderr, "depth %d pixel %d,%d (source %d,%d): %06x, want %06x\n", depth, x, y, sx + x, sy + y, got,
                     want);
        FUZZ_CHECK(got == want);
      }
    }
}

void check_load_image(const std::string& path, int depth, const Decoded& d, const uint8_t* data) {
  FUZZ_CHECK(zorv_graph_set_mode(kWidth, kHeight, depth) == ZORV_GRAPH_DONE);
  int width = kUntouched, height = kUntouched;
  const int handle = zorv_graph_load_image(path.c_str(), &width, &height);
  if (!d.loadable) {
    FUZZ_CHECK(handle == ZORV_GRAPH_UNREADABLE_BITMAP);
    FUZZ_CHECK(width == kUntouched && height == kUntouched);
    return;
  }
  FUZZ_CHECK(width == d.width && height == d.rows);
  if (depth == 8) {
    FUZZ_CHECK(handle == ZORV_GRAPH_NO_CONVERSION);
    return;
  }
  // A surface over 2 GiB is refused by the stand-in.
  const uint64_t pitch = (static_cast<uint64_t>(d.width) * (depth / 8) + 7) / 8 * 8;
  if (pitch * static_cast<uint64_t>(d.rows) > 0x7FFFFFFFu) {
    FUZZ_CHECK(handle == ZORV_GRAPH_SURFACE_FAILED);
    return;
  }
  FUZZ_CHECK(handle >= 1 && handle <= 511);
  check_shown(handle, depth, d, data);
}

int window_token;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zorvtest::set_env("ZORV_VIDEO", "headless");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::scratch("input.bmp");
  fuzz::write_file(path, data, size);
  const Decoded d = decode(data, size);
  check_load_bitmap(path, data, size, d);

  FUZZ_CHECK(zorv_graph_init(&window_token) == ZORV_GRAPH_DONE);
  for (int depth : {8, 16, 24, 32}) check_load_image(path, depth, d, data);
  zorv_graph_kill();
  return 0;
}
