// Picks the display backend by name, in the manner of SDL's video drivers.
#include "display.h"

#include <zorvplat/win32.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace winplat {
namespace display {
namespace {

// auto takes the first backend that can run here; headless always can.
const Backend* const backends[] = {&sdl_backend, &headless_backend};

// The stand-in's refusal, on the graphics area of the debug channel.
void report(const char* value, const char* cause) {
  char text[256];
  std::snprintf(text, sizeof text, "graphics: the display stand-in refused ZORV_VIDEO=%.64s: %s", value, cause);
  OutputDebugStringA(text);
}

}  // namespace

const Backend* choose_backend() {
  const char* name = std::getenv("ZORV_VIDEO");
  if (name == nullptr || *name == '\0' || std::strcmp(name, "auto") == 0) {
    for (const Backend* b : backends)
      if (b->available()) return b;
    return nullptr;
  }
  std::string accepted = "auto";
  for (const Backend* b : backends) {
    if (std::strcmp(b->name, name) == 0) {
      if (b->available()) return b;
      report(name, "that display cannot be reached here");
      return nullptr;
    }
    accepted = accepted + ", " + b->name;
  }
  report(name, ("an unknown value; accepted: " + accepted).c_str());
  return nullptr;
}

}  // namespace display
}  // namespace winplat
