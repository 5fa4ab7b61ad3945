// Picks the display backend by name, in the manner of SDL's video drivers.
#include "display.h"

#include <cstdlib>
#include <cstring>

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
    {"sdl", open_sdl},
};

// What auto tries, in order: the first that opens wins; headless always does.
const Opener kAutoOrder[] = {open_sdl_announced, open_headless};

}  // namespace

std::unique_ptr<Backend> open_backend() {
  const char* name = std::getenv("ZORV_VIDEO");
  if (name == nullptr || *name == '\0' || std::strcmp(name, "auto") == 0) {
    for (Opener open : kAutoOrder)
      if (auto backend = open()) return backend;
    return nullptr;
  }
  for (const Entry& entry : kBackends)
    if (std::strcmp(entry.name, name) == 0) return entry.open();
  return nullptr;
}

}  // namespace display
}  // namespace winplat
