// The sdl backend: each window is an SDL window, and SDL's events become the
// window's messages. The display stand-in draws into the same SDL window
// (zorvwin_window_of) and sets its renderer's logical size, so SDL hands
// mouse positions over in the game's pixels.
#include <SDL.h>
#include <zorvplat/sdl_video.h>

#include <cstdlib>
#include <cstring>

#include "state.h"

namespace zorvwin {
namespace {

// The same start as the display's, so both pick the same under auto.
bool open(bool on_announced) {
  return on_announced ? winplat::display::start_announced_video() : winplat::display::start_video(nullptr);
}

// The cast holds only for windows that create() below has filled in, since another backend keeps
// its own kind of surface there.
SDL_Window* of(const Window& w) { return static_cast<SDL_Window*>(w.surface); }

bool create(Window& w) {
  // Starts hidden: ShowWindow calls show() later, after the game has answered WM_CREATE.
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (w.style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so a popup with either bit keeps its frame.
  if ((w.style & WS_POPUP) && !(w.style & WS_CAPTION)) flags |= SDL_WINDOW_BORDERLESS;
  // A side of 0 becomes 1 for SDL only; the Window keeps its 0.
  SDL_Window* s = SDL_CreateWindow(w.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   w.width ? w.width : 1, w.height ? w.height : 1, flags);
  if (!s) return false;
  w.surface = s;
  w.binding.sdl_window = s;
  return true;
}

void destroy(Window& w) {
  // forget() has taken the window out of windows() by now, so window_of() no longer matches its
  // id.
  if (of(w)) SDL_DestroyWindow(of(w));
  w.surface = nullptr;
}

void set_title(Window& w) { SDL_SetWindowTitle(of(w), w.title.c_str()); }

void show(Window& w, bool visible) {
  if (visible) {
    SDL_ShowWindow(of(w));
    SDL_RaiseWindow(of(w));
  } else {
    SDL_HideWindow(of(w));
  }
}

void resize(Window& w) {}

// The window an SDL event is for, by SDL's window id.
HWND window_of(Uint32 id) {
  std::lock_guard<std::recursive_mutex> hold(lock());
  for (auto& [hwnd, w] : windows())
    if (w->surface && SDL_GetWindowID(of(*w)) == id) return hwnd;
  // An event can outlast its window in SDL's queue; null makes window_event() drop it.
  return nullptr;
}

// SDL's key names to virtual keys: letters and digits are their own codes.
int virtual_key(SDL_Keycode k) {
  // For example, SDLK_d is 100, and 100 - 97 + 65 = 68, which is 'D'. Shift plays no part here:
  // character_of() applies it later.
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<int>(k - SDLK_a + 'A');
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<int>(k - SDLK_0 + '0');
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<int>(k - SDLK_F1 + VK_F1);
  // Shift, Control and Alt map to their left or right key, from which settle_sides() works out the
  // generic one.
  static const struct {
    SDL_Keycode sdl;
    int vk;
  } kKeys[] = {
      {SDLK_LEFT, VK_LEFT},      {SDLK_RIGHT, VK_RIGHT},      {SDLK_UP, VK_UP},
      {SDLK_DOWN, VK_DOWN},      {SDLK_SPACE, VK_SPACE},      {SDLK_RETURN, VK_RETURN},
      {SDLK_ESCAPE, VK_ESCAPE},  {SDLK_BACKSPACE, VK_BACK},   {SDLK_TAB, VK_TAB},
      {SDLK_LSHIFT, VK_LSHIFT},  {SDLK_RSHIFT, VK_RSHIFT},    {SDLK_LCTRL, VK_LCONTROL},
      {SDLK_RCTRL, VK_RCONTROL}, {SDLK_LALT, VK_LMENU},       {SDLK_RALT, VK_RMENU},
      {SDLK_PAUSE, VK_PAUSE},    {SDLK_INSERT, VK_INSERT},    {SDLK_DELETE, VK_DELETE},
      {SDLK_HOME, VK_HOME},      {SDLK_END, VK_END},          {SDLK_PAGEUP, VK_PRIOR},
      {SDLK_PAGEDOWN, VK_NEXT},  {SDLK_CAPSLOCK, VK_CAPITAL}, {SDLK_KP_ENTER, VK_RETURN},
      {SDLK_SEMICOLON, 0xBA},    {SDLK_EQUALS, 0xBB},         {SDLK_COMMA, 0xBC},
      {SDLK_MINUS, 0xBD},        {SDLK_PERIOD, 0xBE},         {SDLK_SLASH, 0xBF},
      {SDLK_BACKQUOTE, 0xC0},    {SDLK_LEFTBRACKET, 0xDB},    {SDLK_BACKSLASH, 0xDC},
      {SDLK_RIGHTBRACKET, 0xDD}, {SDLK_QUOTE, 0xDE},
  };
  for (const auto& e : kKeys)
    if (e.sdl == k) return e.vk;
  // key_event() ignores 0, so an unlisted key sends nothing.
  return 0;
}

void window_event(const SDL_WindowEvent& e) {
  HWND hwnd = window_of(e.windowID);
  if (!hwnd) return;
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
      // Posted, not sent: the game meets WM_CLOSE in its own loop and may refuse to close.
      PostMessageA(hwnd, WM_CLOSE, 0, 0);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      set_focus_window(hwnd);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // When focus passes between two windows, the gain may be reported before the loss; a late
      // loss must not take the focus from the new window.
      if (focus() == hwnd) set_focus_window(nullptr);
      break;
    default:
      break;
  }
}

void pump(int wait_ms) {
  SDL_Event e;
  // Only the first event is waited for; the loop then drains what is already there.
  bool any = wait_ms > 0 ? SDL_WaitEventTimeout(&e, wait_ms) : SDL_PollEvent(&e);
  for (; any; any = SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // SDL repeats SDL_KEYDOWN while a key is held. The repeats pass through, and key_event()
        // marks them with the previous-state bit.
        key_event(virtual_key(e.key.keysym.sym), e.type == SDL_KEYDOWN);
        break;
      case SDL_MOUSEMOTION:
        mouse_moved(e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        // The move comes first because mouse_event_at() takes its position from cursor().
        mouse_moved(e.button.x, e.button.y);
        if (e.button.button == SDL_BUTTON_LEFT)
          mouse_event_at(down ? WM_LBUTTONDOWN : WM_LBUTTONUP, VK_LBUTTON, down);
        else if (e.button.button == SDL_BUTTON_RIGHT)
          mouse_event_at(down ? WM_RBUTTONDOWN : WM_RBUTTONUP, VK_RBUTTON, down);
        break;
      }
      case SDL_WINDOWEVENT:
        window_event(e.window);
        break;
      default:
        break;
    }
  }
}

void show_cursor(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

}  // namespace

// The order must be that of Backend's fields. destroy, set_title and resize have the same type, so
// swapping them would still compile.
extern const Backend kSdl{"sdl", open, create, destroy, set_title, show, resize, pump, show_cursor};

}  // namespace zorvwin
