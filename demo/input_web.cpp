// In the browser the libraries draw on the page's canvas, and input comes
// from the page's events through emscripten's html5 API: Escape, and left
// clicks on the canvas in game pixels. The callbacks run on
// the page's main thread while the game runs on a worker: they leave what
// they saw in atomics the game reads.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <atomic>
#include <cstring>

#include "input.h"

namespace demo {
namespace {

int token;
std::atomic<bool> quit{false};
std::atomic<long> click{-1};  // x * 65536 + y in game pixels; -1: none since the last poll

EM_BOOL on_key(int, const EmscriptenKeyboardEvent* event, void*) {
  if (std::strcmp(event->key, "Escape") == 0) quit = true;
  return EM_FALSE;
}

// The canvas holds the game's pixels and CSS shows it larger: a position on
// it in CSS pixels times canvas size over shown size is a game pixel.
EM_BOOL on_mouse(int, const EmscriptenMouseEvent* event, void*) {
  if (event->button != 0) return EM_FALSE;
  int width = 0, height = 0;
  double shown_width = 0, shown_height = 0;
  if (emscripten_get_canvas_element_size("#canvas", &width, &height) != EMSCRIPTEN_RESULT_SUCCESS ||
      emscripten_get_element_css_size("#canvas", &shown_width, &shown_height) != EMSCRIPTEN_RESULT_SUCCESS ||
      shown_width <= 0 || shown_height <= 0)
    return EM_FALSE;
  const long x = static_cast<long>(event->targetX * width / shown_width);
  const long y = static_cast<long>(event->targetY * height / shown_height);
  if (x >= 0 && y >= 0 && x < width && y < height) click = x * 65536 + y;
  return EM_TRUE;
}

}  // namespace

Window open_window() {
  emscripten_set_keydown_callback_on_thread(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_key,
                                            EM_CALLBACK_THREAD_CONTEXT_MAIN_BROWSER_THREAD);
  emscripten_set_mousedown_callback_on_thread("#canvas", nullptr, EM_TRUE, on_mouse,
                                              EM_CALLBACK_THREAD_CONTEXT_MAIN_BROWSER_THREAD);
  Window w;
  w.graphics = &token;
  w.sound = reinterpret_cast<zorv_window>(&token);
  w.interactive = false;
  return w;
}

// A page is always seen: the demo runs until the tab goes, unless told how many frames to draw.
bool window_shown() { return true; }

bool poll_quit() { return quit; }

bool poll_click(int& x, int& y) {
  const long at = click.exchange(-1);
  if (at < 0) return false;
  x = static_cast<int>(at / 65536);
  y = static_cast<int>(at % 65536);
  return true;
}

void close_window(Window&) {}

}  // namespace demo
