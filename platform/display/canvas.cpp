// The canvas backend: the page's <canvas id="canvas"> shows the front page at
// the game's own size, scaled by CSS to fit its box with the game's aspect:
// by whole device pixels where they fit, pixels kept square and sharp. The game runs on a
// worker; the canvas belongs to the page's main thread, so every call that
// touches it runs there, and the worker waits for it. A flip also waits for
// the page's next animation frame, the browser's vertical blank.
#include <emscripten.h>
#include <emscripten/threading.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "display.h"

namespace winplat {
namespace display {
namespace {

// Counts the page's animation frames; the main thread bumps it and wakes the worker.
alignas(4) int32_t g_frames = 0;

// Longest a flip waits for an animation frame: a page in the background gets none.
constexpr double kFrameWaitMs = 50;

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
    MAIN_THREAD_EM_ASM({
      if (Module.zorvCanvas) Module.zorvCanvas.stop();
      Module.zorvCanvas = null;
    });
  }

  bool set_mode(int width, int height, int bpp) override {
    width_ = width;
    height_ = height;
    return MAIN_THREAD_EM_ASM_INT(
        {
          var c = document.getElementById('canvas');
          if (!c) return 0;
          c.width = $0;
          c.height = $1;
          // The canvas fills what its box (the page's stage, or the whole
          // screen in fullscreen) leaves, keeping the game's aspect: each game
          // pixel a whole number of device pixels where that fits, else scaled
          // down smoothly enough to show the whole game.
          var fit = function() {
            var box = c.parentElement;
            var w = window.innerWidth;
            var h = window.innerHeight;
            if (box && box != document.body && box.clientWidth > 0 && box.clientHeight > 0) {
              w = box.clientWidth;
              h = box.clientHeight;
            }
            var ratio = window.devicePixelRatio || 1;
            var device = Math.floor(Math.min(w * ratio / $0, h * ratio / $1));
            var s = device >= 1 ? device / ratio : Math.min(w / $0, h / $1);
            c.style.width = ($0 * s) + 'px';
            c.style.height = ($1 * s) + 'px';
            c.zorvScale = s;
          };
          fit();
          c.style.imageRendering = 'pixelated';
          var ctx = c.getContext('2d');
          ctx.fillStyle = 'black';
          ctx.fillRect(0, 0, $0, $1);
          // A mode set again replaces the last one's frame counter and resize handler.
          if (Module.zorvCanvas) Module.zorvCanvas.stop();
          var z = {};
          z.ctx = ctx;
          z.image = ctx.createImageData($0, $1);
          z.stopped = false;
          var watch = typeof ResizeObserver != 'undefined' && c.parentElement ? new ResizeObserver(fit) : null;
          z.stop = function() {
            z.stopped = true;
            window.removeEventListener('resize', fit);
            if (watch) watch.disconnect();
          };
          Module.zorvCanvas = z;
          window.addEventListener('resize', fit);
          if (watch) watch.observe(c.parentElement);
          var tick = function() {
            if (z.stopped) return;
            Atomics.add(HEAP32, $2 >> 2, 1);
            Atomics.notify(HEAP32, $2 >> 2);
            requestAnimationFrame(tick);
          };
          requestAnimationFrame(tick);
          return 1;
        },
        width, height, &g_frames);
  }

  void present(const Frame& f, bool flip) override {
    if (f.width != width_ || f.height != height_) return;
    to_rgba(f, rgba_);
    const int32_t seen = __atomic_load_n(&g_frames, __ATOMIC_SEQ_CST);
    MAIN_THREAD_EM_ASM(
        {
          var z = Module.zorvCanvas;
          if (!z) return;
          z.image.data.set(HEAPU8.subarray($0, $0 + $1));
          z.ctx.putImageData(z.image, 0, 0);
        },
        rgba_.data(), rgba_.size());
    if (flip) emscripten_futex_wait(&g_frames, static_cast<uint32_t>(seen), kFrameWaitMs);
  }

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> rgba_;
};

}  // namespace

std::unique_ptr<Backend> open_canvas() {
  // Node runs the same build with no page at all.
  const bool page =
      MAIN_THREAD_EM_ASM_INT({ return typeof document != 'undefined' && document.getElementById('canvas') ? 1 : 0; });
  if (!page) return nullptr;
  return std::make_unique<Canvas>();
}

}  // namespace display
}  // namespace winplat
