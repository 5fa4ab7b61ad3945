// Device input as the platform delivers it to a game's window: SendInput
// and SetCursorPos become the messages a Windows game reads, with the key
// state following the messages taken. The same checks run over libzorvwin
// (headless, and over SDL under Xvfb) and under Wine over user32.
#include <algorithm>
#include <string>

#include "input_fixture.h"

namespace {

using zorvtest::g_seen;
using zorvtest::InputTest;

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

// The buttons come in order, each with its position and the buttons held.
// The moves are less certain: Windows repeats one when nothing moved, and
// Wine in its desktop reports a SetCursorPos again when the X server echoes
// the pointer warp, even after the input that followed (on a busy machine
// the first report too), and takes the cursor back there. So each place the
// cursor took has its move, anywhere in the sequence and at most twice, no
// move goes where the cursor never was, and the cursor ends where the last
// message put it.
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
  } kButtons[] = {
      {WM_LBUTTONDOWN, MK_LBUTTON, 10, 20},
      {WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, 300, 5},
      {WM_LBUTTONUP, MK_RBUTTON, 300, 5},
      {WM_RBUTTONUP, 0, 300, 5},
  };
  constexpr size_t kCount = sizeof kButtons / sizeof kButtons[0];
  // The cursor read with every message up to it taken: none came meanwhile.
  std::vector<MSG> got = input();
  POINT cursor{};
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(GetCursorPos(&cursor));
    const std::vector<MSG> more = input();
    if (more.empty()) break;
    got.insert(got.end(), more.begin(), more.end());
  }
  ASSERT_TRUE(ScreenToClient(window_, &cursor));
  size_t next = 0;
  int moves_at_first = 0, moves_at_second = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    const MSG& m = got[i];
    const int x = GET_X_LPARAM(m.lParam), y = GET_Y_LPARAM(m.lParam);
    if (m.message == WM_MOUSEMOVE) {
      moves_at_first += x == 10 && y == 20;
      moves_at_second += x == 300 && y == 5;
      EXPECT_TRUE((x == 10 && y == 20) || (x == 300 && y == 5))
          << "a move to " << x << "," << y << ", where the cursor never was";
      EXPECT_EQ(m.wParam & ~static_cast<WPARAM>(MK_LBUTTON | MK_RBUTTON), 0u);
      continue;
    }
    ASSERT_LT(next, kCount) << "a button message past the four: 0x" << std::hex << m.message;
    EXPECT_EQ(m.message, kButtons[next].message) << "out of order: 0x" << std::hex << m.message;
    EXPECT_EQ(m.wParam, kButtons[next].keys);
    EXPECT_EQ(x, kButtons[next].x);
    EXPECT_EQ(y, kButtons[next].y);
    ++next;
  }
  EXPECT_EQ(next, kCount) << "the button messages from message " << next << " on are missing";
  EXPECT_TRUE(moves_at_first >= 1 && moves_at_first <= 2) << moves_at_first << " moves to 10,20";
  EXPECT_TRUE(moves_at_second >= 1 && moves_at_second <= 2) << moves_at_second << " moves to 300,5";
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(cursor.x, GET_X_LPARAM(got.back().lParam));
  EXPECT_EQ(cursor.y, GET_Y_LPARAM(got.back().lParam));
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

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
