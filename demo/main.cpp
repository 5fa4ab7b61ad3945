// Zorv demo: a Windows program. WinMain reads the command line, opens the
// window the libraries draw into, and runs the message loop: each frame
// posts the script's input for that frame, lets the window procedure take
// every message, then steps and draws the game and waits for the frame's
// time. The game moves by frames, not by the clock, so N frames give the
// same picture wherever they run.
//
//   zorv_demo [--frames N] [--screenshot FILE] [--script FILE] [--host PORT | --join ADDRESS:PORT]
//             [--assets DIR] [--help]
#include <windows.h>
// After windows.h, whose types they take.
#include <mmsystem.h>
#include <windowsx.h>

#include <zorvcore.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game.h"
#include "options.h"
#include "report.h"
#include "run_folder.h"
#include "script.h"

namespace {

constexpr const char* kProgram = "zorv_demo";
constexpr const char* kClass = "ZorvDemoWindow";
// Exit statuses: a bad command line, and a run that could not go on.
constexpr int kBadUsage = 2, kFailed = 1;
constexpr double kFrameMs = 1000.0 / 60;

demo::Input input;  // the window procedure's, read by each step

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_KEYDOWN:
      if (wparam == VK_ESCAPE) {
        PostMessageA(window, WM_CLOSE, 0, 0);
        return 0;
      }
      input.held[wparam & 0xFF] = true;
      return 0;
    case WM_KEYUP:
      input.held[wparam & 0xFF] = false;
      return 0;
    case WM_KILLFOCUS:  // keys let go elsewhere never come back up here
      for (bool& held : input.held) held = false;
      return 0;
    case WM_LBUTTONDOWN:
      input.clicked = true;
      input.click_x = GET_X_LPARAM(lparam);
      input.click_y = GET_Y_LPARAM(lparam);
      return 0;
    case WM_SETCURSOR:
      SetCursor(nullptr);  // the game draws everything itself
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

HWND open_window(HINSTANCE instance) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = window_procedure;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = kClass;
  if (!RegisterClassA(&wc)) return nullptr;
  HWND window = CreateWindowExA(0, kClass, "Zorv demo", WS_POPUP | WS_VISIBLE, 0, 0, demo::kWidth, demo::kHeight,
                                nullptr, nullptr, instance, nullptr);
  if (window) {
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
  }
  return window;
}

// The script's events for this frame go to the window as a player's would.
void post_script(HWND window, const std::vector<demo::ScriptEvent>& script, size_t& next, long frame) {
  for (; next < script.size() && script[next].frame <= frame; ++next) {
    const demo::ScriptEvent& e = script[next];
    if (e.kind == demo::ScriptEvent::kClick)
      PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(e.x, e.y));
    else if (e.kind == demo::ScriptEvent::kKeyDown)
      PostMessageA(window, WM_KEYDOWN, e.key, 1);
    else
      PostMessageA(window, WM_KEYUP, e.key, static_cast<LPARAM>(0xC0000001u));
  }
}

// False once the window has gone.
bool take_messages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) return false;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return true;
}

bool read_file(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return true;
}

int usage_error(const std::string& wrong) {
  std::fprintf(stderr, "%s: %s\n", kProgram, wrong.c_str());
  std::fprintf(stderr, demo::kUsage, kProgram);
  return kBadUsage;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int) {
  demo::Options opt;
  const std::string wrong = demo::parse(demo::split_command_line(command_line), opt);
  if (!wrong.empty()) return usage_error(wrong);
  if (opt.help) {
    std::printf(demo::kUsage, kProgram);
    return 0;
  }
  std::vector<demo::ScriptEvent> script;
  if (!opt.script.empty()) {
    std::string text;
    if (!read_file(opt.script, text)) return usage_error("cannot read the script " + opt.script);
    const std::string bad = demo::read_script(text, script);
    if (!bad.empty()) return usage_error(opt.script + ", " + bad);
  }
  std::string why;
  const std::string folder = demo::enter_run_folder("demo-run", why);
  if (folder.empty()) {
    std::fprintf(stderr, "demo: %s\n", why.c_str());
    return kFailed;
  }

  zorv_logstd("demo: starting");
  demo::Game g;
  HWND window = open_window(instance);
  if (!window) {
    demo::complain("cannot open the window");
    return kFailed;
  }
  if (!demo::set_up(opt, window, g)) {
    demo::tear_down(g);
    DestroyWindow(window);
    return kFailed;
  }

  const DWORD start = timeGetTime();
  double due = 0;  // the next frame's time, in ms from start
  long frames = 0;
  size_t next_event = 0;
  while (opt.frames < 0 || frames < opt.frames) {
    post_script(window, script, next_event, frames);
    if (!take_messages()) break;
    demo::step(input, g);
    input.clicked = false;
    demo::draw(g);
    ++frames;
    // Behind: the next frame comes at once, and the game does not race to catch up.
    due += kFrameMs;
    const double now = timeGetTime() - start;
    if (due > now)
      Sleep(static_cast<DWORD>(due - now));
    else
      due = now;
  }
  const double seconds = (timeGetTime() - start) / 1000.0;
  const int status = demo::finish(opt, folder, frames, seconds, g);
  demo::send_report(
      {frames, g.runs, opt.screenshot, g.link.bytes_sent(), g.link.bytes_received(), g.clicked_x, g.clicked_y});
  demo::tear_down(g);
  if (IsWindow(window)) DestroyWindow(window);
  return status;
}
