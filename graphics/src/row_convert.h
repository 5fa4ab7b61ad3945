// Converting one row of a 24-bit file (blue, green, red bytes a pixel) to
// the display's pixels: a plain loop, and vector loops for processors that
// have SSSE3, which give the same bytes.
#pragma once

#include <cstdint>

#include "state.h"

namespace zorv {

// The display pixel of each channel value, by channel: narrowed at depth 16,
// shifted whole at 24 and 32; a pixel is the three entries ORed.
struct ChannelTables {
  uint32_t blue[256], green[256], red[256];
  ChannelTables(const PixelLayout& l, bool narrowed);
  uint32_t operator()(const unsigned char* bgr) const { return blue[bgr[0]] | green[bgr[1]] | red[bgr[2]]; }
};

// Whether this processor runs the vector loops below (asked once).
bool vector_rows();

// Onto 32 bits with red at 16, green at 8, blue at 0: each pixel its three
// bytes and a zero.
void bgr_to_xrgb_plain(const uint8_t* src, uint8_t* dst, int width);
void bgr_to_xrgb_vector(const uint8_t* src, uint8_t* dst, int width);

// Onto 16 bits in layout l, each channel narrowed (its low bits dropped) and
// shifted, the pixel truncated to 16 bits.
void bgr_to_16_plain(const uint8_t* src, uint8_t* dst, int width, const ChannelTables& t);
void bgr_to_16_vector(const uint8_t* src, uint8_t* dst, int width, const PixelLayout& l);

}  // namespace zorv
