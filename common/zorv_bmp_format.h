// Where the fields of a BMP file's two headers lie, for the reader and the
// screenshot writer: the 14-byte file header, then the 40-byte info header
// of Windows 3 (later, longer ones start the same way).
#pragma once

#include <cstdint>

namespace zorv {
namespace bmp {

constexpr long kFileHeaderBytes = 14;
constexpr long kInfoHeaderBytes = 40;
constexpr long kHeaderBytes = kFileHeaderBytes + kInfoHeaderBytes;

// The file header, from the start of the file.
constexpr int kSignature = 0;     // "BM"
constexpr int kFileSize = 2;      // u32
constexpr int kPixelOffset = 10;  // u32: where the rows start

// The info header, from its own start.
constexpr int kInfoSize = 0;      // u32
constexpr int kWidth = 4;         // i32
constexpr int kHeight = 8;        // i32: negative for rows top-down
constexpr int kPlanes = 12;       // u16: 1
constexpr int kBitCount = 14;     // u16
constexpr int kCompression = 16;  // u32: 0 for none
constexpr int kColoursUsed = 32;  // u32: 0 for all the bit count allows

constexpr unsigned char kSignatureBytes[2] = {0x42, 0x4D};

inline uint32_t u16_at(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}
inline uint32_t u32_at(const unsigned char* p) { return u16_at(p) | u16_at(p + 2) << 16; }

inline void put16(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
inline void put32(unsigned char* p, uint32_t v) {
  put16(p, v);
  put16(p + 2, v >> 16);
}

}  // namespace bmp
}  // namespace zorv
