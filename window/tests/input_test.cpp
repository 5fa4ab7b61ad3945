// Device input as the stand-in delivers it: SendInput and SetCursorPos
// (the way a headless test plays a game), and under Xvfb SDL's own events and
// real key presses from xdotool. Each becomes the message a Windows game
// reads, with the key state following the messages taken.
#include <windows.h>
#include <windowsx.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool on_display() {
  const char* v = std::getenv("ZORV_VIDEO");
  return v && std::strcmp(v, "headless") != 0 && std::getenv("DISPLAY");
}

std::vector<UINT> g_seen;

LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  g_seen.push_back(message);
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

class InputTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = "zorv_input";
    // Once for the process: a derived suite sets up again.
    if (!RegisterClassA(&wc)) ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  }

  void SetUp() override {
    window_ = CreateWindowExA(0, "zorv_input", "zorv input", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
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

// lParam of a key message: repeat count in bits 0-15, Alt in 29, the
// previous state in 30, a release in 31.
constexpr LPARAM kRepeatOne = 1, kAlt = 1 << 29, kWasDown = 1 << 30;
constexpr LPARAM kReleased = static_cast<LPARAM>(0x80000000u);

TEST_F(InputTest, KeysBecomeKeyMessagesWithTheirFlags) {
  const struct {
    WORD vk;
    bool down;
    UINT message;
    LPARAM flags;
  } kPresses[] = {
      {VK_RIGHT, true, WM_KEYDOWN, kRepeatOne},
      {VK_RIGHT, true, WM_KEYDOWN, kRepeatOne | kWasDown},  // held: the keyboard repeats
      {VK_RIGHT, false, WM_KEYUP, kRepeatOne | kWasDown | kReleased},
      {VK_MENU, true, WM_SYSKEYDOWN, kRepeatOne | kAlt},
      {'X', true, WM_SYSKEYDOWN, kRepeatOne | kAlt},
      {'X', false, WM_SYSKEYUP, kRepeatOne | kAlt | kWasDown | kReleased},
      {VK_MENU, false, WM_KEYUP, kRepeatOne | kWasDown | kReleased},
      {VK_F12, true, WM_KEYDOWN, kRepeatOne},
      {VK_F12, false, WM_KEYUP, kRepeatOne | kWasDown | kReleased},
  };
  for (const auto& p : kPresses) key(p.vk, p.down);
  const std::vector<MSG> got = input();
  ASSERT_EQ(got.size(), sizeof kPresses / sizeof kPresses[0]);
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].hwnd, window_);
    EXPECT_EQ(got[i].message, kPresses[i].message);
    EXPECT_EQ(got[i].wParam, kPresses[i].vk);
    EXPECT_EQ(got[i].lParam & ~static_cast<LPARAM>(0x00ff0000), kPresses[i].flags) << std::hex << got[i].lParam;
  }
}

// GetAsyncKeyState sees the device at once; GetKeyState only once the game
// has taken the key's message.
TEST_F(InputTest, KeyStateFollowsTheMessagesTaken) {
  key(VK_SPACE, true);
  EXPECT_LT(GetAsyncKeyState(VK_SPACE), 0);
  EXPECT_GE(GetKeyState(VK_SPACE), 0);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
  EXPECT_GE(GetKeyState(VK_SPACE), 0) << "a message only looked at changes nothing";
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
  EXPECT_LT(GetKeyState(VK_SPACE), 0);
  key(VK_SPACE, false);
  EXPECT_GE(GetAsyncKeyState(VK_SPACE), 0);
  EXPECT_LT(GetKeyState(VK_SPACE), 0);
  drain();
  EXPECT_GE(GetKeyState(VK_SPACE), 0);
  // Either Shift makes VK_SHIFT down.
  key(VK_RSHIFT, true);
  EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
  key(VK_RSHIFT, false);
  EXPECT_GE(GetAsyncKeyState(VK_SHIFT), 0);
  drain();
}

TEST_F(InputTest, ShiftMakesTranslateTypeCapitals) {
  key(VK_SHIFT, true);
  key('Z', true);
  std::string typed;
  MSG m;
  for (int i = 0; i < 10 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
    TranslateMessage(&m);
    if (m.message == WM_CHAR) typed += static_cast<char>(m.wParam);
  }
  key('Z', false);
  key(VK_SHIFT, false);
  key('Z', true);
  for (int i = 0; i < 10 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
    TranslateMessage(&m);
    if (m.message == WM_CHAR) typed += static_cast<char>(m.wParam);
  }
  key('Z', false);
  EXPECT_EQ(typed, "Zz");
}

TEST_F(InputTest, AltF4ClosesTheWindowThroughDefWindowProc) {
  key(VK_MENU, true);
  key(VK_F4, true);
  MSG m;
  for (int i = 0; i < 10 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessageA(&m);
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_NE(std::find(g_seen.begin(), g_seen.end(), static_cast<UINT>(WM_CLOSE)), g_seen.end());
  key(VK_F4, false);
  key(VK_MENU, false);
}

TEST_F(InputTest, MouseMessagesCarryThePositionAndTheButtonsHeld) {
  ASSERT_TRUE(SetCursorPos(10, 20));
  button(MOUSEEVENTF_LEFTDOWN);
  ASSERT_TRUE(SetCursorPos(300, 5));
  button(MOUSEEVENTF_RIGHTDOWN);
  button(MOUSEEVENTF_LEFTUP);
  button(MOUSEEVENTF_RIGHTUP);
  const struct {
    UINT message;
    WPARAM keys;
    int x, y;
  } kExpected[] = {
      {WM_MOUSEMOVE, 0, 10, 20},          {WM_LBUTTONDOWN, MK_LBUTTON, 10, 20},
      {WM_MOUSEMOVE, MK_LBUTTON, 300, 5}, {WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, 300, 5},
      {WM_LBUTTONUP, MK_RBUTTON, 300, 5}, {WM_RBUTTONUP, 0, 300, 5},
  };
  const std::vector<MSG> got = input();
  ASSERT_EQ(got.size(), sizeof kExpected / sizeof kExpected[0]);
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].message, kExpected[i].message);
    EXPECT_EQ(got[i].wParam, kExpected[i].keys);
    EXPECT_EQ(GET_X_LPARAM(got[i].lParam), kExpected[i].x);
    EXPECT_EQ(GET_Y_LPARAM(got[i].lParam), kExpected[i].y);
  }
  POINT p{};
  ASSERT_TRUE(GetCursorPos(&p));
  ASSERT_TRUE(ScreenToClient(window_, &p));
  EXPECT_EQ(p.x, 300);
  EXPECT_EQ(p.y, 5);
}

// Input goes to the window with the focus: none, and it is not queued.
TEST_F(InputTest, InputWithoutAFocusedWindowIsDropped) {
  ShowWindow(window_, SW_HIDE);
  EXPECT_EQ(GetFocus(), nullptr);
  key('A', true);
  key('A', false);
  EXPECT_TRUE(input().empty());
  ShowWindow(window_, SW_SHOW);
  EXPECT_EQ(GetFocus(), window_);
  key('A', true);
  key('A', false);
  EXPECT_EQ(input().size(), 2u);
}

// Under Xvfb: the window is an SDL window, and SDL's events become messages.
class SdlInputTest : public InputTest {
 protected:
  void SetUp() override {
    if (!on_display()) GTEST_SKIP() << "needs a display (run under Xvfb with ZORV_VIDEO=sdl or auto)";
    InputTest::SetUp();
    sdl_window_ = nullptr;
    for (Uint32 id = 1; id < 64 && !sdl_window_; ++id)
      if (SDL_Window* w = SDL_GetWindowFromID(id))
        if (std::strcmp(SDL_GetWindowTitle(w), "zorv input") == 0) sdl_window_ = w;
    ASSERT_NE(sdl_window_, nullptr) << "CreateWindowExA made no SDL window";
  }

  void push(SDL_Event e) {
    e.key.windowID = SDL_GetWindowID(sdl_window_);  // the same place in every window event
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }

  // Messages until one of the wanted kind came, or the time is up.
  static std::vector<MSG> wait_for(UINT message, DWORD ms = 5000) {
    std::vector<MSG> got;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
      MSG m;
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        got.push_back(m);
        if (m.message == message) return got;
      }
      Sleep(5);
    }
    return got;
  }

  static bool has(const std::vector<MSG>& got, UINT message, WPARAM wparam) {
    for (const MSG& m : got)
      if (m.message == message && m.wParam == wparam) return true;
    return false;
  }

  SDL_Window* sdl_window_ = nullptr;
};

TEST_F(SdlInputTest, WindowTitleIsTheSdlWindowsTitle) {
  ASSERT_TRUE(SetWindowTextA(window_, "zorv renamed"));
  EXPECT_STREQ(SDL_GetWindowTitle(sdl_window_), "zorv renamed");
}

TEST_F(SdlInputTest, SdlEventsBecomeMessages) {
  const struct {
    SDL_Keycode sym;
    WPARAM vk;
  } kKeys[] = {{SDLK_LEFT, VK_LEFT},     {SDLK_a, 'A'},          {SDLK_5, '5'},           {SDLK_F3, VK_F3},
               {SDLK_ESCAPE, VK_ESCAPE}, {SDLK_SPACE, VK_SPACE}, {SDLK_RETURN, VK_RETURN}};
  for (const auto& k : kKeys) {
    SCOPED_TRACE(k.vk);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = k.sym;
    push(e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    push(e);
    const std::vector<MSG> got = wait_for(WM_KEYUP);
    EXPECT_TRUE(has(got, WM_KEYDOWN, k.vk));
    EXPECT_TRUE(has(got, WM_KEYUP, k.vk));
  }
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  push(close);
  const std::vector<MSG> got = wait_for(WM_CLOSE);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back().message, static_cast<UINT>(WM_CLOSE));
  EXPECT_EQ(got.back().hwnd, window_);
}

// A real key press on the X server, as a player makes it.
TEST_F(SdlInputTest, KeyPressedOnTheDisplayReachesTheWindow) {
  if (std::system("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "xdotool is not installed";
  wait_for(WM_NULL, 300);  // let the window map
  const std::string command =
      "xdotool search --name '^zorv input$' windowfocus --sync key --delay 20 Right space 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::vector<MSG> got = wait_for(WM_KEYUP);
  for (MSG& m : wait_for(WM_NULL, 300)) got.push_back(m);
  EXPECT_TRUE(has(got, WM_KEYDOWN, VK_RIGHT));
  EXPECT_TRUE(has(got, WM_KEYUP, VK_RIGHT));
  EXPECT_TRUE(has(got, WM_KEYDOWN, VK_SPACE));
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
