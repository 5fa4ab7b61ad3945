// Window classes and windows: the messages Windows sends while it makes,
// shows and destroys one, and what DefWindowProcA does for a game.
#include <cstdio>
#include <cstring>
#include <vector>

#include "state.h"

namespace zorvwin {
namespace {

// Below this a class name is an atom (MAKEINTATOM), never a string. The
// browser's memory starts at 0, so there a low value is an atom only when a
// class has that atom.
#ifdef __EMSCRIPTEN__
constexpr uintptr_t kLowestName = 0;
#else
constexpr uintptr_t kLowestName = 0xffff;
#endif
// Atoms of registered classes count up from 0xC000, as on Windows.
ATOM g_next_atom = 0xC000;

// Built at first use, so its constructor has run whoever calls first. Callers hold lock() while
// they use the map or its iterators.
std::map<std::string, WindowClass>& classes() {
  static std::map<std::string, WindowClass> all;
  return all;
}

// One per thread, as on Windows, so it needs no lock.
thread_local DWORD t_last_error = 0;
// Changed only by activate() and deactivate(), under lock().
HWND g_focus = nullptr;
// Handles are never reused, so a stale one stays invalid.
uintptr_t g_next_handle = 0x10020;
HCURSOR g_cursor = nullptr;
int g_cursor_count = 0;

// What CreateWindowExA makes of CW_USEDEFAULT and of sizes it cannot take.
constexpr int kDefaultWidth = 640, kDefaultHeight = 480;

int side(int asked, int fallback) {
  // CW_USEDEFAULT is itself a negative int, so it must be tested before the clamp:
  // side(CW_USEDEFAULT, 640) is 640, while side(-5, 640) is 0.
  if (asked == CW_USEDEFAULT) return fallback;
  return asked < 0 ? 0 : asked;
}

// The predefined cursors and icons: IDC_ARROW ... and IDI_APPLICATION ...
bool predefined(LPCSTR name, uintptr_t first, uintptr_t last) {
  // Only the number is compared, so a name passed as a real string is not read.
  const uintptr_t id = reinterpret_cast<uintptr_t>(name);
  return id >= first && id <= last;
}

// Makes a window active with the focus, as showing it does on Windows.
void activate(HWND hwnd) {
  HWND old;
  {
    std::lock_guard<std::recursive_mutex> hold(lock());
    old = g_focus;
    if (old == hwnd) return;
    // The focus moves before any message goes out. Handlers already see the new window in focus(),
    // and one that activates it again returns at the test above instead of recursing.
    g_focus = hwnd;
  }
  if (old && find(old)) {
    call(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
    call(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  } else {
    // No window of the program was active, so the whole program becomes active. A switch between
    // two of its windows skips this message.
    call(hwnd, WM_ACTIVATEAPP, TRUE, 0);
  }
  // If a handler above destroyed hwnd, call() finds no window and these two do nothing.
  call(hwnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
  call(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
}

void deactivate(HWND hwnd) {
  {
    std::lock_guard<std::recursive_mutex> hold(lock());
    // Hiding a window that lacks the focus must not disturb the one that has it.
    if (g_focus != hwnd) return;
    g_focus = nullptr;
  }
  call(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
  call(hwnd, WM_ACTIVATEAPP, FALSE, 0);
  call(hwnd, WM_KILLFOCUS, 0, 0);
}

// The class a name or an atom names; the lock is held.
std::map<std::string, WindowClass>::iterator class_of(LPCSTR name) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(name);
  // Atoms are searched by value: 0xC001 is the second class registered. Null matches none, as
  // atoms start at 0xC000.
  if (value <= 0xffff)
    for (auto it = classes().begin(); it != classes().end(); ++it)
      if (it->second.atom == value) return it;
  // A small number that matched no atom must stop here, or the lookup below would read a string at
  // that address.
  if (!name || value <= kLowestName) return classes().end();
  return classes().find(name);
}

ATOM register_class(const char* name, WNDPROC proc, UINT style, HCURSOR cursor) {
  // Atoms are not reused after UnregisterClassA. Stopping at 0xffff leaves 0xC000 to 0xFFFE, 16383
  // registrations in one run, and keeps the 16-bit counter from wrapping to 0.
  if (!name || !proc || reinterpret_cast<uintptr_t>(name) <= kLowestName || g_next_atom == 0xffff) {
    t_last_error = ERROR_INVALID_PARAMETER;
    return 0;
  }
  std::lock_guard<std::recursive_mutex> hold(lock());
  if (classes().count(name)) {
    t_last_error = ERROR_CLASS_ALREADY_EXISTS;
    return 0;
  }
  const ATOM atom = g_next_atom++;
  // The name is copied, so the caller's string need not outlive the call.
  classes()[name] = WindowClass{name, proc, style, cursor, atom};
  return atom;
}

// Forgets a window and what it had queued; the handle is invalid from here on.
void forget(HWND hwnd) {
  // Holds the Window after it leaves the map, so the backend can still read its surface once the
  // lock is released; it is freed on return.
  std::unique_ptr<Window> gone;
  {
    std::lock_guard<std::recursive_mutex> hold(lock());
    auto it = windows().find(hwnd);
    if (it == windows().end()) return;
    gone = std::move(it->second);
    windows().erase(it);
    // Done under the same lock as the erase, so no other thread can take a message for a handle
    // that has just gone.
    drop_messages_of(hwnd);
  }
  backend().destroy(*gone);
}

// Reached through binding.set_client_size by whoever holds the binding. An unknown handle is
// ignored in set_client_size().
void binding_set_client_size(const void* window, int width, int height) {
  set_client_size(static_cast<HWND>(const_cast<void*>(window)), width, height);
}

}  // namespace

// Recursive because functions that hold it call others that take it again, such as SetWindowTextA
// calling find().
std::recursive_mutex& lock() {
  static std::recursive_mutex m;
  return m;
}

// The map owns the windows: erasing an entry frees its Window unless the pointer is moved out
// first, as forget() does.
std::map<HWND, std::unique_ptr<Window>>& windows() {
  static std::map<HWND, std::unique_ptr<Window>> all;
  return all;
}

// The pointer is good only until the window is destroyed. Keep lock() held while using it, and
// look it up again after anything that runs a window procedure.
Window* find(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> hold(lock());
  auto it = windows().find(hwnd);
  return it == windows().end() ? nullptr : it->second.get();
}

HWND focus() {
  std::lock_guard<std::recursive_mutex> hold(lock());
  return g_focus;
}

void set_focus_window(HWND hwnd) {
  if (hwnd)
    activate(hwnd);
  else if (HWND old = focus())
    deactivate(old);
}

LRESULT call(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  WNDPROC proc;
  {
    std::lock_guard<std::recursive_mutex> hold(lock());
    Window* w = find(hwnd);
    if (!w) return 0;
    // Copied so the lock can go before the procedure runs. The lock is recursive, so a caller that
    // holds it here would still hold it during the procedure; callers must release it first.
    proc = w->proc;
  }
  return proc(hwnd, message, wparam, lparam);
}

void set_client_size(HWND hwnd, int width, int height) {
  {
    std::lock_guard<std::recursive_mutex> hold(lock());
    Window* w = find(hwnd);
    // An unchanged size sends nothing, so a WM_SIZE handler that sets the same size again does not
    // loop.
    if (!w || (w->width == width && w->height == height)) return;
    w->width = width;
    w->height = height;
  }
  // The new size is already stored, so GetClientRect agrees with the message. The width is the low
  // word: 800 by 600 gives 0x02580320.
  call(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
}

}  // namespace zorvwin

using namespace zorvwin;

extern "C" {

ZORVWIN_API const zorvwin_binding* zorvwin_window_of(const void* window) {
  std::lock_guard<std::recursive_mutex> hold(lock());
  Window* w = find(static_cast<HWND>(const_cast<void*>(window)));
  // Points into the Window itself, so it is valid only while that window exists.
  return w ? &w->binding : nullptr;
}

ZORVWIN_API DWORD WINAPI GetLastError(void) { return t_last_error; }
ZORVWIN_API void WINAPI SetLastError(DWORD code) { t_last_error = code; }

ZORVWIN_API HMODULE WINAPI GetModuleHandleA(LPCSTR name) {
  // The program's own image: any stable non-null value will do, as nothing reads behind it.
  static char image;
  // Only a null name, meaning the program itself, has a module here.
  if (name) {
    t_last_error = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  return reinterpret_cast<HMODULE>(&image);
}

ZORVWIN_API ATOM WINAPI RegisterClassA(const WNDCLASSA* c) {
  if (!c) {
    t_last_error = ERROR_INVALID_PARAMETER;
    return 0;
  }
  return register_class(c->lpszClassName, c->lpfnWndProc, c->style, c->hCursor);
}

ZORVWIN_API ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* c) {
  // cbSize tells the caller's structure from one of another layout before its fields are read.
  if (!c || c->cbSize != sizeof(WNDCLASSEXA)) {
    t_last_error = ERROR_INVALID_PARAMETER;
    return 0;
  }
  return register_class(c->lpszClassName, c->lpfnWndProc, c->style, c->hCursor);
}

ZORVWIN_API BOOL WINAPI UnregisterClassA(LPCSTR name, HINSTANCE) {
  std::lock_guard<std::recursive_mutex> hold(lock());
  auto it = class_of(name);
  if (it == classes().end()) {
    t_last_error = ERROR_CLASS_DOES_NOT_EXIST;
    return FALSE;
  }
  // Windows already made go on working, since each keeps its own copy of the procedure and class
  // name.
  classes().erase(it);
  return TRUE;
}

// Works in two stages. Under the lock the Window is built, given its pixels and entered in
// windows(). Then, with the lock released, its procedure is sent the creation messages, and any of
// those calls may destroy it.
ZORVWIN_API HWND WINAPI CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y,
                                        int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                        LPVOID param) {
  HWND hwnd;
  CREATESTRUCTA cs{};
  {
    std::lock_guard<std::recursive_mutex> hold(lock());
    auto found = class_of(class_name);
    if (found == classes().end()) {
      t_last_error = ERROR_CLASS_DOES_NOT_EXIST;
      return nullptr;
    }
    const WindowClass& c = found->second;
    auto w = std::make_unique<Window>();
    // Handles run 0x10020, 0x10040 and so on; a window the backend cannot create still uses up its
    // number.
    hwnd = reinterpret_cast<HWND>(g_next_handle);
    g_next_handle += 0x20;
    w->handle = hwnd;
    w->proc = c.proc;
    w->class_name = c.name;
    w->title = title ? title : "";
    w->style = style & ~static_cast<DWORD>(WS_VISIBLE);  // shown once made, as on Windows
    w->ex_style = ex_style;
    w->width = side(width, kDefaultWidth);
    w->height = side(height, kDefaultHeight);
    w->binding.set_client_size = binding_set_client_size;
    // The window is not in the map yet, so a failure only frees it and no message has been sent.
    if (!backend().create(*w)) {
      t_last_error = ERROR_INVALID_PARAMETER;
      return nullptr;
    }
    // CREATESTRUCTA puts cy before cx and y before x. The game sees the sizes already settled by
    // side(), but the style as it asked for it, WS_VISIBLE included.
    cs = CREATESTRUCTA{param,
                       instance,
                       menu,
                       parent,
                       w->height,
                       w->width,
                       y == CW_USEDEFAULT ? 0 : y,
                       x == CW_USEDEFAULT ? 0 : x,
                       static_cast<LONG>(style),
                       title,
                       class_name,
                       ex_style};
    // Must come before WM_NCCREATE: call() finds the procedure through this map and would
    // otherwise return 0, which reads as a refusal.
    windows()[hwnd] = std::move(w);
  }
  const LPARAM create = reinterpret_cast<LPARAM>(&cs);
  // WM_NCCREATE refuses with 0 and WM_CREATE with -1; after the first refusal WM_CREATE is not
  // sent.
  if (!call(hwnd, WM_NCCREATE, 0, create) || call(hwnd, WM_CREATE, 0, create) == -1) {
    // A window refused at creation was never fully there: WM_NCDESTROY only (Wine's answer).
    call(hwnd, WM_NCDESTROY, 0, 0);
    forget(hwnd);
    return nullptr;
  }
  // Each answer may have destroyed the window: it is looked up again after every call.
  call(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cs.cx, cs.cy));
  call(hwnd, WM_MOVE, 0, MAKELPARAM(cs.x, cs.y));
  // Tests the style as asked, because w->style lost WS_VISIBLE above. That also lets ShowWindow
  // see a change from hidden to shown.
  if ((style & WS_VISIBLE) && find(hwnd)) ShowWindow(hwnd, SW_SHOW);
  return find(hwnd) ? hwnd : nullptr;
}

ZORVWIN_API BOOL WINAPI DestroyWindow(HWND hwnd) {
  {
    std::lock_guard<std::recursive_mutex> hold(lock());
    Window* w = find(hwnd);
    if (!w || w->destroying) {
      t_last_error = ERROR_INVALID_WINDOW_HANDLE;
      return FALSE;
    }
    // A second DestroyWindow from inside WM_DESTROY now fails instead of recursing.
    w->destroying = true;
  }
  // Hiding comes first so the window gives up the focus while its procedure can still be called.
  ShowWindow(hwnd, SW_HIDE);
  call(hwnd, WM_DESTROY, 0, 0);
  call(hwnd, WM_NCDESTROY, 0, 0);
  // Last, since call() needs the window in the map to deliver the two messages above.
  forget(hwnd);
  return TRUE;
}

ZORVWIN_API BOOL WINAPI IsWindow(HWND hwnd) { return find(hwnd) != nullptr; }

ZORVWIN_API BOOL WINAPI ShowWindow(HWND hwnd, int command) {
  Window* w = find(hwnd);
  if (!w) {
    t_last_error = ERROR_INVALID_WINDOW_HANDLE;
    return FALSE;
  }
  // The return value is whether the window was visible before, not whether the call succeeded.
  const bool was = w->style & WS_VISIBLE;
  // Minimizing counts as hiding; every other command shows the window.
  const bool show = command != SW_HIDE && command != SW_MINIMIZE;
  if (show != was) {
    call(hwnd, WM_SHOWWINDOW, show, 0);
    // The WM_SHOWWINDOW handler may have destroyed the window, so the old pointer cannot be used.
    if (!(w = find(hwnd))) return was;
    if (show)
      w->style |= WS_VISIBLE;
    else
      w->style &= ~static_cast<DWORD>(WS_VISIBLE);
    w->visible = show;
    backend().show(*w, show);
  }
  // Runs even when the window was already visible, so showing it again brings back the focus. A
  // child window does not take it.
  if (show && !(w->style & WS_CHILD))
    activate(hwnd);
  else if (!show)
    deactivate(hwnd);
  return was;
}

ZORVWIN_API BOOL WINAPI IsWindowVisible(HWND hwnd) {
  Window* w = find(hwnd);
  return w && (w->style & WS_VISIBLE) ? TRUE : FALSE;
}

ZORVWIN_API BOOL WINAPI UpdateWindow(HWND hwnd) {
  if (find(hwnd)) return TRUE;
  t_last_error = ERROR_INVALID_WINDOW_HANDLE;
  return FALSE;
}

ZORVWIN_API BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text) {
  std::lock_guard<std::recursive_mutex> hold(lock());
  Window* w = find(hwnd);
  if (!w) {
    t_last_error = ERROR_INVALID_WINDOW_HANDLE;
    return FALSE;
  }
  w->title = text ? text : "";
  backend().set_title(*w);
  return TRUE;
}

ZORVWIN_API int WINAPI GetWindowTextA(HWND hwnd, LPSTR out, int size) {
  std::lock_guard<std::recursive_mutex> hold(lock());
  Window* w = find(hwnd);
  if (!w || !out || size <= 0) {
    if (!w) t_last_error = ERROR_INVALID_WINDOW_HANDLE;
    return 0;
  }
  // Leaves room for the terminator: with size 5, a title of 7 characters gives 4 and returns 4.
  // The check on size above keeps size - 1 from going negative.
  const size_t n = std::min(w->title.size(), static_cast<size_t>(size - 1));
  std::memcpy(out, w->title.data(), n);
  out[n] = '\0';
  return static_cast<int>(n);
}

ZORVWIN_API BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD, BOOL, DWORD) {
  if (!rect) {
    t_last_error = ERROR_INVALID_PARAMETER;
    return FALSE;
  }
  // The rectangle stays as it is: CreateWindowExA takes its width and height as the client area,
  // so no frame is added.
  return TRUE;
}

ZORVWIN_API BOOL WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) {
  return AdjustWindowRectEx(rect, style, menu, 0);
}

ZORVWIN_API BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect) {
  std::lock_guard<std::recursive_mutex> hold(lock());
  Window* w = find(hwnd);
  if (!w || !rect) {
    t_last_error = w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE;
    return FALSE;
  }
  *rect = RECT{0, 0, w->width, w->height};
  return TRUE;
}

ZORVWIN_API LONG_PTR WINAPI SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  std::lock_guard<std::recursive_mutex> hold(lock());
  Window* w = find(hwnd);
  if (!w || index != GWLP_USERDATA) {
    t_last_error = w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE;
    // 0 can also be a real old value, and success does not clear the last error. A caller that
    // must tell them apart sets it to 0 beforehand.
    return 0;
  }
  LONG_PTR old = w->user_data;
  w->user_data = value;
  return old;
}

ZORVWIN_API LONG_PTR WINAPI GetWindowLongPtrA(HWND hwnd, int index) {
  std::lock_guard<std::recursive_mutex> hold(lock());
  Window* w = find(hwnd);
  if (!w || index != GWLP_USERDATA) {
    t_last_error = w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE;
    return 0;
  }
  return w->user_data;
}

// One focus answers for the active, focused and foreground window alike.
ZORVWIN_API HWND WINAPI GetActiveWindow(void) { return focus(); }
ZORVWIN_API HWND WINAPI GetFocus(void) { return focus(); }
ZORVWIN_API HWND WINAPI GetForegroundWindow(void) { return focus(); }

ZORVWIN_API HWND WINAPI SetFocus(HWND hwnd) {
  HWND old = focus();
  if (hwnd && !find(hwnd)) {
    t_last_error = ERROR_INVALID_WINDOW_HANDLE;
    return nullptr;
  }
  // Null is allowed and takes the focus from the window that has it.
  set_focus_window(hwnd);
  return old;
}

ZORVWIN_API BOOL WINAPI SetForegroundWindow(HWND hwnd) {
  if (!find(hwnd)) return FALSE;
  activate(hwnd);
  return TRUE;
}

ZORVWIN_API LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCCREATE:
      // CreateWindowExA reads 0 as a refusal, so a window whose procedure passes this message on
      // depends on TRUE.
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSKEYDOWN:
      // Alt+F4 closes the window, through the game's own WM_CLOSE.
      if (wparam == VK_F4) SendMessageA(hwnd, WM_CLOSE, 0, 0);
      return 0;
    default:
      return 0;
  }
}

ZORVWIN_API LRESULT WINAPI SendMessageA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!find(hwnd)) {
    t_last_error = ERROR_INVALID_WINDOW_HANDLE;
    return 0;
  }
  // Runs the procedure at once on the calling thread, past anything waiting in the queue.
  return call(hwnd, message, wparam, lparam);
}

ZORVWIN_API HCURSOR WINAPI LoadCursorA(HINSTANCE, LPCSTR name) {
  // The handle is the name itself: non-null, and never looked behind.
  return predefined(name, 32512, 32651) ? reinterpret_cast<HCURSOR>(const_cast<char*>(name)) : nullptr;
}

ZORVWIN_API HICON WINAPI LoadIconA(HINSTANCE, LPCSTR name) {
  return predefined(name, 32512, 32518) ? reinterpret_cast<HICON>(const_cast<char*>(name)) : nullptr;
}

ZORVWIN_API HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  std::lock_guard<std::recursive_mutex> hold(lock());
  HCURSOR old = g_cursor;
  g_cursor = cursor;
  return old;
}

ZORVWIN_API int WINAPI ShowCursor(BOOL show) {
  int count;
  {
    std::lock_guard<std::recursive_mutex> hold(lock());
    // A count, not a switch: from 0, two hides give -2, the first show gives -1 and the cursor
    // stays hidden, and the second gives 0 and shows it.
    count = g_cursor_count += show ? 1 : -1;
  }
  backend().show_cursor(count >= 0);
  return count;
}

ZORVWIN_API int WINAPI MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  std::fprintf(stderr, "%s: %s\n", caption ? caption : "Error", text ? text : "");
  // Pushes the text out before the game goes on, which after an error box may be straight to its
  // exit.
  std::fflush(stderr);
  // Nobody is there to answer: the box's first button.
  switch (type & 0xf) {
    case MB_YESNO:
      return IDYES;
    default:
      return IDOK;
  }
}

}  // extern "C"
