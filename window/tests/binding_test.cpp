// The window a game makes is the one the libraries use: zorvgraph draws into
// it (under Xvfb into its SDL window, made by CreateWindowExA, no second
// one), a mode set on it is its client size, and it may go before the
// libraries do; zorv_snd takes it too.
#include <windows.h>
#include <windowsx.h>

#include <SDL.h>
#include <gtest/gtest.h>
#include <zorv_snd.h>
#include <zorvgraph.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool full_screen() {
  const char* v = std::getenv("ZORV_FULLSCREEN");
  return v && std::strcmp(v, "1") == 0;
}

bool on_display() {
  const char* v = std::getenv("ZORV_VIDEO");
  return v && std::strcmp(v, "headless") != 0 && std::getenv("DISPLAY");
}

std::vector<LPARAM> g_sizes;  // every WM_SIZE's lParam

LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_SIZE) g_sizes.push_back(lparam);
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

// The SDL windows that exist, by title.
std::vector<SDL_Window*> sdl_windows(const char* title) {
  std::vector<SDL_Window*> out;
  for (Uint32 id = 1; id < 64; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id))
      if (!title || std::strcmp(SDL_GetWindowTitle(w), title) == 0) out.push_back(w);
  return out;
}

// Takes messages until one of the kind wanted (into *out), for up to 2.5 s.
bool wait_for(UINT message, MSG* out) {
  for (int i = 0; i < 500; ++i) {
    while (PeekMessageA(out, nullptr, 0, 0, PM_REMOVE))
      if (out->message == message) return true;
    Sleep(5);
  }
  return false;
}

class BindingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = "zorv_binding";
    // Once for the process: a derived suite sets up again.
    if (!RegisterClassA(&wc)) {
      ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    }
  }

  void SetUp() override {
    g_sizes.clear();
    window_ = CreateWindowExA(0, "zorv_binding", "zorv game", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    g_sizes.clear();
  }

  void TearDown() override {
    if (IsWindow(window_)) DestroyWindow(window_);
  }

  HWND window_ = nullptr;
};

TEST_F(BindingTest, ModeSetOnTheWindowIsItsClientArea) {
  ASSERT_EQ(zorv_graph_init(window_), 1);
  ASSERT_EQ(zorv_graph_set_mode(320, 240, 32), 1);
  RECT r{};
  ASSERT_TRUE(GetClientRect(window_, &r));
  EXPECT_EQ(r.right, 320);
  EXPECT_EQ(r.bottom, 240);
  ASSERT_FALSE(g_sizes.empty());
  EXPECT_EQ(g_sizes.back(), MAKELPARAM(320, 240));
  EXPECT_EQ(zorv_graph_flip(), 0);
  EXPECT_EQ(zorv_graph_kill(), 0);
  EXPECT_TRUE(IsWindow(window_)) << "the library never destroys the game's window";
}

TEST_F(BindingTest, DisplayDrawsIntoTheGamesSdlWindow) {
  if (!on_display()) GTEST_SKIP() << "needs a display (run under Xvfb with ZORV_VIDEO=sdl or auto)";
  const std::vector<SDL_Window*> mine = sdl_windows("zorv game");
  ASSERT_EQ(mine.size(), 1u) << "CreateWindowExA makes the SDL window";
  const size_t before = sdl_windows(nullptr).size();
  ASSERT_EQ(zorv_graph_init(window_), 1);
  ASSERT_EQ(zorv_graph_set_mode(320, 240, 16), 1);
  EXPECT_EQ(sdl_windows(nullptr).size(), before) << "the display made a window of its own";
  if (full_screen()) {
    EXPECT_TRUE(SDL_GetWindowFlags(mine[0]) & SDL_WINDOW_FULLSCREEN_DESKTOP) << "full screen takes the window over";
  } else {
    int w = 0, h = 0;
    SDL_GetWindowSize(mine[0], &w, &h);
    EXPECT_GT(w, 0);
    EXPECT_EQ(w % 320, 0) << "the mode, scaled by a whole number";
    EXPECT_EQ(w / 320, h / 240);
  }
  EXPECT_NE(SDL_GetRenderer(mine[0]), nullptr);
  EXPECT_EQ(zorv_graph_flip(), 0);
  EXPECT_EQ(zorv_graph_kill(), 0);
}

// However the window is scaled (or full screen, with borders), the game reads
// positions in its own pixels: from SDL's events and from a real click.
TEST_F(BindingTest, MousePositionsArriveInGamePixels) {
  if (!on_display()) GTEST_SKIP() << "needs a display (run under Xvfb with ZORV_VIDEO=sdl or auto)";
  const std::vector<SDL_Window*> mine = sdl_windows("zorv game");
  ASSERT_EQ(mine.size(), 1u);
  ASSERT_EQ(zorv_graph_init(window_), 1);
  ASSERT_EQ(zorv_graph_set_mode(320, 240, 32), 1);
  ASSERT_EQ(zorv_graph_flip(), 0);
  SDL_Renderer* renderer = SDL_GetRenderer(mine[0]);
  ASSERT_NE(renderer, nullptr);
  // What the mode change itself moved (the pointer over a window of a new size) goes first.
  MSG m{};
  for (int i = 0; i < 40; ++i) {
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    Sleep(5);
  }
  // The middle of game pixel (100, 50) in the window's own pixels.
  int x = 0, y = 0;
  SDL_RenderLogicalToWindow(renderer, 100.5f, 50.5f, &x, &y);
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = SDL_GetWindowID(mine[0]);
  e.motion.x = x;
  e.motion.y = y;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  ASSERT_TRUE(wait_for(WM_MOUSEMOVE, &m));
  EXPECT_EQ(GET_X_LPARAM(m.lParam), 100);
  EXPECT_EQ(GET_Y_LPARAM(m.lParam), 50);

  if (std::system("command -v xdotool >/dev/null") == 0) {
    SDL_RenderLogicalToWindow(renderer, 200.5f, 120.5f, &x, &y);
    const std::string command = "xdotool search --name '^zorv game$' mousemove --window %1 " + std::to_string(x) + " " +
                                std::to_string(y) + " click 1 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(wait_for(WM_LBUTTONDOWN, &m));
    EXPECT_EQ(GET_X_LPARAM(m.lParam), 200);
    EXPECT_EQ(GET_Y_LPARAM(m.lParam), 120);
    EXPECT_EQ(m.wParam & MK_LBUTTON, static_cast<WPARAM>(MK_LBUTTON));
  }
  EXPECT_EQ(zorv_graph_kill(), 0);
}

// The usual order at the end of a Windows game: WM_DESTROY first, the libraries after.
TEST_F(BindingTest, WindowMayGoBeforeTheLibraries) {
  ASSERT_EQ(zorv_graph_init(window_), 1);
  ASSERT_EQ(zorv_snd_init(window_), 0);
  ASSERT_EQ(zorv_graph_set_mode(320, 240, 32), 1);
  ASSERT_TRUE(DestroyWindow(window_));
  EXPECT_EQ(zorv_graph_flip(), 0);
  EXPECT_EQ(zorv_graph_kill(), 0);
  zorv_snd_kill();
}

// A pointer that is no zorvwin window still gets a display of the stand-in's own.
TEST_F(BindingTest, AnyOtherPointerKeepsWorking) {
  static int token;
  ASSERT_EQ(zorv_graph_init(reinterpret_cast<zorv_window>(&token)), 1);
  ASSERT_EQ(zorv_graph_set_mode(320, 240, 32), 1);
  RECT r{};
  ASSERT_TRUE(GetClientRect(window_, &r));
  EXPECT_EQ(r.right, 640) << "the game's window was not the one bound";
  EXPECT_EQ(zorv_graph_flip(), 0);
  EXPECT_EQ(zorv_graph_kill(), 0);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
