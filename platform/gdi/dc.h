// Device contexts of the software GDI: what DirectDraw's GetDC hands out.
#pragma once

#include <zorvplat/gdi.h>

#include <cstdint>

namespace winplat {
namespace gdi {

// The pixels a context draws on, in the surface's own format: 8 bits are
// indices into the 3-3-2 palette, 16 bits 5-6-5, 24 and 32 bits blue, green, red.
struct Target {
  uint8_t* pixels;
  long pitch;
  int width, height, bpp;
};

HDC create_dc(const Target& target);
void delete_dc(HDC dc);

// A COLORREF (0x00BBGGRR) as a pixel of bpp bits.
uint32_t colour_to_pixel(COLORREF colour, int bpp);

}  // namespace gdi
}  // namespace winplat
