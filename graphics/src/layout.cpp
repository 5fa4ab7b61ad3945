// The display's pixel layout and colour mapping.
#include "report.h"
#include "state.h"

namespace zorv {

int derive_pixel_layout() {
  DDPIXELFORMAT format = sized_record<DDPIXELFORMAT>();
  HRESULT hr = graph.primary->GetPixelFormat(&format);
  if (FAILED(hr)) {
    store_error(hr);
    return graph_status::kSurfaceFailed;
  }
  // Keyed on the bit count alone: the reported masks are not consulted.
  switch (format.dwRGBBitCount) {
    case 15:
      graph.layout = PixelLayout{5, 5, 5, 10, 5, 0};
      break;
    case 16:
      graph.layout = PixelLayout{5, 6, 5, 11, 5, 0};
      break;
    case 24:
    case 32:
      graph.layout = PixelLayout{8, 8, 8, 16, 8, 0};
      break;
    default:
      break;
  }
  return graph_status::kDone;
}

extern "C" ZORVGRAPH_API int zorv_graph_mapRGB(int r, int g, int b) noexcept {
  const PixelLayout& l = graph.layout;
  // No mode was ever set (a kill keeps the layout): every colour is 0.
  if (graph.depth == 0 && l.red_bits == 0 && l.green_bits == 0 && l.blue_bits == 0)
    fail.warn(__func__, "no display mode was set yet: %d,%d,%d maps to 0, the value of black", r, g, b);
  uint32_t value = (narrow(static_cast<uint32_t>(r), l.red_bits) << l.red_shift) |
                   (narrow(static_cast<uint32_t>(g), l.green_bits) << l.green_shift) |
                   (narrow(static_cast<uint32_t>(b), l.blue_bits) << l.blue_shift);
  return static_cast<int>(value);
}

}  // namespace zorv
