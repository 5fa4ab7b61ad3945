// The sdl display backend under Xvfb: what the window shows, captured from
// the X server with xwd, is the frame the library's own screenshot holds; a
// click sent with xdotool reads back in game pixels; the window carries its
// title; a game that never reads its events still ends on a signal.
// CMake runs the cases in the environments they need (see CMakeLists.txt).
#include <SDL.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zorvgraph.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bmp_file.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;
int window_token;

bool env_is(const char* name, const char* value) {
  const char* v = std::getenv(name);
  return v && std::strcmp(v, value) == 0;
}

// An X window dump: pixels as 0x00RRGGBB.
struct Capture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

int shift_of(uint32_t mask) {
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

Capture read_xwd(const std::string& path) {
  Capture c;
  std::vector<uint8_t> f = bmp::read_file(path);
  if (f.size() < 100) return c;
  const uint32_t header = be32(f, 0), width = be32(f, 16), height = be32(f, 20), order = be32(f, 28);
  const uint32_t bpp = be32(f, 44), line = be32(f, 48), rmask = be32(f, 56), gmask = be32(f, 60), bmask = be32(f, 64),
                 ncolors = be32(f, 76);
  const size_t data = header + 12 * static_cast<size_t>(ncolors);
  EXPECT_EQ(bpp, 32u) << "expected a 24-bit X screen";
  if (bpp != 32 || f.size() < data + static_cast<size_t>(line) * height) return c;
  c.width = static_cast<int>(width);
  c.height = static_cast<int>(height);
  c.pixels.resize(static_cast<size_t>(width) * height);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* p = &f[data + y * line + 4 * x];
      uint32_t v = order == 0 ? (p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24)
                              : (static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
      c.pixels[static_cast<size_t>(y) * width + x] = ((v & rmask) >> shift_of(rmask)) << 16 |
                                                     ((v & gmask) >> shift_of(gmask)) << 8 |
                                                     ((v & bmask) >> shift_of(bmask));
    }
  return c;
}

// The title the window should carry: ZORV_TITLE, else the program's name.
std::string window_title() {
  const char* v = std::getenv("ZORV_TITLE");
  return v && *v ? v : program_invocation_short_name;
}

Capture capture_window() {
  std::string path = bmp::temp_path("window.xwd");
  std::string command = "xwd -silent -name '" + window_title() + "' -out '" + path + "'";
  if (std::system(command.c_str()) != 0) return Capture{};
  return read_xwd(path);
}

// The library's screenshot of the visible page, as 0x00RRGGBB, top row first.
std::vector<uint32_t> screenshot() {
  std::string path = bmp::temp_path("shot.bmp");
  EXPECT_EQ(zorv_graph_screenshot(path.c_str()), ZORV_GRAPH_DONE);
  std::vector<uint8_t> f = bmp::read_file(path);
  std::vector<uint32_t> out;
  const size_t stride = (3 * kWidth + 3) / 4 * 4;
  if (f.size() != 54 + stride * kHeight) return out;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t* p = &f[54 + (kHeight - 1 - y) * stride + 3 * x];
      out.push_back(static_cast<uint32_t>(p[2]) << 16 | p[1] << 8 | p[0]);
    }
  return out;
}

// Colour bars, a gradient and a sprite, then text straight onto the visible page.
void draw_scene() {
  const uint32_t bars[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x808080, 0xFF00FF, 0x00FFFF, 0x102030};
  const int bar = zorv_graph_create_virtual(40, 1);
  for (int i = 0; i < 8; ++i) {
    const int value = zorv_graph_mapRGB(bars[i] >> 16, bars[i] >> 8 & 0xFF, bars[i] & 0xFF);
    for (int x = 0; x < 40; ++x) zorv_graph_setpixel(bar, x, 0, value);
    for (int y = 0; y < 60; ++y) zorv_graph_blit(bar, 0, 0, 40, 1, 40 * i, y, -1);
  }
  for (int x = 0; x < kWidth; ++x)
    for (int y = 70; y < 80; ++y)
      zorv_graph_setpixel(0, x, y, zorv_graph_mapRGB(x * 255 / kWidth, 255 - x * 255 / kWidth, 128));
  zorv_graph_flip();
  zorv_text_out(8, 100, "Zorv on screen: 0123456789", 26);
}

// Every window pixel against its frame pixel; 16 bits may differ in how the
// low bits of a widened channel are filled.
void expect_window_shows(const std::vector<uint32_t>& frame, int depth) {
  const int tolerance = depth == 16 ? 7 : 0;
  Capture c;
  int mismatches = 0;
  std::string first;
  for (int attempt = 0; attempt < 10; ++attempt) {  // the X server may lag the present a little
    c = capture_window();
    ASSERT_GT(c.width, 0) << "no window named " << window_title();
    const bool fs = env_is("ZORV_FULLSCREEN", "1");
    const int scale = std::min(c.width / kWidth, c.height / kHeight);
    ASSERT_GE(scale, 1);
    if (!fs) {
      EXPECT_EQ(c.width, kWidth * scale);
      EXPECT_EQ(c.height, kHeight * scale);
    }
    const int ox = (c.width - kWidth * scale) / 2, oy = (c.height - kHeight * scale) / 2;
    mismatches = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const int fx = (x - ox) / scale, fy = (y - oy) / scale;
        const bool inside = x >= ox && y >= oy && fx < kWidth && fy < kHeight;
        const uint32_t want = inside ? frame[static_cast<size_t>(fy) * kWidth + fx] : 0;
        const uint32_t got = c.at(x, y);
        for (int shift : {0, 8, 16})
          if (std::abs(static_cast<int>(want >> shift & 0xFF) - static_cast<int>(got >> shift & 0xFF)) > tolerance) {
            if (mismatches++ == 0) {
              std::ostringstream m;
              m << "first at " << x << "," << y << " of " << c.width << "x" << c.height << ": want " << std::hex << want
                << ", shown " << got;
              first = m.str();
            }
            break;
          }
      }
    if (mismatches == 0) break;
    zorv_text_out(0, 0, "", 0);  // shows the page again
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(mismatches, 0) << "depth " << depth << ", " << first;
}

TEST(Window, ShowsTheFrameAtEveryDepth) {
  for (int depth : {16, 24, 32}) {
    SCOPED_TRACE(depth);
    ASSERT_EQ(zorv_graph_init(&window_token), ZORV_GRAPH_DONE);
    ASSERT_EQ(zorv_graph_set_mode(kWidth, kHeight, depth), ZORV_GRAPH_DONE);
    draw_scene();
    std::vector<uint32_t> frame = screenshot();
    ASSERT_EQ(frame.size(), static_cast<size_t>(kWidth) * kHeight);
    expect_window_shows(frame, depth);
    zorv_graph_kill();
  }
}

// At 8 bits only text can be drawn (the library writes no palettised pixels)
// and screenshots hold no rows; the same text at 32 bits gives the frame.
TEST(Window, ShowsEightBitsThroughThePalette) {
  std::vector<uint32_t> frame;
  for (int depth : {32, 8}) {
    ASSERT_EQ(zorv_graph_init(&window_token), ZORV_GRAPH_DONE);
    ASSERT_EQ(zorv_graph_set_mode(kWidth, kHeight, depth), ZORV_GRAPH_DONE);
    zorv_text_out(16, 200, "Palette: white on black", 23);
    if (depth == 32) frame = screenshot();
    if (depth == 8) expect_window_shows(frame, 8);
    zorv_graph_kill();
  }
}

// Where the page sits in a window capture: its whole-number scale and offset.
struct Placement {
  int scale, x, y;
};

Placement placement(const Capture& c) {
  const int scale = std::min(c.width / kWidth, c.height / kHeight);
  return {scale, (c.width - kWidth * scale) / 2, (c.height - kHeight * scale) / 2};
}

// The next button press SDL's queue holds, within about two seconds.
bool next_click(SDL_Point* at) {
  for (int tries = 0; tries < 100; ++tries) {
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        *at = {e.button.x, e.button.y};
        return true;
      }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(Window, ClicksReadBackInGamePixels) {
  ASSERT_EQ(zorv_graph_init(&window_token), ZORV_GRAPH_DONE);
  ASSERT_EQ(zorv_graph_set_mode(kWidth, kHeight, 32), ZORV_GRAPH_DONE);
  zorv_graph_flip();
  const Capture c = capture_window();
  ASSERT_GT(c.width, 0) << "no window named " << window_title();
  const Placement p = placement(c);
  ASSERT_GT(p.scale, 1) << "the window is not scaled, so the test shows nothing";
  const SDL_Point kPoints[] = {{0, 0}, {100, 50}, {kWidth - 1, kHeight - 1}, {kWidth / 2, kHeight - 1}};
  for (const SDL_Point& game : kPoints) {
    SCOPED_TRACE(testing::Message() << "game pixel " << game.x << "," << game.y);
    // The middle of the window pixels the game pixel covers.
    const int x = p.x + game.x * p.scale + p.scale / 2, y = p.y + game.y * p.scale + p.scale / 2;
    const std::string command = "xdotool search --name '^" + window_title() + "$' mousemove --window %1 " +
                                std::to_string(x) + " " + std::to_string(y) + " click 1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    SDL_Point got{-1, -1};
    ASSERT_TRUE(next_click(&got));
    EXPECT_EQ(got.x, game.x);
    EXPECT_EQ(got.y, game.y);
  }
  zorv_graph_kill();
}

// A child that runs the game of never_polls.cpp; its stdout is read here.
struct Child {
  pid_t pid = -1;
  int out = -1;

  Child(const char* title) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "ZORV_TITLE=", 11) != 0) env.push_back(*e);
    if (title) env.push_back(std::string("ZORV_TITLE=") + title);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    char* argv[] = {const_cast<char*>(ZORV_NEVER_POLLS), nullptr};
    if (posix_spawn(&pid, ZORV_NEVER_POLLS, &actions, nullptr, argv, envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_ends[1]);
    out = pipe_ends[0];
  }
  ~Child() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (out >= 0) close(out);
  }

  // Waits up to 20 s for the line the child prints once its window is up.
  bool shown() {
    pollfd p{out, POLLIN, 0};
    char line[16] = {};
    return poll(&p, 1, 20000) == 1 && read(out, line, sizeof line - 1) > 0 && std::strncmp(line, "shown", 5) == 0;
  }

  // Waits up to 10 s for the child to end; its wait status, or -1 if it runs on.
  int ended() {
    for (int tries = 0; tries < 200; ++tries) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }
};

bool window_named(const std::string& title) {
  const std::string command = "xdotool search --name '^" + title + "$' >/dev/null";
  for (int tries = 0; tries < 20; ++tries) {
    if (std::system(command.c_str()) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// SDL's own handlers would turn these signals into quit events that this
// game never reads, and it would play on.
TEST(Window, SignalsEndAGameThatNeverReadsEvents) {
  const struct {
    const char* zorv_title;  // null: unset
    const char* shown_title;
    int signal;
  } kCases[] = {
      {nullptr, "zorvgraph_never_polls", SIGINT},
      {"", "zorvgraph_never_polls", SIGTERM},
      {"Space Game", "Space Game", SIGINT},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "title " << c.shown_title << ", signal " << c.signal);
    Child child(c.zorv_title);
    ASSERT_GT(child.pid, 0) << "cannot start " << ZORV_NEVER_POLLS;
    ASSERT_TRUE(child.shown()) << "the game's window did not come up";
    EXPECT_TRUE(window_named(c.shown_title));
    ASSERT_EQ(kill(child.pid, c.signal), 0);
    const int status = child.ended();
    ASSERT_NE(status, -1) << "the game runs on after the signal";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "wait status " << status;
  }
}

TEST(NoDisplay, SdlWithoutADisplayMakesInitFail) {
  if (!env_is("ZORV_VIDEO", "sdl") || std::getenv("DISPLAY")) GTEST_SKIP() << "needs ZORV_VIDEO=sdl and no DISPLAY";
  EXPECT_EQ(zorv_graph_init(&window_token), ZORV_GRAPH_NO_DIRECTDRAW);
  EXPECT_EQ(zorv_graph_init(nullptr), ZORV_GRAPH_DONE);  // bookkeeping only still works
}

}  // namespace
