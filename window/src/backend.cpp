// Picks the window backend by ZORV_VIDEO, as the display stand-in picks its
// own: headless has windows without pixels; sdl (Linux) and canvas (the
// browser) show them. auto takes sdl only on a display the environment
// announces, so a headless machine loads no display client.
#include <cstdlib>
#include <cstring>

#include "state.h"

namespace zorvwin {
namespace {

const Backend* const kBackends[] = {
    &kHeadless,
#ifdef __EMSCRIPTEN__
    &kCanvas,
#else
    &kSdl,
#endif
};

const Backend& pick() {
  const char* name = std::getenv("ZORV_VIDEO");
  const bool automatic = !name || !*name || std::strcmp(name, "auto") == 0;
  for (const Backend* b : kBackends) {
    if (b == &kHeadless) continue;
    if ((automatic || std::strcmp(name, b->name) == 0) && b->open(automatic)) return *b;
  }
  return kHeadless;
}

}  // namespace

const Backend& backend() {
  static const Backend& chosen = pick();
  return chosen;
}

}  // namespace zorvwin
