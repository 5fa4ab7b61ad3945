// The window and message behaviour a game relies on, stated as plain checks
// of the platform: on Linux they run over libzorvwin, under Wine over the
// real user32 and winmm, unchanged.
// windows.h first: the SDK's mmsystem.h and windowsx.h build on it.
#include <windows.h>

#include <mmsystem.h>
#include <windowsx.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Each call of the window procedure is kept here as it arrived. Tests make windows whose procedure
// appends to this record, then compare the record, or the messages taken from the queue, with the
// behaviour expected of the platform. Sent messages show only in the record; posted ones come out
// of the queue and reach the record only when a test dispatches them. The fixture empties both
// before a test, so one test's windows leave nothing for the next to count.
struct Seen {
  HWND hwnd;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

// What the recording window procedure saw, and how it answers WM_CREATE.
std::vector<Seen> g_seen;
// 0 lets creation go on; -1 makes CreateWindowExA end the window and return null.
LRESULT g_create_answer = 0;
LPVOID g_create_param = nullptr;
bool g_destroy_during_create = false;

// The call is recorded before it is handled, so messages nested in it, such as the WM_DESTROY of a
// DestroyWindow made during WM_CREATE, stand after it in g_seen. What is not answered here must
// reach DefWindowProcA: its TRUE for WM_NCCREATE lets creation continue, and its handling of
// WM_CLOSE destroys the window.
LRESULT CALLBACK recording_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  g_seen.push_back(Seen{hwnd, message, wparam, lparam});
  if (message == WM_CREATE) {
    // lParam points to a structure that is good only during this call, so the one field needed is
    // copied out.
    g_create_param = reinterpret_cast<CREATESTRUCTA*>(lparam)->lpCreateParams;
    if (g_destroy_during_create) DestroyWindow(hwnd);
    return g_create_answer;
  }
  // DefWindowProcA answers 0 to this message, so 4242 proves that a result came from this
  // procedure.
  if (message == WM_APP + 1) return 4242;
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

const char kClass[] = "zorv_conformance";

class WindowTest : public ::testing::Test {
 protected:
  // The class is registered once and stays for the whole suite; ClassesAreFoundByNameOrAtom needs
  // it there to have a second registration refused.
  static void SetUpTestSuite() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = recording_proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kClass;
    ASSERT_NE(RegisterClassA(&wc), 0);
  }

  void SetUp() override {
    // Taking messages can itself cause calls of the procedure, so the queue is emptied before the
    // record is cleared.
    drain();
    g_seen.clear();
    g_create_answer = 0;
    g_create_param = nullptr;
    g_destroy_during_create = false;
  }

  void TearDown() override {
    // Many tests destroy their windows themselves, so handles in made_ may already be invalid.
    for (HWND w : made_)
      if (IsWindow(w)) DestroyWindow(w);
    drain();
  }

  // Width and height are the outer size, frame included. A null result goes back to the test
  // unasserted, because some tests expect creation to fail; only real handles are kept for
  // TearDown.
  HWND make(DWORD style = WS_POPUP, LPVOID param = nullptr, int width = 320, int height = 200) {
    HWND w = CreateWindowExA(0, kClass, "zorv test", style, 0, 0, width, height, nullptr, nullptr,
                             GetModuleHandleA(nullptr), param);
    if (w) made_.push_back(w);
    return w;
  }

  // Every message the queue holds, taken with PeekMessageA.
  static std::vector<MSG> drain() {
    std::vector<MSG> out;
    MSG m;
    // The bound ends the loop if messages keep coming. It equals the 20000 posts of
    // ManyPostedMessagesKeepTheirOrder, which would fail with a lower one. Nothing is dispatched,
    // so the messages taken do not reach the procedure.
    for (int i = 0; i < 20000 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++i) out.push_back(m);
    return out;
  }

  // The messages the procedure saw, only those of interest, in order.
  static std::vector<UINT> seen_of(std::initializer_list<UINT> interesting) {
    std::vector<UINT> out;
    // Leaving out other messages frees the checks from whatever else a platform sends. Repeats
    // stay in, so a message sent twice fails the comparison.
    for (const Seen& s : g_seen)
      for (UINT i : interesting)
        if (s.message == i) out.push_back(s.message);
    return out;
  }

  std::vector<HWND> made_;
};

TEST_F(WindowTest, CreateSendsNcCreateThenCreateBeforeItReturns) {
  int param = 0;
  HWND w = make(WS_POPUP, &param);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(seen_of({WM_NCCREATE, WM_CREATE}), (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));
  // The procedure must be given the final handle even though CreateWindowExA has not returned it
  // yet.
  for (const Seen& s : g_seen) EXPECT_EQ(s.hwnd, w) << "message " << s.message;
  EXPECT_EQ(g_create_param, &param);
  EXPECT_TRUE(IsWindow(w));
  EXPECT_FALSE(IsWindowVisible(w));
}

// A window refused at creation never was: no WM_DESTROY, only WM_NCDESTROY.
TEST_F(WindowTest, CreateAnsweredMinusOneEndsTheWindow) {
  g_create_answer = -1;
  EXPECT_EQ(make(), nullptr);
  EXPECT_EQ(seen_of({WM_CREATE, WM_DESTROY, WM_NCDESTROY}), (std::vector<UINT>{WM_CREATE, WM_NCDESTROY}));
  // The caller got null, so the handle has to come from the record, and front() needs a record
  // that is not empty.
  ASSERT_FALSE(g_seen.empty());
  EXPECT_FALSE(IsWindow(g_seen.front().hwnd));
}

// A procedure may destroy its window while it is being made: creation then fails.
TEST_F(WindowTest, WindowDestroyedDuringCreateIsNoWindow) {
  g_destroy_during_create = true;
  // WS_VISIBLE is asked for so that WM_SHOWWINDOW would be due had creation gone on; without it
  // the check below would prove nothing. The answer to WM_CREATE is still 0, so only the
  // destruction makes creation fail.
  EXPECT_EQ(make(WS_POPUP | WS_VISIBLE), nullptr);
  EXPECT_EQ(seen_of({WM_CREATE, WM_DESTROY, WM_NCDESTROY}), (std::vector<UINT>{WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
  EXPECT_EQ(seen_of({WM_SHOWWINDOW}), std::vector<UINT>{}) << "nothing reaches a destroyed window";
  ASSERT_FALSE(g_seen.empty());
  EXPECT_FALSE(IsWindow(g_seen.front().hwnd));
}

TEST_F(WindowTest, ClassesAreFoundByNameOrAtom) {
  // The error is reset before each call expected to fail, so that a code left by an earlier call
  // cannot satisfy the check.
  SetLastError(0);
  EXPECT_EQ(CreateWindowExA(0, "zorv_no_such_class", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
  WNDCLASSEXA again{};
  again.cbSize = sizeof again;
  again.lpfnWndProc = recording_proc;
  again.hInstance = GetModuleHandleA(nullptr);
  again.lpszClassName = kClass;
  SetLastError(0);
  EXPECT_EQ(RegisterClassExA(&again), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  again.lpszClassName = "zorv_conformance_ex";
  const ATOM atom = RegisterClassExA(&again);
  // Atoms of registered names lie from 0xC000 up; a failed registration gives 0 and stops the test
  // here.
  ASSERT_GE(atom, 0xC000);
  HWND by_atom = CreateWindowExA(0, MAKEINTATOM(atom), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(by_atom, nullptr);
  // A class cannot be unregistered while a window of it exists, so this window goes first. It was
  // not made with make(), so TearDown would not destroy it either.
  if (by_atom) DestroyWindow(by_atom);
  EXPECT_TRUE(UnregisterClassA("zorv_conformance_ex", GetModuleHandleA(nullptr)));
  SetLastError(0);
  EXPECT_FALSE(UnregisterClassA("zorv_conformance_ex", GetModuleHandleA(nullptr)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
}

TEST_F(WindowTest, VisibleWindowIsShownAndActivated) {
  HWND w = make(WS_POPUP | WS_VISIBLE);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(IsWindowVisible(w));
  const std::vector<UINT> order = seen_of({WM_CREATE, WM_SHOWWINDOW, WM_ACTIVATEAPP, WM_SETFOCUS});
  EXPECT_EQ(order, (std::vector<UINT>{WM_CREATE, WM_SHOWWINDOW, WM_ACTIVATEAPP, WM_SETFOCUS}));
  EXPECT_EQ(GetActiveWindow(), w);
  EXPECT_EQ(GetFocus(), w);
  // ShowWindow answers whether the window was visible before.
  EXPECT_TRUE(ShowWindow(w, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(w));
  // FALSE here is no failure: it says that the window was hidden before the call.
  EXPECT_FALSE(ShowWindow(w, SW_SHOW));
  EXPECT_TRUE(UpdateWindow(w));
}

TEST_F(WindowTest, PopupClientAreaIsItsSize) {
  HWND w = make(WS_POPUP, nullptr, 320, 200);
  ASSERT_NE(w, nullptr);
  // Starting from -1 shows that the zeros checked below were written by GetClientRect.
  RECT r{-1, -1, -1, -1};
  ASSERT_TRUE(GetClientRect(w, &r));
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 320);
  EXPECT_EQ(r.bottom, 200);
}

// A window made at the size AdjustWindowRect gives has the client area asked for, framed or not.
TEST_F(WindowTest, AdjustedWindowHasTheClientAreaAskedFor) {
  const DWORD kStyles[] = {WS_POPUP, WS_OVERLAPPEDWINDOW, WS_POPUP | WS_BORDER};
  for (DWORD style : kStyles) {
    SCOPED_TRACE(style);
    // The rectangle grows outwards from the client area, so left and top may turn negative: a
    // border of one pixel gives {-1, -1, 321, 241}, a window of 322 by 242. The size therefore has
    // to be taken as a difference.
    RECT frame{0, 0, 320, 240};
    ASSERT_TRUE(AdjustWindowRect(&frame, style, FALSE));
    HWND w = make(style, nullptr, frame.right - frame.left, frame.bottom - frame.top);
    ASSERT_NE(w, nullptr);
    RECT client{};
    ASSERT_TRUE(GetClientRect(w, &client));
    EXPECT_EQ(client.right - client.left, 320);
    EXPECT_EQ(client.bottom - client.top, 240);
    DestroyWindow(w);
  }
}

TEST_F(WindowTest, TitleReadsBackAsSet) {
  HWND w = make();
  ASSERT_NE(w, nullptr);
  char title[32];
  // The count leaves out the terminating null: "zorv test" has 9 characters.
  EXPECT_EQ(GetWindowTextA(w, title, sizeof title), 9);
  EXPECT_STREQ(title, "zorv test");
  EXPECT_TRUE(SetWindowTextA(w, "score 12345"));
  EXPECT_EQ(GetWindowTextA(w, title, 6), 5);  // cut to fit, terminated
  EXPECT_STREQ(title, "score");
}

// Posted messages, to windows and to the thread, come out in the order they
// went in with their window and parameters.
TEST_F(WindowTest, PostedMessagesComeOutInOrderWithTheirParameters) {
  HWND a = make(), b = make();
  ASSERT_TRUE(a && b);
  drain();
  // A null window posts to the calling thread. The negative parameters would show a value cut
  // short or losing its sign on the way.
  const struct {
    HWND hwnd;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
  } kPosted[] = {
      {a, WM_APP, 1, 2},
      {nullptr, WM_APP + 2, 3, -4},
      {b, WM_KEYDOWN, VK_SPACE, 0x00390001},
      {a, WM_USER + 7, static_cast<WPARAM>(-1), MAKELPARAM(-5, 7)},
      {b, WM_APP, 0, 0},
  };
  for (const auto& p : kPosted) ASSERT_TRUE(PostMessageA(p.hwnd, p.message, p.wparam, p.lparam));
  const std::vector<MSG> got = drain();
  // An exact count catches stray messages and keeps the index below inside kPosted.
  ASSERT_EQ(got.size(), sizeof kPosted / sizeof kPosted[0]);
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].hwnd, kPosted[i].hwnd);
    EXPECT_EQ(got[i].message, kPosted[i].message);
    EXPECT_EQ(got[i].wParam, kPosted[i].wparam);
    EXPECT_EQ(got[i].lParam, kPosted[i].lparam);
  }
}

// A queue nobody reads for a while keeps every message, in order: Wine holds
// 20000 (Windows would refuse those past its quota of 10000).
TEST_F(WindowTest, ManyPostedMessagesKeepTheirOrder) {
  HWND w = make();
  ASSERT_NE(w, nullptr);
  drain();
  constexpr int kPosts = 20000;
  // Each post carries its own number twice, 3 as 3 and -3, so a lost, repeated or swapped message
  // shows at its index.
  for (int i = 0; i < kPosts; ++i) ASSERT_TRUE(PostMessageA(w, WM_APP, i, -i)) << i;
  const std::vector<MSG> got = drain();
  ASSERT_EQ(got.size(), static_cast<size_t>(kPosts));
  for (int i = 0; i < kPosts; ++i) {
    ASSERT_EQ(got[i].wParam, static_cast<WPARAM>(i));
    ASSERT_EQ(got[i].lParam, -i);
  }
}

TEST_F(WindowTest, NoRemoveLeavesTheMessageFirst) {
  HWND w = make();
  ASSERT_NE(w, nullptr);
  drain();
  ASSERT_TRUE(PostMessageA(w, WM_APP, 1, 0));
  ASSERT_TRUE(PostMessageA(w, WM_APP, 2, 0));
  MSG m{};
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, 1u);
  }
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, 1u);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, 2u);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

// A filter takes the messages of one window, or of a range, and leaves the others in order.
TEST_F(WindowTest, FiltersTakeMatchingMessagesOnly) {
  HWND a = make(), b = make();
  ASSERT_TRUE(a && b);
  drain();
  ASSERT_TRUE(PostMessageA(a, WM_APP, 1, 0));
  ASSERT_TRUE(PostMessageA(b, WM_APP, 2, 0));
  ASSERT_TRUE(PostMessageA(a, WM_KEYDOWN, 'A', 0));
  MSG m{};
  // The queue holds 1 for a, 2 for b and a key for a. The window filter takes 2, the key range
  // takes the key although 1 is older, b then has nothing left, and the unfiltered call finds 1.
  ASSERT_TRUE(PeekMessageA(&m, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, 2u);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_FALSE(PeekMessageA(&m, b, 0, 0, PM_REMOVE));
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, 1u);
}

TEST_F(WindowTest, QuitComesAfterThePostedMessagesAndEndsGetMessage) {
  HWND w = make();
  ASSERT_NE(w, nullptr);
  drain();
  ASSERT_TRUE(PostMessageA(w, WM_APP, 1, 0));
  // This does not queue a message in its place but marks the thread as quitting. WM_QUIT is made
  // up once no posted message is left, so the 2 posted afterwards still comes first.
  PostQuitMessage(7);
  ASSERT_TRUE(PostMessageA(w, WM_APP, 2, 0));
  MSG m{};
  ASSERT_GT(GetMessageA(&m, nullptr, 0, 0), 0);
  EXPECT_EQ(m.wParam, 1u);
  ASSERT_GT(GetMessageA(&m, nullptr, 0, 0), 0);
  EXPECT_EQ(m.wParam, 2u);
  EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), 0);
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) << "one quit only";
}

// GetMessageA waits for a message another thread posts to the window.
TEST_F(WindowTest, GetMessageWaitsForAPostFromAnotherThread) {
  HWND w = make();
  ASSERT_NE(w, nullptr);
  drain();
  // The pause makes it likely that the other thread is already waiting; the result is the same if
  // it is not.
  std::thread poster([w] {
    Sleep(30);
    PostMessageA(w, WM_APP, 5, 6);
  });
  MSG m{};
  const BOOL got = GetMessageA(&m, nullptr, 0, 0);
  // The checks wait until after the join, since a test that returned early with the thread still
  // joinable would end the process.
  poster.join();
  EXPECT_GT(got, 0);
  EXPECT_EQ(m.hwnd, w);
  EXPECT_EQ(m.message, static_cast<UINT>(WM_APP));
  EXPECT_EQ(m.wParam, 5u);
  EXPECT_EQ(m.lParam, 6);
}

TEST_F(WindowTest, DispatchCallsTheWindowProcedureWithTheMessage) {
  HWND w = make();
  ASSERT_NE(w, nullptr);
  drain();
  ASSERT_TRUE(PostMessageA(w, WM_APP + 1, 11, 22));
  MSG m{};
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  // Calls made during creation are dropped, so exactly one record must come from the dispatch.
  g_seen.clear();
  EXPECT_EQ(DispatchMessageA(&m), 4242);
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].hwnd, w);
  EXPECT_EQ(g_seen[0].message, static_cast<UINT>(WM_APP + 1));
  EXPECT_EQ(g_seen[0].wparam, 11u);
  EXPECT_EQ(g_seen[0].lparam, 22);
  // A sent message goes straight to the procedure and hands back its result, without the queue.
  EXPECT_EQ(SendMessageA(w, WM_APP + 1, 0, 0), 4242);
}

TEST_F(WindowTest, DestroySendsDestroyAndTheHandleGoesInvalid) {
  HWND w = make();
  ASSERT_NE(w, nullptr);
  // Posted before the destruction on purpose: the drain below checks that it went away with its
  // window.
  ASSERT_TRUE(PostMessageA(w, WM_APP, 1, 0));
  g_seen.clear();
  ASSERT_TRUE(DestroyWindow(w));
  EXPECT_EQ(seen_of({WM_DESTROY, WM_NCDESTROY}), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
  EXPECT_FALSE(IsWindow(w));
  for (const MSG& m : drain()) EXPECT_NE(m.hwnd, w) << "a message of the destroyed window stayed queued";
  SetLastError(0);
  EXPECT_FALSE(PostMessageA(w, WM_APP, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_FALSE(DestroyWindow(w));
  MSG m{};
  // An invalid window gives -1, not 0, so a loop that only tests for nonzero would not stop on it.
  EXPECT_EQ(GetMessageA(&m, w, 0, 0), -1);
}

TEST_F(WindowTest, CloseLeftToDefWindowProcDestroysTheWindow) {
  HWND w = make();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(PostMessageA(w, WM_CLOSE, 0, 0));
  MSG m{};
  // Nothing happens to the window until the message is dispatched and recording_proc passes it on
  // to DefWindowProcA.
  ASSERT_TRUE(PeekMessageA(&m, w, 0, 0, PM_REMOVE));
  DispatchMessageA(&m);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(seen_of({WM_CLOSE, WM_DESTROY}), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
}

// A key posted by the program is no device input: it moves no key state.
TEST_F(WindowTest, PostedKeysLeaveTheKeyStateAlone) {
  HWND w = make();
  ASSERT_NE(w, nullptr);
  drain();
  ASSERT_TRUE(PostMessageA(w, WM_KEYDOWN, 'Q', 1));
  MSG m{};
  ASSERT_TRUE(PeekMessageA(&m, w, 0, 0, PM_REMOVE));
  // A key that is down sets the top bit and makes the SHORT negative, so zero or more means up.
  EXPECT_GE(GetKeyState('Q'), 0);
  EXPECT_GE(GetAsyncKeyState('Q'), 0);
}

// TranslateMessage posts the character a key types, after what is queued;
// it answers TRUE for every key message, typing or not.
TEST_F(WindowTest, TranslateTurnsAKeyIntoItsCharacter) {
  HWND w = make();
  ASSERT_NE(w, nullptr);
  drain();
  const struct {
    WPARAM vk;
    WPARAM character;  // 0: none
  } kKeys[] = {{'A', 'a'}, {'7', '7'}, {VK_SPACE, ' '}, {VK_RETURN, '\r'}, {VK_ESCAPE, 0x1b}, {VK_LEFT, 0}, {VK_F1, 0}};
  for (const auto& k : kKeys) {
    SCOPED_TRACE(static_cast<int>(k.vk));
    // The message is built by hand and never queued, so the drain can find only what
    // TranslateMessage posted. No Shift is held, hence the small 'a' for 'A'.
    const MSG key{w, WM_KEYDOWN, k.vk, 1, 0, {0, 0}};
    EXPECT_TRUE(TranslateMessage(&key));
    const std::vector<MSG> got = drain();
    if (k.character == 0) {
      EXPECT_TRUE(got.empty());
      continue;
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, w);
    EXPECT_EQ(got[0].message, static_cast<UINT>(WM_CHAR));
    EXPECT_EQ(got[0].wParam, k.character);
  }
  // A release counts as a key message but types nothing; the other message has the same wParam and
  // is refused for its kind alone.
  const MSG up{w, WM_KEYUP, 'A', 1, 0, {0, 0}}, other{w, WM_APP, 'A', 1, 0, {0, 0}};
  EXPECT_TRUE(TranslateMessage(&up));
  EXPECT_FALSE(TranslateMessage(&other));
  EXPECT_TRUE(drain().empty());
}

TEST(WindowMacros, ParametersSplitAsTheSdkSplitsThem) {
  const struct { int x, y; } kPoints[] = {{0, 0}, {319, 199}, {-5, 7}, {7, -5}, {32767, -32768}};
  for (const auto& p : kPoints) {
    // For (-5, 7) the low word is 0xFFFB and the high word 7. GET_X_LPARAM extends the sign and
    // gives -5, while LOWORD gives 65531, so the two are not interchangeable for positions left of
    // or above the window.
    const LPARAM l = MAKELPARAM(p.x, p.y);
    EXPECT_EQ(GET_X_LPARAM(l), p.x);
    EXPECT_EQ(GET_Y_LPARAM(l), p.y);
    EXPECT_EQ(LOWORD(l), static_cast<WORD>(p.x));
    EXPECT_EQ(HIWORD(l), static_cast<WORD>(p.y));
  }
}

TEST(WindowResources, PredefinedCursorsAndIconsLoad) {
  EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
  EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
  EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
  // ShowCursor returns a display count that starts at 0, not a success flag. The second call puts
  // it back.
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(ShowCursor(TRUE), 0);
}

// Every clock a game reads only moves forward, and each one sees a sleep.
TEST(WindowTime, ClocksAreMonotonicAndSeeASleep) {
  LARGE_INTEGER frequency, before, after;
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  ASSERT_GT(frequency.QuadPart, 0);
  ASSERT_TRUE(QueryPerformanceCounter(&before));
  const DWORD tick = GetTickCount(), time = timeGetTime();
  // A timeBeginPeriod needs its timeEndPeriod with the same value, which follows after the sleep.
  ASSERT_EQ(timeBeginPeriod(1), static_cast<MMRESULT>(TIMERR_NOERROR));
  LONGLONG last = before.QuadPart;
  for (int i = 0; i < 1000; ++i) {
    LARGE_INTEGER now;
    ASSERT_TRUE(QueryPerformanceCounter(&now));
    // Equal readings are allowed, as two calls may fall within one tick; only a step back fails.
    ASSERT_GE(now.QuadPart, last);
    last = now.QuadPart;
  }
  Sleep(50);
  ASSERT_TRUE(QueryPerformanceCounter(&after));
  EXPECT_EQ(timeEndPeriod(1), static_cast<MMRESULT>(TIMERR_NOERROR));
  // The coarse clocks tick in steps of up to 16 ms on Windows.
  EXPECT_GE((after.QuadPart - before.QuadPart) * 1000 / frequency.QuadPart, 49);
  // 50 ms of sleep less one step of 16 gives 34. Subtracting as DWORD stays right when the counter
  // wraps: from 0xFFFFFFF6 to 10 is 20 ms.
  EXPECT_GE(static_cast<DWORD>(timeGetTime() - time), 34u);
  EXPECT_GE(static_cast<DWORD>(GetTickCount() - tick), 34u);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
