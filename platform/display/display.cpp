// Picks the display backend by name, in the manner of SDL's video drivers.
#include "display.h"

#include <zorvplat/backend_choice.h>
#include <zorvplat/win32.h>

// Present only when the program links libzorvwin: a weak reference, so the
// libraries never link it themselves.
extern "C" const zorvwin_binding* zorvwin_window_of(const void* window) __attribute__((weak));

namespace winplat {
namespace display {
namespace {

void say(const char* line) { OutputDebugStringA(line); }

// Add a backend here: its name, its opener and its turn under auto. Auto
// takes the first that opens; headless always does.
const BackendEntry<std::unique_ptr<Backend>> kBackends[] = {
    {"headless", open_headless, 2, nullptr},
#ifdef __EMSCRIPTEN__
    {"canvas", open_canvas, 1, nullptr},
#else
    {"sdl", open_sdl, 1, nullptr},
#endif
};

// Refusals go to the graphics area of the debug channel.
const BackendSetting kSetting{"ZORV_VIDEO", '\0', "graphics: the display stand-in", "that display did not open", say};

}  // namespace

const zorvwin_binding* game_window(const void* window) {
  if (!window || !zorvwin_window_of) return nullptr;
  return zorvwin_window_of(window);
}

std::unique_ptr<Backend> open_backend() { return choose_backend(kBackends, kSetting); }

}  // namespace display
}  // namespace winplat
