// Starting SDL's video the one way both the display stand-in and zorvwin's
// windows do, so that ZORV_VIDEO=auto picks the same for both: a real
// display only, and under auto only one the environment announces, so a
// headless machine loads no display client.
#pragma once

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace winplat {
namespace display {

// Starts SDL's video on the given driver (null: SDL's own choice) and says
// whether it runs on a real display; on no, SDL's video is stopped again.
inline bool start_video(const char* driver) {
  // Left to SDL, Ctrl-C and SIGTERM become quit events, and a game that never
  // reads its events could then not be stopped.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (driver) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
  const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (driver) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (!started) return false;
  const char* current = SDL_GetCurrentVideoDriver();
  const bool real = current && std::strcmp(current, "dummy") != 0 && std::strcmp(current, "offscreen") != 0 &&
                    std::strcmp(current, "evdev") != 0;
  if (!real) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return real;
}

// Starts SDL's video on a display that DISPLAY or WAYLAND_DISPLAY names, in that order.
inline bool start_announced_video() {
  const struct {
    const char* variable;
    const char* driver;
  } kAnnounced[] = {{"DISPLAY", "x11"}, {"WAYLAND_DISPLAY", "wayland"}};
  for (const auto& display : kAnnounced) {
    const char* value = std::getenv(display.variable);
    if (value && *value && start_video(display.driver)) return true;
  }
  return false;
}

}  // namespace display
}  // namespace winplat
