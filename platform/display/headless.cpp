// The headless backend: keeps the last front page in memory, opens no window.
#include <cstring>
#include <vector>

#include "display.h"

namespace winplat {
namespace display {
namespace {

std::vector<uint8_t> last_page;

bool available() { return true; }
bool open() { return true; }
bool set_mode(int, int, int) { return true; }
void present(const Frame& f, bool) {
  const size_t row = static_cast<size_t>(f.width) * (f.bpp / 8);
  last_page.resize(row * f.height);
  for (int y = 0; y < f.height; ++y) std::memcpy(last_page.data() + y * row, f.pixels + y * f.pitch, row);
}
void close() { std::vector<uint8_t>().swap(last_page); }

}  // namespace

const Backend headless_backend = {"headless", available, open, set_mode, present, close};

}  // namespace display
}  // namespace winplat
