// Under Xvfb the stand-in's windows are SDL windows: SDL's own events and
// real key presses from xdotool become the window's messages.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "input_fixture.h"

namespace {

using zorvtest::InputTest;

bool on_display() {
  const char* v = std::getenv("ZORV_VIDEO");
  return v && std::strcmp(v, "headless") != 0 && std::getenv("DISPLAY");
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

// The window's focus, as the desktop gives and takes it, reaches the procedure.
TEST_F(SdlInputTest, FocusChangesReachTheProcedure) {
  wait_for(WM_NULL, 300);  // the desktop's own focus events first
  const struct {
    Uint8 event;
    std::vector<UINT> sent;
    HWND focus;
  } kChanges[] = {
      {SDL_WINDOWEVENT_FOCUS_LOST, {WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS}, nullptr},
      {SDL_WINDOWEVENT_FOCUS_GAINED, {WM_ACTIVATEAPP, WM_ACTIVATE, WM_SETFOCUS}, window_},
  };
  for (const auto& c : kChanges) {
    SCOPED_TRACE(static_cast<int>(c.event));
    zorvtest::g_seen.clear();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = c.event;
    push(e);
    wait_for(WM_NULL, 100);
    std::vector<UINT> focus_messages;
    for (UINT m : zorvtest::g_seen)
      if (m == WM_ACTIVATE || m == WM_ACTIVATEAPP || m == WM_SETFOCUS || m == WM_KILLFOCUS) focus_messages.push_back(m);
    EXPECT_EQ(focus_messages, c.sent);
    EXPECT_EQ(GetFocus(), c.focus);
  }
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
