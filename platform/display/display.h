// Where the software DirectDraw's front page goes: one small interface, a
// backend per file, opened by name (ZORV_VIDEO: auto, headless, sdl) when
// DirectDraw is created and closed with the last DirectDraw object.
#pragma once

#include <zorvplat/backend_choice.h>
#include <zorvplat/window_binding.h>

#include <cstdint>
#include <memory>

namespace winplat {
namespace display {

// One page as it sits in surface memory. palette: 256 entries 0x00RRGGBB for 8 bits per pixel.
struct Frame {
  const uint8_t* pixels;
  long pitch;
  int width, height, bpp;
  const uint32_t* palette;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual bool set_mode(int width, int height, int bpp) = 0;
  // The front page changed: by a page flip (shown at the next vertical
  // blank), or by drawing straight onto it (shown at once).
  virtual void present(const Frame& frame, bool flip) = 0;
  // The game's window, made with libzorvwin: the backend shows its pages
  // there (before the first mode) instead of in a window of its own.
  virtual void use_window(const void* window, const zorvwin_binding& binding) {}
};

// The binding of a window the game made with libzorvwin's CreateWindowExA;
// null when libzorvwin is not in the process or the pointer is no such
// window. Never follows the pointer.
const zorvwin_binding* game_window(const void* window);

// Opens the backend that ZORV_VIDEO names (auto when unset); null when it
// cannot run here or the name is unknown.
std::unique_ptr<Backend> open_backend();

// One opener per backend.
std::unique_ptr<Backend> open_headless(const BackendRequest& request);
// A window on whatever display SDL finds; picked by auto, only on a display the
// environment announces (DISPLAY, WAYLAND_DISPLAY): nothing else is probed, so
// a headless machine loads no display client.
std::unique_ptr<Backend> open_sdl(const BackendRequest& request);
// The browser page's canvas (element id "canvas"); null under node, which has no page.
std::unique_ptr<Backend> open_canvas(const BackendRequest& request);

}  // namespace display
}  // namespace winplat
