// Picks the display backend by name, in the manner of SDL's video drivers.
#include "display.h"

#include <zorvplat/win32.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Present only when the program links libzorvwin: a weak reference, so the
// libraries never link it themselves.
extern "C" const zorvwin_binding* zorvwin_window_of(const void* window) __attribute__((weak));

namespace winplat {
namespace display {
namespace {

struct Entry {
  const char* name;
  Opener open;
};

// Add a backend here: its name and its opener.
const Entry kBackends[] = {
    {"headless", open_headless},
#ifdef ZORV_WEB
    {"canvas", open_canvas},
#else
    {"sdl", open_sdl},
#endif
};

// What auto tries, in order: the first that opens wins; headless always does.
#ifdef ZORV_WEB
const Opener kAutoOrder[] = {open_canvas, open_headless};
#else
const Opener kAutoOrder[] = {open_sdl_announced, open_headless};
#endif

// The stand-in's refusal, on the graphics area of the debug channel.
void report(const char* value, const char* cause) {
  char text[256];
  std::snprintf(text, sizeof text, "graphics: the display stand-in refused ZORV_VIDEO=%.64s: %s", value, cause);
  OutputDebugStringA(text);
}

}  // namespace

const zorvwin_binding* game_window(const void* window) {
  if (!window || !zorvwin_window_of) return nullptr;
  return zorvwin_window_of(window);
}

std::unique_ptr<Backend> open_backend() {
  const char* name = std::getenv("ZORV_VIDEO");
  if (name == nullptr || *name == '\0' || std::strcmp(name, "auto") == 0) {
    for (Opener open : kAutoOrder)
      if (auto backend = open()) return backend;
    return nullptr;
  }
  std::string accepted = "auto";
  for (const Entry& entry : kBackends) {
    if (std::strcmp(entry.name, name) == 0) {
      auto backend = entry.open();
      if (!backend) report(name, "that display did not open");
      return backend;
    }
    accepted = accepted + ", " + entry.name;
  }
  report(name, ("an unknown value; accepted: " + accepted).c_str());
  return nullptr;
}

}  // namespace display
}  // namespace winplat
