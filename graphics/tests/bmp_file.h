// Writes small BMP files for the tests, byte by byte as the format lays them out.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "zorv_test_support.h"

namespace bmp {

struct Picture {
  int32_t width = 1, height = 1;
  uint16_t bits = 24;
  uint32_t info_size = 40;    // 108 (V4) and 124 (V5) headers are longer
  int32_t pixel_offset = -1;  // bfOffBits; -1: right after headers and palette
  uint32_t colours_used = 0;
  uint32_t compression = 0;       // 1 RLE8, 2 RLE4: pixels then hold the encoded runs
  std::vector<uint32_t> palette;  // 8 bits: entries as 0x00RRGGBB
  std::vector<uint8_t> pixels;    // the rows exactly as stored, filler included
};

inline void put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline std::vector<uint8_t> encode(const Picture& s) {
  std::vector<uint8_t> out;
  const uint32_t offset = s.pixel_offset >= 0 ? static_cast<uint32_t>(s.pixel_offset)
                                              : 14 + s.info_size + 4 * static_cast<uint32_t>(s.palette.size());
  out.push_back('B');
  out.push_back('M');
  put(out, offset + static_cast<uint32_t>(s.pixels.size()), 4);
  put(out, 0, 4);
  put(out, offset, 4);
  put(out, s.info_size, 4);
  put(out, static_cast<uint32_t>(s.width), 4);
  put(out, static_cast<uint32_t>(s.height), 4);
  put(out, 1, 2);
  put(out, s.bits, 2);
  put(out, s.compression, 4);
  put(out, static_cast<uint32_t>(s.pixels.size()), 4);
  put(out, 2835, 4);
  put(out, 2835, 4);
  put(out, s.colours_used, 4);
  put(out, 0, 4);
  out.resize(14 + s.info_size, 0);              // the rest of a longer header: masks, colour space
  for (uint32_t c : s.palette) put(out, c, 4);  // blue, green, red, reserved
  if (out.size() < offset) out.resize(offset, 0);
  out.insert(out.end(), s.pixels.begin(), s.pixels.end());
  return out;
}

inline bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  return zorvtest::write_file(path, std::string(bytes.begin(), bytes.end()));
}

inline std::vector<uint8_t> read_file(const std::string& path) {
  std::string bytes = zorvtest::read_file(path);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

inline uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Run-length coded pictures as ImageMagick writes them for BMP3 without
// -compress none: 4x2 pixels under a full grey palette (at 8 bits any stored
// byte is a colour it has), the coded bytes at least as many as uncompressed
// rows take, so a loader reading them as rows finds enough and only its
// pixels are wrong.
inline Picture run_coded(uint16_t bits) {
  Picture p;
  p.width = 4;
  p.height = 2;
  p.bits = bits;
  p.compression = bits == 8 ? 1 : 2;
  const uint32_t colours = 1u << bits;
  for (uint32_t i = 0; i < colours; ++i) p.palette.push_back(i * 255 / (colours - 1) * 0x010101u);
  // Per row: (count, colour) pairs, then 00 00 ends the line; 00 01 ends the picture.
  if (bits == 8)
    p.pixels = {4, 7, 0, 0, 2, 5, 2, 9, 0, 1};
  else
    p.pixels = {4, 0x12, 0, 0, 2, 0x33, 2, 0x45, 0, 1};
  return p;
}

// Rows of 24-bit pixels (0x00RRGGBB), given top row first, stored bottom-up with filler.
inline std::vector<uint8_t> rows24(const std::vector<std::vector<uint32_t>>& top_down, bool store_top_down = false) {
  std::vector<uint8_t> out;
  const size_t h = top_down.size();
  for (size_t i = 0; i < h; ++i) {
    const auto& row = top_down[store_top_down ? i : h - 1 - i];
    for (uint32_t p : row) put(out, p, 3);
    while (out.size() % 4) out.push_back(0);
  }
  return out;
}

// A file name in a directory of this test process's own, removed at exit.
inline std::string temp_path(const std::string& name) {
  static const std::filesystem::path dir = zorvtest::scratch_dir("graphics", false);
  return (dir / name).string();
}

}  // namespace bmp
