// In the browser the libraries draw on the page's canvas, and input comes
// from the page's events through emscripten's html5 API. The callbacks run on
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

EM_BOOL on_key(int, const EmscriptenKeyboardEvent* event, void*) {
  if (std::strcmp(event->key, "Escape") == 0) quit = true;
  return EM_FALSE;
}

}  // namespace

Window open_window() {
  emscripten_set_keydown_callback_on_thread(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_key,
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

void close_window(Window&) {}

}  // namespace demo
