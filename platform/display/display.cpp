// Picks the display backend by name, in the manner of SDL's video drivers.
#include "display.h"

#include <cstdlib>
#include <cstring>

namespace winplat {
namespace display {
namespace {

// auto takes the first backend that can run here; headless always can.
const Backend* const backends[] = {&sdl_backend, &headless_backend};

}  // namespace

const Backend* choose_backend() {
  const char* name = std::getenv("ZORV_VIDEO");
  if (name == nullptr || *name == '\0' || std::strcmp(name, "auto") == 0) {
    for (const Backend* b : backends)
      if (b->available()) return b;
    return nullptr;
  }
  for (const Backend* b : backends)
    if (std::strcmp(b->name, name) == 0) return b->available() ? b : nullptr;
  return nullptr;
}

}  // namespace display
}  // namespace winplat
