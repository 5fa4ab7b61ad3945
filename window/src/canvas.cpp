// The canvas backend: in the browser every window is the page's
// <canvas id="canvas">, which the display draws into. The page's events come
// through emscripten's html5 API; its callbacks run on the page's main
// thread while the game runs on a worker, so they only queue input (which
// takes the lock briefly) and leave focus changes, which call the game's
// window procedure, for the game's own thread to apply at its next pump.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "state.h"

// The page's side (window_page.js): each runs on the page's main thread while
// the caller waits.
extern "C" {
int zorvwin_canvas_on_page();
void zorvwin_canvas_keep_menu_off();
void zorvwin_canvas_set_title(const char* title);
void zorvwin_canvas_show_cursor(int visible);
}

namespace zorvwin {
namespace {

const char kCanvas[] = "#canvas";

// -1: nothing new; 0: the page lost the focus; 1: it got it back.
std::atomic<int> g_page_focus{-1};

// A key by its DOM code ("KeyA", "ArrowLeft"), for events that carry no
// keyCode (made by a page's script); 0 for none the subset names.
int key_of_code(const char* code) {
  if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && !code[4]) return code[3];
  if (std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9' && !code[6]) return code[5];
  if (code[0] == 'F' && code[1] >= '1' && code[1] <= '9') {
    const int n = std::atoi(code + 1);
    if (n >= 1 && n <= 12) return VK_F1 + n - 1;
  }
  static const struct {
    const char* code;
    int vk;
  } kCodes[] = {
      {"ArrowLeft", VK_LEFT},        {"ArrowRight", VK_RIGHT},  {"ArrowUp", VK_UP},
      {"ArrowDown", VK_DOWN},        {"Space", VK_SPACE},       {"Enter", VK_RETURN},
      {"Escape", VK_ESCAPE},         {"Backspace", VK_BACK},    {"Tab", VK_TAB},
      {"ShiftLeft", VK_LSHIFT},      {"ShiftRight", VK_RSHIFT}, {"ControlLeft", VK_LCONTROL},
      {"ControlRight", VK_RCONTROL}, {"AltLeft", VK_LMENU},     {"AltRight", VK_RMENU},
      {"NumpadEnter", VK_RETURN},
  };
  for (const auto& c : kCodes)
    if (std::strcmp(c.code, code) == 0) return c.vk;
  return 0;
}

// A DOM keyCode is the virtual key for every key a game uses; location tells
// the sides of Shift, Control and Alt apart.
int virtual_key(const EmscriptenKeyboardEvent* e) {
  const int code = static_cast<int>(e->keyCode);
  if (code == 0) return key_of_code(e->code);
  const struct {
    int generic, left, right;
  } kSides[] = {
      {VK_SHIFT, VK_LSHIFT, VK_RSHIFT}, {VK_CONTROL, VK_LCONTROL, VK_RCONTROL}, {VK_MENU, VK_LMENU, VK_RMENU}};
  for (const auto& s : kSides)
    if (code == s.generic)
      return e->location == DOM_KEY_LOCATION_RIGHT ? s.right : e->location == DOM_KEY_LOCATION_LEFT ? s.left : code;
  return code < 256 ? code : 0;
}

EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* e, void*) {
  const int vk = virtual_key(e);
  if (!vk) return EM_FALSE;
  key_event(vk, type == EMSCRIPTEN_EVENT_KEYDOWN);
  // The page would scroll on arrows and Space; a function key is left to the browser.
  return vk < VK_F1 || vk > VK_F12;
}

// The canvas holds the game's pixels and CSS shows it larger: a position on
// it in CSS pixels times canvas size over shown size is a game pixel.
EM_BOOL on_mouse(int type, const EmscriptenMouseEvent* e, void*) {
  int width = 0, height = 0;
  double shown_width = 0, shown_height = 0;
  if (emscripten_get_canvas_element_size(kCanvas, &width, &height) != EMSCRIPTEN_RESULT_SUCCESS ||
      emscripten_get_element_css_size(kCanvas, &shown_width, &shown_height) != EMSCRIPTEN_RESULT_SUCCESS ||
      shown_width <= 0 || shown_height <= 0)
    return EM_FALSE;
  mouse_moved(static_cast<int>(e->targetX * width / shown_width), static_cast<int>(e->targetY * height / shown_height));
  if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_TRUE;
  const bool down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
  if (e->button == 0)
    mouse_event_at(down ? WM_LBUTTONDOWN : WM_LBUTTONUP, VK_LBUTTON, down);
  else if (e->button == 2)
    mouse_event_at(down ? WM_RBUTTONDOWN : WM_RBUTTONUP, VK_RBUTTON, down);
  return EM_TRUE;
}

EM_BOOL on_focus(int type, const EmscriptenFocusEvent*, void*) {
  g_page_focus = type == EMSCRIPTEN_EVENT_FOCUS ? 1 : 0;
  wake();
  return EM_FALSE;
}

bool open(bool) {
  // Node runs the same build with no page: windows are then headless.
  const bool page = zorvwin_canvas_on_page();
  if (!page) return false;
  constexpr auto kMain = EM_CALLBACK_THREAD_CONTEXT_MAIN_BROWSER_THREAD;
  const char* page_target = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  emscripten_set_keydown_callback_on_thread(page_target, nullptr, EM_TRUE, on_key, kMain);
  emscripten_set_keyup_callback_on_thread(page_target, nullptr, EM_TRUE, on_key, kMain);
  emscripten_set_mousemove_callback_on_thread(kCanvas, nullptr, EM_TRUE, on_mouse, kMain);
  emscripten_set_mousedown_callback_on_thread(kCanvas, nullptr, EM_TRUE, on_mouse, kMain);
  emscripten_set_mouseup_callback_on_thread(kCanvas, nullptr, EM_TRUE, on_mouse, kMain);
  emscripten_set_focus_callback_on_thread(page_target, nullptr, EM_TRUE, on_focus, kMain);
  emscripten_set_blur_callback_on_thread(page_target, nullptr, EM_TRUE, on_focus, kMain);
  // No menu on a right click: the game takes it.
  zorvwin_canvas_keep_menu_off();
  return true;
}

void set_title(Window& w) { zorvwin_canvas_set_title(w.title.c_str()); }

bool create(Window& w) {
  w.binding.canvas = kCanvas;
  set_title(w);
  return true;
}

void nothing(Window&) {}

void show(Window&, bool) {}

// The page's focus, as the main thread saw it, applied on the game's thread.
void pump(int) {
  const int focus_now = g_page_focus.exchange(-1);
  if (focus_now < 0) return;
  if (focus_now == 0) {
    set_focus_window(nullptr);
    return;
  }
  std::lock_guard<std::recursive_mutex> hold(lock());
  for (auto& [hwnd, w] : windows())
    if (w->style & WS_VISIBLE) {
      set_focus_window(hwnd);
      break;
    }
}

void show_cursor(bool visible) { zorvwin_canvas_show_cursor(visible); }

}  // namespace

extern const Backend kCanvas{"canvas", open, create, nothing, set_title, show, nothing, pump, show_cursor};

}  // namespace zorvwin
