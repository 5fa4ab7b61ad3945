// Generated assets: a ball and two ships on a magenta key colour, and a plink.
#include "assets.h"

#include <zorv_bmp_format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace demo {
namespace {

// Low byte first whatever the machine's own byte order, as both file formats need: 0x1234 becomes
// 34 12. Higher bits are dropped.
void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

struct Rgb {
  uint8_t r, g, b;
};
constexpr Rgb kKey = {255, 0, 255};  // magenta: the colour key
constexpr double kPi = 3.14159265358979323846;

// A bottom-up 24-bit 32x32 BMP with 4-byte row filler; colour_at(x, y) gives
// each pixel, y counted from the top.
template <typename ColourAt>
void write_bmp(const std::string& path, ColourAt colour_at) {
  const int size = 32;
  const int stride = (size * 3 + 3) & ~3;
  namespace bmp = zorv::bmp;
  // The two headers where the library's reader looks for their fields; the
  // rest of them (image size, resolution) stays 0, as readers allow.
  std::vector<uint8_t> out(bmp::kHeaderBytes, 0);
  uint8_t* info = out.data() + bmp::kFileHeaderBytes;
  out[bmp::kSignature] = bmp::kSignatureBytes[0];
  out[bmp::kSignature + 1] = bmp::kSignatureBytes[1];
  bmp::put32(out.data() + bmp::kFileSize, static_cast<uint32_t>(bmp::kHeaderBytes + stride * size));
  bmp::put32(out.data() + bmp::kPixelOffset, static_cast<uint32_t>(bmp::kHeaderBytes));
  bmp::put32(info + bmp::kInfoSize, static_cast<uint32_t>(bmp::kInfoHeaderBytes));
  bmp::put32(info + bmp::kWidth, size);
  bmp::put32(info + bmp::kHeight, size);
  bmp::put16(info + bmp::kPlanes, 1);
  bmp::put16(info + bmp::kBitCount, 24);
  for (int row = size - 1; row >= 0; --row) {
    for (int x = 0; x < size; ++x) {
      const Rgb c = colour_at(x, row);
      out.push_back(c.b);
      out.push_back(c.g);
      out.push_back(c.r);
    }
    for (int pad = size * 3; pad < stride; ++pad) out.push_back(0);
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), out.size());
}

// The pictures are made in whole numbers: x87 and SSE arithmetic round
// differently, and the picture must be the same wherever the demo runs.
uint8_t lit(int c, int light) { return static_cast<uint8_t>(std::min(254, 30 + c * light / 256)); }

int square_root(int n) {
  int r = 0;
  while ((r + 1) * (r + 1) <= n) ++r;
  return r;
}

// A shaded ball, lit from the top left. Distances in half pixels from the centre.
void write_ball(const std::string& path, int r, int g, int b) {
  write_bmp(path, [=](int x, int y) {
    const int dx = 2 * x - 31, dy = 2 * y - 31;
    if (dx * dx + dy * dy > 30 * 30) return kKey;
    const int from_light = square_root((dx + 10) * (dx + 10) + (dy + 10) * (dy + 10));
    const int light = 90 + 166 * std::max(0, 40 - from_light) / 40;  // in 256ths
    return Rgb{lit(r, light), lit(g, light), lit(b, light)};
  });
}

// A ship pointing up: a triangle, brighter along its middle.
void write_ship(const std::string& path, int r, int g, int b) {
  write_bmp(path, [=](int x, int y) {
    const int half = y / 2 + 1;  // the row's half width grows downwards
    if (y < 2 || y > 29 || x < 16 - half || x >= 16 + half) return kKey;
    const int light = 256 - std::abs(2 * x - 31) * 256 / 36;
    return Rgb{lit(r, light), lit(g, light), lit(b, light)};
  });
}

void write_plink(const std::string& path) {
  const int rate = 22050;
  const int samples = rate * 12 / 100;
  std::vector<uint8_t> out;
  auto tag = [&out](const char* t) { out.insert(out.end(), t, t + 4); };
  tag("RIFF");
  put32(out, 36 + samples * 2);
  tag("WAVE");
  tag("fmt ");
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, rate);
  put32(out, rate * 2);
  put16(out, 2);
  put16(out, 16);
  tag("data");
  put32(out, samples * 2);
  double phase = 0;
  for (int i = 0; i < samples; ++i) {
    double t = static_cast<double>(i) / samples;
    phase += 2 * kPi * (880.0 - 440.0 * t) / rate;
    double v = std::sin(phase) * std::exp(-5.0 * t) * 0.8;
    put16(out, static_cast<uint16_t>(static_cast<int16_t>(v * 32767)));
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), out.size());
}

}  // namespace

Assets make_assets(const std::string& dir) {
  std::filesystem::create_directories(dir);
  Assets a{dir + "/ball.bmp", dir + "/ship.bmp", dir + "/peer_ship.bmp", dir + "/catch.wav"};
  if (!std::filesystem::exists(a.ball)) write_ball(a.ball, 240, 170, 40);
  if (!std::filesystem::exists(a.ship)) write_ship(a.ship, 120, 230, 120);
  if (!std::filesystem::exists(a.peer_ship)) write_ship(a.peer_ship, 60, 200, 250);
  if (!std::filesystem::exists(a.catch_sound)) write_plink(a.catch_sound);
  return a;
}

}  // namespace demo
