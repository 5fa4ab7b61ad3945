// The message queue: messages posted to a window or the thread, in order;
// WM_QUIT once asked for and the posted ones are out; then device input.
#include <condition_variable>

#include "state.h"

namespace zorvwin {
namespace {

std::deque<Queued> g_posted, g_input;
bool g_quit = false;
int g_quit_code = 0;
std::condition_variable_any g_arrived;

const HWND kThreadOnly = reinterpret_cast<HWND>(-1);
// Wine holds far more posted messages than Windows's quota of 10000, and the
// stand-in follows it; this bound only keeps a queue nobody reads from
// taking all memory (about 50 MB).
constexpr size_t kMostPosted = 1000000;

bool wanted(const MSG& m, HWND hwnd, UINT first, UINT last) {
  if (hwnd == kThreadOnly && m.hwnd) return false;
  if (hwnd && hwnd != kThreadOnly && m.hwnd != hwnd) return false;
  return (first == 0 && last == 0) || (m.message >= first && m.message <= last);
}

// Takes (or copies) the first wanted message; the lock is held.
bool take(MSG* out, HWND hwnd, UINT first, UINT last, bool remove) {
  for (auto it = g_posted.begin(); it != g_posted.end(); ++it) {
    if (!wanted(it->msg, hwnd, first, last)) continue;
    *out = it->msg;
    if (remove) g_posted.erase(it);
    return true;
  }
  if (g_quit && ((first == 0 && last == 0) || (WM_QUIT >= first && WM_QUIT <= last))) {
    *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(g_quit_code), 0, now_ms(), cursor()};
    if (remove) g_quit = false;
    return true;
  }
  for (auto it = g_input.begin(); it != g_input.end(); ++it) {
    if (!wanted(it->msg, hwnd, first, last)) continue;
    *out = it->msg;
    if (remove) {
      if (it->key) set_sync_key(it->key, it->down);
      g_input.erase(it);
    }
    return true;
  }
  return false;
}

bool peek(MSG* out, HWND hwnd, UINT first, UINT last, bool remove) {
  std::lock_guard<std::recursive_mutex> hold(lock());
  return take(out, hwnd, first, last, remove);
}

}  // namespace

bool post(const MSG& msg) {
  {
    std::lock_guard<std::recursive_mutex> hold(lock());
    if (g_posted.size() >= kMostPosted) return false;
    g_posted.push_back(Queued{msg});
  }
  g_arrived.notify_all();
  return true;
}

void post_input(UINT message, WPARAM wparam, LPARAM lparam, int key, bool down) {
  {
    std::lock_guard<std::recursive_mutex> hold(lock());
    if (key) set_async_key(key, down);
    HWND to = focus();
    if (!to) {
      // Nobody reads it, yet the state a later GetKeyState sees follows the device.
      if (key) set_sync_key(key, down);
      return;
    }
    if (g_input.size() >= kMostPosted) return;  // nobody reads: the oldest input stays, as a full device buffer
    g_input.push_back(Queued{MSG{to, message, wparam, lparam, now_ms(), cursor()}, key, down});
  }
  g_arrived.notify_all();
}

void drop_messages_of(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> hold(lock());
  for (auto* q : {&g_posted, &g_input})
    for (auto it = q->begin(); it != q->end();) it = it->msg.hwnd == hwnd ? q->erase(it) : it + 1;
}

void wake() { g_arrived.notify_all(); }

}  // namespace zorvwin

using namespace zorvwin;

extern "C" {

ZORVWIN_API BOOL WINAPI PeekMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove) {
  if (!msg) return FALSE;
  if (peek(msg, hwnd, first, last, remove & PM_REMOVE)) return TRUE;
  backend().pump(0);
  return peek(msg, hwnd, first, last, remove & PM_REMOVE);
}

ZORVWIN_API BOOL WINAPI GetMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (hwnd && hwnd != kThreadOnly && !find(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  // Device events are looked at every few milliseconds; a post wakes the wait at once.
  constexpr int kPumpMs = 5;
  for (;;) {
    backend().pump(0);
    std::unique_lock<std::recursive_mutex> hold(lock());
    if (take(msg, hwnd, first, last, true)) return msg->message != WM_QUIT;
    g_arrived.wait_for(hold, std::chrono::milliseconds(kPumpMs));
    if (take(msg, hwnd, first, last, true)) return msg->message != WM_QUIT;
  }
}

ZORVWIN_API BOOL WINAPI PostMessageA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (hwnd && !find(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (!post(MSG{hwnd, message, wparam, lparam, now_ms(), cursor()})) {
    SetLastError(ERROR_NOT_ENOUGH_QUOTA);
    return FALSE;
  }
  return TRUE;
}

ZORVWIN_API void WINAPI PostQuitMessage(int code) {
  {
    std::lock_guard<std::recursive_mutex> hold(lock());
    g_quit = true;
    g_quit_code = code;
  }
  wake();
}

ZORVWIN_API BOOL WINAPI TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  const UINT m = msg->message;
  // Any key message counts as translated, whether it types a character or not.
  if (m == WM_KEYUP || m == WM_SYSKEYUP) return TRUE;
  if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN) return FALSE;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const char c = character_of(static_cast<int>(msg->wParam), shift);
  if (!c) return TRUE;
  // With Alt held the character is WM_SYSCHAR, for menus' accelerators.
  const UINT message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  post(MSG{msg->hwnd, message, static_cast<WPARAM>(static_cast<unsigned char>(c)), msg->lParam, msg->time, msg->pt});
  return TRUE;
}

ZORVWIN_API LRESULT WINAPI DispatchMessageA(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  if (!find(msg->hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return call(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

}  // extern "C"
