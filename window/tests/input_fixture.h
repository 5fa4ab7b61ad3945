// A visible window with the focus, and device input fed to it with
// SendInput, as a test plays a game without a player.
#pragma once

#include <windows.h>
#include <windowsx.h>

#include <gtest/gtest.h>

#include <vector>

namespace zorvtest {

inline std::vector<UINT> g_seen;  // the messages the window procedure saw

inline LRESULT CALLBACK input_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  g_seen.push_back(message);
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

class InputTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = input_proc;
    wc.lpszClassName = "zorv_input";
    // Once for the process: a derived suite sets up again.
    if (!RegisterClassA(&wc)) {
      ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    }
  }

  void SetUp() override {
    window_ = CreateWindowExA(0, "zorv_input", "zorv input", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    // Device input goes to the foreground window, which a desktop may settle a little later.
    SetForegroundWindow(window_);
    for (int i = 0; i < 200 && (GetForegroundWindow() != window_ || GetFocus() != window_); ++i) {
      drain();
      Sleep(10);
    }
    ASSERT_EQ(GetForegroundWindow(), window_);
    ASSERT_EQ(GetFocus(), window_);
    drain();
    g_seen.clear();
  }

  void TearDown() override {
    if (IsWindow(window_)) DestroyWindow(window_);
    drain();
  }

  static std::vector<MSG> drain() {
    std::vector<MSG> out;
    MSG m;
    for (int i = 0; i < 1000 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++i) out.push_back(m);
    return out;
  }

  // Input messages only: a display adds window events of its own.
  static std::vector<MSG> input() {
    std::vector<MSG> out;
    for (const MSG& m : drain())
      if ((m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) ||
          (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST))
        out.push_back(m);
    return out;
  }

  static void key(WORD vk, bool down) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    ASSERT_EQ(SendInput(1, &in, sizeof in), 1u);
  }

  static void button(DWORD flags) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    ASSERT_EQ(SendInput(1, &in, sizeof in), 1u);
  }

  HWND window_ = nullptr;
};

}  // namespace zorvtest
