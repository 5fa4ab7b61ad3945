// Where the software DirectDraw's front page goes: one small table of
// functions per backend, picked by name (ZORV_VIDEO) when DirectDraw is created.
#pragma once

#include <cstdint>

namespace winplat {
namespace display {

// One page as it sits in surface memory. palette: 256 entries 0x00RRGGBB for 8 bits per pixel.
struct Frame {
  const uint8_t* pixels;
  long pitch;
  int width, height, bpp;
  const uint32_t* palette;
};

struct Backend {
  const char* name;
  bool (*available)();  // can it run here (for sdl: a display reachable)
  bool (*open)();       // DirectDraw created
  bool (*set_mode)(int width, int height, int bpp);
  // The front page changed: by a page flip (shown at the next vertical
  // blank), or by drawing straight onto it (shown at once).
  void (*present)(const Frame& frame, bool flip);
  void (*close)();  // the last DirectDraw object is gone
};

// The backend ZORV_VIDEO names (auto when unset); null when it cannot run here
// or the name is unknown.
const Backend* choose_backend();

extern const Backend sdl_backend;
extern const Backend headless_backend;

}  // namespace display
}  // namespace winplat
