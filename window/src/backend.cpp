// Picks the window backend by ZORV_VIDEO, as the display stand-in picks its
// own: headless has windows without pixels; sdl (Linux) and canvas (the
// browser) show them. auto takes sdl only on a display the environment
// announces, so a headless machine loads no display client.
#include <zorvplat/backend_choice.h>

#include "state.h"

namespace zorvwin {
namespace {

using winplat::BackendEntry;
using winplat::BackendRequest;
using winplat::BackendSetting;

template <const Backend& chosen>
const Backend* opened(const BackendRequest& request) {
  return chosen.open(request.automatic) ? &chosen : nullptr;
}

// Add a backend here: its name, its opener and its turn under auto.
const BackendEntry<const Backend*> kBackends[] = {
    {"headless", opened<kHeadless>, 2, nullptr},
#ifdef __EMSCRIPTEN__
    {"canvas", opened<kCanvas>, 1, nullptr},
#else
    {"sdl", opened<kSdl>, 1, nullptr},
#endif
};

// The display stand-in already says why it refuses the same setting.
const BackendSetting kSetting{"ZORV_VIDEO", '\0', "the window layer", "that display did not open", nullptr};

// A backend that is unknown or does not open leaves the windows headless.
const Backend& pick() {
  const Backend* chosen = winplat::choose_backend(kBackends, kSetting);
  return chosen ? *chosen : kHeadless;
}

}  // namespace

const Backend& backend() {
  static const Backend& chosen = pick();
  return chosen;
}

}  // namespace zorvwin
