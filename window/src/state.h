// libzorvwin's own state: the classes, the windows by handle, the queue of
// messages and the keys, all behind one lock, and the backend that gives
// windows their pixels and feeds device input.
#pragma once

#include <windows.h>
#include <zorvplat/window_binding.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace zorvwin {

struct WindowClass {
  std::string name;
  WNDPROC proc;
  UINT style;
  HCURSOR cursor;
  ATOM atom;
};

struct Window {
  HWND handle;
  WNDPROC proc;
  std::string class_name;
  std::string title;
  DWORD style, ex_style;
  int width, height;  // the client area
  bool visible = false;
  bool destroying = false;
  LONG_PTR user_data = 0;
  zorvwin_binding binding{};
  void* surface = nullptr;  // the backend's: an SDL_Window, or the canvas
};

// One entry of the queue. Input carries the key or button it changes, so the
// state GetKeyState reads moves as the game takes its messages.
struct Queued {
  MSG msg;
  int key = 0;  // a virtual key, VK_LBUTTON ... for buttons; 0: none
  bool down = false;
};

// Everything below is guarded by lock(); window procedures are always called
// with it released, since they call back in.
std::recursive_mutex& lock();
std::map<HWND, std::unique_ptr<Window>>& windows();
// The window a handle names, or null: the handle is only compared, never followed.
Window* find(HWND hwnd);
HWND focus();
void set_focus_window(HWND hwnd);

// The queue (queue.cpp).
// False when the queue is full.
bool post(const MSG& msg);
// Input from the devices, for the window that has the focus (none: dropped).
void post_input(UINT message, WPARAM wparam, LPARAM lparam, int key, bool down);
void drop_messages_of(HWND hwnd);
void wake();

// Keys and the cursor (input.cpp).
void set_async_key(int vk, bool down);
void set_sync_key(int vk, bool down);
bool async_down(int vk);
void set_cursor(int x, int y);
POINT cursor();
// The character a key types with Shift up or down; 0: none.
char character_of(int vk, bool shift);
// MK_ flags of the buttons and keys held now.
WPARAM mouse_keys();
// Device input as a backend (or SendInput) reports it.
void key_event(int vk, bool down);
void mouse_moved(int x, int y);
void mouse_event_at(UINT message, int button, bool down);

DWORD now_ms();

// Calls a window procedure with the lock released.
LRESULT call(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
void set_client_size(HWND hwnd, int width, int height);

// The backend of every window: picked once by ZORV_VIDEO, as the display's is.
struct Backend {
  const char* name;
  // Starts the backend; on_announced: only on a display the environment names (auto).
  bool (*open)(bool on_announced);
  // Gives the window its pixels (window.surface); false: it cannot.
  bool (*create)(Window& window);
  void (*destroy)(Window& window);
  void (*set_title)(Window& window);
  void (*show)(Window& window, bool visible);
  void (*resize)(Window& window);
  // Turns device events into messages; waits up to wait_ms for one.
  void (*pump)(int wait_ms);
  void (*show_cursor)(bool visible);
};
const Backend& backend();
extern const Backend kHeadless;
extern const Backend kSdl;
extern const Backend kCanvas;

}  // namespace zorvwin
