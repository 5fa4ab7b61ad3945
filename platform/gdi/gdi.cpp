// The software GDI: colours, alignment and TextOutA with a Terminus bitmap font.
#include <cstring>
#include <new>

#include "dc.h"

namespace winplat {
namespace {

#include "font_terminus16.inc"

// A fresh context's settings are the platform's: white opaque background,
// black text, left/top alignment.
struct DeviceContext {
  // Holds a pointer to the surface's pixels, not a copy, so that memory must stay valid for as
  // long as the context draws.
  gdi::Target target;
  COLORREF background = 0xFFFFFF;
  COLORREF text = 0x000000;
  UINT align = 0;
  int mode = OPAQUE;
};

DeviceContext* context(HDC dc) { return reinterpret_cast<DeviceContext*>(dc); }

// One pixel of B bytes, little-endian: a store of a known size, not a call.
template <int B>
void put_pixel(const gdi::Target& t, long x, long y, uint32_t value) {
  // No bounds check here: the caller must already have clipped x and y to the target.
  uint8_t* p = t.pixels + y * t.pitch + x * B;
  // Splitting by shifts fixes the byte order whatever the host's; the copy then takes the low B
  // bytes, so a 3-byte pixel leaves its neighbour alone.
  const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  std::memcpy(p, bytes, B);
}

// The glyphs of text[begin..end) with their box's top-left at left,top, clipped
// to the target; pixels of B bytes.
template <int B>
void draw_glyphs(const gdi::Target& t, LPCSTR text, int begin, int end, long left, long top, uint32_t fg, uint32_t bg,
                 bool opaque) {
  for (int row = 0; row < kGlyphHeight; ++row) {
    const long py = top + row;
    if (py < 0 || py >= t.height) continue;
    for (int i = begin; i < end; ++i) {
      // The cast keeps characters above 127 from becoming negative indices where char is signed.
      const unsigned char bits = kGlyphs[static_cast<unsigned char>(text[i])][row];
      for (int col = 0; col < kGlyphWidth; ++col) {
        // i counts from the start of the string, not from begin, so skipping hidden characters
        // does not shift the rest.
        const long px = left + static_cast<long>(i) * kGlyphWidth + col;
        if (px < 0 || px >= t.width) continue;
        if (bits & (0x80 >> col))
          put_pixel<B>(t, px, py, fg);
        else if (opaque)
          put_pixel<B>(t, px, py, bg);
      }
    }
  }
}

}  // namespace

namespace gdi {

HDC create_dc(const Target& target) {
  DeviceContext* dc = new (std::nothrow) DeviceContext;
  if (!dc) return nullptr;
  dc->target = target;
  return reinterpret_cast<HDC>(dc);
}

void delete_dc(HDC dc) { delete context(dc); }

uint32_t colour_to_pixel(COLORREF c, int bpp) {
  const uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  switch (bpp) {
    case 8:
      // 0x4080FF (red FF, green 80, blue 40) gives E0 | 10 | 01 = F1; at 16 bits it gives FC08.
      return (r & 0xE0) | ((g & 0xE0) >> 3) | (b >> 6);
    case 16:
      return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
    default:
      return r << 16 | g << 8 | b;
  }
}

}  // namespace gdi

COLORREF SetBkColor(HDC dc, COLORREF colour) {
  if (!dc) return CLR_INVALID;
  COLORREF old = context(dc)->background;
  // Dropping the top byte means a returned old colour can never equal CLR_INVALID.
  context(dc)->background = colour & 0xFFFFFF;
  return old;
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
  if (!dc) return CLR_INVALID;
  COLORREF old = context(dc)->text;
  context(dc)->text = colour & 0xFFFFFF;
  return old;
}

UINT SetTextAlign(HDC dc, UINT align) {
  if (!dc) return GDI_ERROR;
  UINT old = context(dc)->align;
  context(dc)->align = align;
  return old;
}

int SetBkMode(HDC dc, int mode) {
  // 0 reports failure, and a rejected mode leaves the current one in place.
  if (!dc || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
  int old = context(dc)->mode;
  context(dc)->mode = mode;
  return old;
}

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
  // An empty string succeeds even with a null pointer, and draws nothing.
  if (!dc || length < 0 || (length > 0 && !text)) return FALSE;
  DeviceContext& c = *context(dc);
  const gdi::Target& t = c.target;
  const long width = static_cast<long>(length) * kGlyphWidth;
  long left = x, top = y;
  // TA_CENTER contains TA_RIGHT's bit, so it needs the full comparison and must be tested first;
  // TA_BASELINE and TA_BOTTOM overlap likewise.
  if ((c.align & TA_CENTER) == TA_CENTER)
    left -= width / 2;
  else if (c.align & TA_RIGHT)
    left -= width;
  if ((c.align & TA_BASELINE) == TA_BASELINE)
    top -= kGlyphAscent;
  else if (c.align & TA_BOTTOM)
    top -= kGlyphHeight;

  const uint32_t fg = gdi::colour_to_pixel(c.text, t.bpp);
  const uint32_t bg = gdi::colour_to_pixel(c.background, t.bpp);
  // Clipped to the surface: nothing outside it is touched, and characters
  // wholly off it are not visited.
  const long first = left < 0 ? -left / kGlyphWidth : 0;
  // Rounds up to keep a partly visible last character: with glyphs 8 wide, left 10 and width 100,
  // (90 + 7) / 8 = 12, and character 11 starts at 98.
  const long after_last = left >= t.width ? 0 : (t.width - left + kGlyphWidth - 1) / kGlyphWidth;
  // Both ends are clamped to length, so text wholly off either side gives an empty range.
  const int begin = static_cast<int>(first < length ? first : length);
  const int end = static_cast<int>(after_last < length ? after_last : length);
  const bool opaque = c.mode == OPAQUE;
  switch (t.bpp / 8) {
    case 1:
      draw_glyphs<1>(t, text, begin, end, left, top, fg, bg, opaque);
      break;
    case 2:
      draw_glyphs<2>(t, text, begin, end, left, top, fg, bg, opaque);
      break;
    case 3:
      draw_glyphs<3>(t, text, begin, end, left, top, fg, bg, opaque);
      break;
    default:
      draw_glyphs<4>(t, text, begin, end, left, top, fg, bg, opaque);
      break;
  }
  return TRUE;
}

}  // namespace winplat
