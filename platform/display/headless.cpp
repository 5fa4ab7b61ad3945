// The headless backend: opens no window. The front page stays where it is, in
// the primary surface's memory, so a present has nothing to do.
#include "display.h"

namespace winplat {
namespace display {
namespace {

bool available() { return true; }
bool open() { return true; }
bool set_mode(int, int, int) { return true; }
void present(const Frame&, bool) {}
void close() {}

}  // namespace

const Backend headless_backend = {"headless", available, open, set_mode, present, close};

}  // namespace display
}  // namespace winplat
