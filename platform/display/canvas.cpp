// The canvas backend: the page's <canvas id="canvas"> shows the front page at
// the game's own size, scaled by CSS to fit its box with the game's aspect:
// by whole device pixels where they fit, pixels kept square and sharp. The game runs on a
// worker; the canvas belongs to the page's main thread. Every present copies
// the front page into one shared picture, and the page's animation frame, the
// browser's vertical blank, puts the latest picture on the canvas just before
// the browser paints: the canvas shows the front page as it stands then, so
// drawing onto the front page after a flip is on screen until the next flip
// shows. A flip waits until the flip before it has been painted.
#include <emscripten.h>
#include <emscripten/threading.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "display.h"

// The page's side (canvas_page.js): each runs on the page's main thread while
// the caller waits.
extern "C" {
void zorv_canvas_close();
void zorv_canvas_stop();
int zorv_canvas_start(int width, int height, void* shared, void* picture);
int zorv_canvas_on_page();
}

namespace winplat {
namespace display {
namespace {

// What the worker and the page's main thread share about the picture: its
// lock (1 while one side copies it; the main thread never waits for it, it
// paints at the next frame instead), how many pictures were written, and the
// count of the last one put on the canvas (the worker waits on that).
struct Shared {
  alignas(4) int32_t lock;
  int32_t written;
  int32_t painted;
};
Shared g_shared = {0, 0, 0};

// Longest a flip waits for the page to paint: a page in the background gets no animation frames.
constexpr double kPaintWaitMs = 50;

// One front page in the canvas's own byte order: red, green, blue, alpha.
void to_rgba(const Frame& f, std::vector<uint8_t>& out) {
  out.resize(static_cast<size_t>(f.width) * f.height * 4);
  uint8_t* o = out.data();
  for (int y = 0; y < f.height; ++y) {
    const uint8_t* row = f.pixels + y * f.pitch;
    for (int x = 0; x < f.width; ++x, o += 4) {
      uint32_t rgb;
      switch (f.bpp) {
        case 8:
          rgb = f.palette[row[x]];
          break;
        case 16: {
          const unsigned v = row[2 * x] | row[2 * x + 1] << 8;
          rgb = ((v >> 11) * 255 / 31) << 16 | (((v >> 5) & 63) * 255 / 63) << 8 | (v & 31) * 255 / 31;
          break;
        }
        case 24:
          rgb = row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16;
          break;
        default:
          rgb = row[4 * x] | row[4 * x + 1] << 8 | row[4 * x + 2] << 16;
      }
      o[0] = rgb >> 16 & 255;
      o[1] = rgb >> 8 & 255;
      o[2] = rgb & 255;
      o[3] = 255;
    }
  }
}

class Canvas : public Backend {
 public:
  ~Canvas() override {
    // The last picture reaches the canvas: a game that ends leaves its last page shown.
    zorv_canvas_close();
  }

  bool set_mode(int width, int height, int bpp) override {
    // The last mode's frame callback stops before its picture changes size.
    zorv_canvas_stop();
    width_ = width;
    height_ = height;
    // A picture of the last mode still unpainted is dropped with it.
    lock();
    picture_.assign(static_cast<size_t>(width) * height * 4, 0);
    flipped_ = __atomic_load_n(&g_shared.written, __ATOMIC_SEQ_CST);
    __atomic_store_n(&g_shared.painted, flipped_, __ATOMIC_SEQ_CST);
    unlock();
    return zorv_canvas_start(width, height, &g_shared, picture_.data());
  }

  void present(const Frame& f, bool flip) override {
    if (f.width != width_ || f.height != height_) return;
    // Shown at the next vertical blank: the flip before it must have been.
    if (flip) wait_painted(flipped_);
    to_rgba(f, rgba_);
    lock();
    std::memcpy(picture_.data(), rgba_.data(), rgba_.size());
    const int32_t n = __atomic_add_fetch(&g_shared.written, 1, __ATOMIC_SEQ_CST);
    unlock();
    if (flip) flipped_ = n;
  }

 private:
  static void lock() {
    int32_t free = 0;
    while (!__atomic_compare_exchange_n(&g_shared.lock, &free, 1, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST)) {
      emscripten_futex_wait(&g_shared.lock, 1, 1);
      free = 0;
    }
  }
  static void unlock() { __atomic_store_n(&g_shared.lock, 0, __ATOMIC_SEQ_CST); }

  // Until the page has painted picture n or a later one, at most kPaintWaitMs.
  static void wait_painted(int32_t n) {
    const double until = emscripten_get_now() + kPaintWaitMs;
    for (;;) {
      const int32_t painted = __atomic_load_n(&g_shared.painted, __ATOMIC_SEQ_CST);
      if (static_cast<int32_t>(static_cast<uint32_t>(painted) - static_cast<uint32_t>(n)) >= 0) return;
      const double left = until - emscripten_get_now();
      if (left <= 0) return;
      emscripten_futex_wait(&g_shared.painted, static_cast<uint32_t>(painted), left);
    }
  }

  int width_ = 0, height_ = 0;
  std::vector<uint8_t> rgba_;     // the front page converted, before it is copied in
  std::vector<uint8_t> picture_;  // what the page paints, under g_shared.lock
  int32_t flipped_ = 0;           // the picture of the last flip
};

}  // namespace

std::unique_ptr<Backend> open_canvas(const BackendRequest&) {
  // Node runs the same build with no page at all.
  const bool page = zorv_canvas_on_page();
  if (!page) return nullptr;
  return std::make_unique<Canvas>();
}

}  // namespace display
}  // namespace winplat
