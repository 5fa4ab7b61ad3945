// Keys and the cursor: the state now (GetAsyncKeyState) and the state as of
// the input messages the game has taken (GetKeyState), and SendInput, the
// platform's own way to feed input as the devices would.
#include <windowsx.h>

#include <cstring>

#include "state.h"

namespace zorvwin {
namespace {

bool g_async[256];
bool g_sync[256];
bool g_toggled[256];
POINT g_cursor{0, 0};
bool g_alt_alone = false;  // Alt went down and no other key since

// The generic Shift, Control and Alt keys are down while either side is.
const struct {
  int generic, left, right;
} kSides[] = {{VK_SHIFT, VK_LSHIFT, VK_RSHIFT}, {VK_CONTROL, VK_LCONTROL, VK_RCONTROL}, {VK_MENU, VK_LMENU, VK_RMENU}};

void settle_sides(bool* state) {
  for (const auto& s : kSides) state[s.generic] = state[s.left] || state[s.right];
}

// The sides a generic key stands for when it alone is pressed.
int left_of(int vk) {
  for (const auto& s : kSides)
    if (s.generic == vk) return s.left;
  return vk;
}

// Keys that type a character, besides letters and digits, with and without Shift (a US layout).
const struct {
  int vk;
  char plain, shifted;
} kTyped[] = {
    {VK_SPACE, ' ', ' '}, {VK_RETURN, '\r', '\r'}, {VK_ESCAPE, 0x1b, 0x1b}, {VK_BACK, '\b', '\b'},
    {VK_TAB, '\t', '\t'}, {0xBA, ';', ':'},        {0xBB, '=', '+'},        {0xBC, ',', '<'},
    {0xBD, '-', '_'},     {0xBE, '.', '>'},        {0xBF, '/', '?'},        {0xC0, '`', '~'},
    {0xDB, '[', '{'},     {0xDC, '\\', '|'},       {0xDD, ']', '}'},        {0xDE, '\'', '"'},
};
const char kShiftedDigits[] = ")!@#$%^&*(";

bool valid_key(int vk) { return vk > 0 && vk < 256; }

}  // namespace

// A generic key (VK_SHIFT) pressed alone stands for its left side.
void set_key(bool* state, int vk, bool down) {
  state[vk] = down;
  state[left_of(vk)] = down;
  settle_sides(state);
}

void set_async_key(int vk, bool down) {
  if (valid_key(vk)) set_key(g_async, vk, down);
}

void set_sync_key(int vk, bool down) {
  if (!valid_key(vk)) return;
  if (down && !g_sync[vk]) g_toggled[vk] = !g_toggled[vk];
  set_key(g_sync, vk, down);
}

bool async_down(int vk) { return valid_key(vk) && g_async[vk]; }

void set_cursor(int x, int y) {
  std::lock_guard<std::recursive_mutex> hold(lock());
  g_cursor = POINT{x, y};
}

POINT cursor() {
  std::lock_guard<std::recursive_mutex> hold(lock());
  return g_cursor;
}

char character_of(int vk, bool shift) {
  if (vk >= 'A' && vk <= 'Z') return static_cast<char>(shift ? vk : vk - 'A' + 'a');
  if (vk >= '0' && vk <= '9') return shift ? kShiftedDigits[vk - '0'] : static_cast<char>(vk);
  for (const auto& t : kTyped)
    if (t.vk == vk) return shift ? t.shifted : t.plain;
  return 0;
}

WPARAM mouse_keys() {
  WPARAM k = 0;
  if (g_async[VK_LBUTTON]) k |= MK_LBUTTON;
  if (g_async[VK_RBUTTON]) k |= MK_RBUTTON;
  if (g_async[VK_MBUTTON]) k |= MK_MBUTTON;
  if (g_async[VK_SHIFT]) k |= MK_SHIFT;
  if (g_async[VK_CONTROL]) k |= MK_CONTROL;
  return k;
}

// A key pressed or released as a keyboard would report it: WM_SYSKEYDOWN and
// WM_SYSKEYUP while Alt is held (Alt itself included), and Alt's release is
// WM_SYSKEYUP only when no other key came between; lParam's repeat count 1,
// Alt held in bit 29, the previous state in bit 30, a release in bit 31.
void key_event(int vk, bool down) {
  if (!valid_key(vk)) return;
  std::lock_guard<std::recursive_mutex> hold(lock());
  const bool is_alt = vk == VK_MENU || vk == VK_LMENU || vk == VK_RMENU;
  const bool was_down = g_async[vk];
  set_async_key(vk, down);
  const bool alt_held = g_async[VK_MENU];
  if (down) g_alt_alone = is_alt && (was_down ? g_alt_alone : true);
  UINT message;
  if (is_alt && !down)
    message = g_alt_alone ? WM_SYSKEYUP : WM_KEYUP;
  else if (alt_held && !g_async[VK_CONTROL])
    message = down ? WM_SYSKEYDOWN : WM_SYSKEYUP;
  else
    message = down ? WM_KEYDOWN : WM_KEYUP;
  DWORD l = 1;
  if (alt_held) l |= 1u << 29;
  if (was_down || !down) l |= 1u << 30;
  if (!down) l |= 1u << 31;
  post_input(message, static_cast<WPARAM>(vk), static_cast<LPARAM>(l), vk, down);
}

// A button, or a move (button 0), at the cursor.
void mouse_event_at(UINT message, int button, bool down) {
  std::lock_guard<std::recursive_mutex> hold(lock());
  if (button) set_async_key(button, down);
  const POINT at = cursor();
  post_input(message, mouse_keys(), MAKELPARAM(at.x, at.y), button, down);
}

void mouse_moved(int x, int y) {
  std::lock_guard<std::recursive_mutex> hold(lock());
  if (g_cursor.x == x && g_cursor.y == y) return;
  set_cursor(x, y);
  mouse_event_at(WM_MOUSEMOVE, 0, false);
}

}  // namespace zorvwin

using namespace zorvwin;

extern "C" {

ZORVWIN_API SHORT WINAPI GetAsyncKeyState(int vk) {
  std::lock_guard<std::recursive_mutex> hold(lock());
  return static_cast<SHORT>(async_down(vk) ? 0x8000 : 0);
}

ZORVWIN_API SHORT WINAPI GetKeyState(int vk) {
  std::lock_guard<std::recursive_mutex> hold(lock());
  if (!valid_key(vk)) return 0;
  return static_cast<SHORT>((g_sync[vk] ? 0x8000 : 0) | (g_toggled[vk] ? 1 : 0));
}

ZORVWIN_API UINT WINAPI SendInput(UINT count, LPINPUT inputs, int size) {
  if (!inputs || size != static_cast<int>(sizeof(INPUT))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const struct {
    DWORD flag;
    UINT message;
    int button;
    bool down;
  } kButtons[] = {{MOUSEEVENTF_LEFTDOWN, WM_LBUTTONDOWN, VK_LBUTTON, true},
                  {MOUSEEVENTF_LEFTUP, WM_LBUTTONUP, VK_LBUTTON, false},
                  {MOUSEEVENTF_RIGHTDOWN, WM_RBUTTONDOWN, VK_RBUTTON, true},
                  {MOUSEEVENTF_RIGHTUP, WM_RBUTTONUP, VK_RBUTTON, false}};
  for (UINT i = 0; i < count; ++i) {
    const INPUT& in = inputs[i];
    if (in.type == INPUT_KEYBOARD) {
      key_event(in.ki.wVk, !(in.ki.dwFlags & KEYEVENTF_KEYUP));
    } else if (in.type == INPUT_MOUSE) {
      for (const auto& b : kButtons)
        if (in.mi.dwFlags & b.flag) mouse_event_at(b.message, b.button, b.down);
    }
  }
  wake();
  return count;
}

ZORVWIN_API BOOL WINAPI GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  std::lock_guard<std::recursive_mutex> hold(lock());
  *point = cursor();
  return TRUE;
}

ZORVWIN_API BOOL WINAPI SetCursorPos(int x, int y) {
  mouse_moved(x, y);
  wake();
  return TRUE;
}

// Every window's client area starts at the screen's origin here.
ZORVWIN_API BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT point) { return find(hwnd) && point; }
ZORVWIN_API BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT point) { return find(hwnd) && point; }

}  // extern "C"
