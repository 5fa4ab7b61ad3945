/**
 * @file windows.h
 * @brief zorvwin: the Win32 window, message and input subset a Zorv game
 * uses, for Linux and the browser.
 *
 * A game is a Windows program: it includes `<windows.h>`, defines `WinMain`,
 * registers a window class, creates its window and runs a message loop. On
 * Windows it compiles against the SDK and links nothing extra; on Linux and in
 * the browser this header (installed under `include/zorvwin/`, found through
 * `pkg-config --cflags zorvwin` or the `Zorv::zorvwin` target) declares the
 * same names, and libzorvwin provides them, `main` included: it calls the
 * game's `WinMain`.
 *
 * The window a game makes is the one zorvgraph draws into and zorv_snd plays
 * for: pass its `HWND` to zorv_graph_init() and zorv_snd_init().
 *
 * One message queue serves the process; make the window calls from the thread
 * that runs `WinMain`. PostMessageA() may be called from any thread.
 */
#ifndef ZORVWIN_WINDOWS_H
#define ZORVWIN_WINDOWS_H

#ifdef _WIN32
#error "zorvwin stands in for the Windows SDK: on Windows include the SDK's own <windows.h>"
#endif

#include <stddef.h>
#include <stdint.h>

#ifndef ZORVWIN_API
#define ZORVWIN_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Calling conventions: one convention on these targets. */
#define WINAPI
#define CALLBACK
#define APIENTRY
#define WINAPIV

/* The basic types, with the SDK's widths: LONG and DWORD are 32 bits. */
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int32_t INT;
typedef uint32_t UINT;
typedef int32_t BOOL;
typedef char CHAR;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef void VOID;
typedef void* PVOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef BYTE* PBYTE;
typedef DWORD* LPDWORD;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef WORD ATOM;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef void* HANDLE;

/* Handles are pointers to distinct incomplete structs, as the SDK's STRICT
   mode declares them: zorvgraph.h's and zorv_snd.h's zorv_window is HWND. */
struct HWND__;
typedef struct HWND__* HWND;
struct HINSTANCE__;
typedef struct HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
struct HICON__;
typedef struct HICON__* HICON;
typedef HICON HCURSOR;
struct HBRUSH__;
typedef struct HBRUSH__* HBRUSH;
struct HMENU__;
typedef struct HMENU__* HMENU;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

typedef struct tagRECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
} RECT, *PRECT, *LPRECT;
typedef const RECT* LPCRECT;

typedef struct tagPOINT {
  LONG x;
  LONG y;
} POINT, *PPOINT, *LPPOINT;

typedef union _LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  struct {
    DWORD LowPart;
    LONG HighPart;
  };
  LONGLONG QuadPart;
} LARGE_INTEGER, *PLARGE_INTEGER;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG, *PMSG, *LPMSG;

typedef struct tagWNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
} WNDCLASSA, *PWNDCLASSA, *LPWNDCLASSA;

typedef struct tagWNDCLASSEXA {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;
} WNDCLASSEXA, *PWNDCLASSEXA, *LPWNDCLASSEXA;

typedef struct tagCREATESTRUCTA {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTA, *LPCREATESTRUCTA;

/* Input a program (or a test) feeds in as if from the devices: SendInput(). */
typedef struct tagMOUSEINPUT {
  LONG dx;
  LONG dy;
  DWORD mouseData;
  DWORD dwFlags;
  DWORD time;
  ULONG_PTR dwExtraInfo;
} MOUSEINPUT;

typedef struct tagKEYBDINPUT {
  WORD wVk;
  WORD wScan;
  DWORD dwFlags;
  DWORD time;
  ULONG_PTR dwExtraInfo;
} KEYBDINPUT;

typedef struct tagINPUT {
  DWORD type;
  union {
    MOUSEINPUT mi;
    KEYBDINPUT ki;
  };
} INPUT, *LPINPUT;

#define INPUT_MOUSE 0
#define INPUT_KEYBOARD 1
#define KEYEVENTF_KEYUP 0x0002
#define MOUSEEVENTF_LEFTDOWN 0x0002
#define MOUSEEVENTF_LEFTUP 0x0004
#define MOUSEEVENTF_RIGHTDOWN 0x0008
#define MOUSEEVENTF_RIGHTUP 0x0010

/* Words and bytes of a parameter. */
#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((DWORD_PTR)(w)) >> 8) & 0xff))
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define MAKEWORD(a, b) ((WORD)(((BYTE)(a)) | ((WORD)((BYTE)(b))) << 8))
#define MAKELONG(a, b) ((LONG)(((WORD)(a)) | ((DWORD)((WORD)(b))) << 16))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))

/* Resources: the predefined cursors and icons are small integers. */
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
/* A class named by the atom RegisterClassA gave. */
#define MAKEINTATOM(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_HAND MAKEINTRESOURCEA(32649)
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
#define IDI_WINLOGO MAKEINTRESOURCEA(32517)
#define COLOR_WINDOW 5
#define COLOR_BACKGROUND 1

/* Class styles. */
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_OWNDC 0x0020

/* Window styles. */
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_APPWINDOW 0x00040000L
#define CW_USEDEFAULT ((int)0x80000000)

/* ShowWindow's commands. */
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

/* PeekMessageA's options. */
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

/* Messages. */
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_ACTIVATEAPP 0x001C
#define WM_SETCURSOR 0x0020
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_KEYLAST 0x0109
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSELAST 0x020A
#define WM_USER 0x0400
#define WM_APP 0x8000

/* WM_ACTIVATE's states, WM_SIZE's kinds. */
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define SIZE_RESTORED 0

/* Mouse messages' wParam: the buttons and keys held. */
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

/* Virtual keys; letters and digits are their upper-case ASCII codes, 'A' and '0'. */
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5

/* MessageBoxA's buttons, icons and answers. */
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_YESNO 0x00000004L
#define MB_ICONERROR 0x00000010L
#define MB_ICONWARNING 0x00000030L
#define MB_ICONINFORMATION 0x00000040L
#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7

/* SetWindowLongPtrA's slots. */
#define GWLP_USERDATA (-21)

/* Last errors. */
#define ERROR_SUCCESS 0L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_NOT_ENOUGH_QUOTA 1816L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L

/** The game's entry point: libzorvwin's `main` calls it with the command line after the program's name. */
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd);

/* Modules and errors. */
/** The program's own instance for NULL; NULL (last error ERROR_INVALID_PARAMETER) for any other name. */
ZORVWIN_API HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName);
/** The calling thread's last error, as the window calls set it. */
ZORVWIN_API DWORD WINAPI GetLastError(void);
ZORVWIN_API void WINAPI SetLastError(DWORD dwErrCode);

/* Window classes and windows. */
/**
 * Registers a class by name and gives its atom (from 0xC000), which names it
 * too (MAKEINTATOM); 0 (ERROR_CLASS_ALREADY_EXISTS) for a name taken, 0 for
 * no procedure or name.
 */
ZORVWIN_API ATOM WINAPI RegisterClassA(const WNDCLASSA* lpWndClass);
/** RegisterClassA() with cbSize, which must be sizeof(WNDCLASSEXA). */
ZORVWIN_API ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* lpWndClass);
ZORVWIN_API BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance);
/**
 * Creates a window of a registered class (else NULL, ERROR_CLASS_DOES_NOT_EXIST):
 * WM_NCCREATE and WM_CREATE reach its procedure before it returns (a WM_CREATE
 * answer of -1 ends it with WM_NCDESTROY alone, and NULL),
 * then WM_SIZE and WM_MOVE; WS_VISIBLE shows and activates it. On Linux with
 * a display it is an SDL window, in the browser the page's canvas.
 */
ZORVWIN_API HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X,
                                        int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                                        HINSTANCE hInstance, LPVOID lpParam);
#define CreateWindowA(c, n, s, x, y, w, h, p, m, i, l) CreateWindowExA(0, c, n, s, x, y, w, h, p, m, i, l)
/** Sends WM_DESTROY and WM_NCDESTROY, drops the window's posted messages; the handle is then invalid. */
ZORVWIN_API BOOL WINAPI DestroyWindow(HWND hWnd);
/** Whether hWnd names a window that exists; any pointer may be asked. */
ZORVWIN_API BOOL WINAPI IsWindow(HWND hWnd);
/** Shows (activating it) or hides a window; says whether it was visible before. */
ZORVWIN_API BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow);
ZORVWIN_API BOOL WINAPI IsWindowVisible(HWND hWnd);
/** Nothing to paint: the display draws the window's pixels. TRUE for a window. */
ZORVWIN_API BOOL WINAPI UpdateWindow(HWND hWnd);
ZORVWIN_API BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString);
ZORVWIN_API int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount);
/**
 * The window rectangle that holds the client rectangle given: here a window
 * has no frame of its own (a desktop's decorations lie outside it), so the
 * rectangle stays as it is. Create with its size and the client area is the
 * one asked for, as on Windows.
 */
ZORVWIN_API BOOL WINAPI AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu);
ZORVWIN_API BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle);
/** The client area: from (0, 0) to its size, which a display mode set on the window changes. */
ZORVWIN_API BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect);
ZORVWIN_API LONG_PTR WINAPI SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
ZORVWIN_API LONG_PTR WINAPI GetWindowLongPtrA(HWND hWnd, int nIndex);
/** The active window with the keyboard focus, or NULL. */
ZORVWIN_API HWND WINAPI GetActiveWindow(void);
ZORVWIN_API HWND WINAPI GetFocus(void);
ZORVWIN_API HWND WINAPI SetFocus(HWND hWnd);
ZORVWIN_API HWND WINAPI GetForegroundWindow(void);
ZORVWIN_API BOOL WINAPI SetForegroundWindow(HWND hWnd);
/**
 * What a window does with a message it leaves alone: WM_CLOSE destroys it,
 * Alt+F4 (WM_SYSKEYDOWN) sends WM_CLOSE, WM_NCCREATE answers TRUE; 0 otherwise.
 */
ZORVWIN_API LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
/** Calls the window's procedure at once and returns its answer; 0 for no window. */
ZORVWIN_API LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

/* Cursors, icons, message boxes: harmless where there is no such thing. */
/** A non-null handle for the predefined cursors (IDC_ARROW ...); NULL for other names. */
ZORVWIN_API HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName);
ZORVWIN_API HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName);
/** Returns the cursor set before. */
ZORVWIN_API HCURSOR WINAPI SetCursor(HCURSOR hCursor);
/** Counts up or down, as Windows does; the cursor shows while the count is 0 or more. Returns the new count. */
ZORVWIN_API int WINAPI ShowCursor(BOOL bShow);
/** Writes the caption and the text to stderr (in the browser, the page's console) and returns the default button. */
ZORVWIN_API int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);

/* Messages. */
/**
 * Takes the next message: posted ones in the order they came, then WM_QUIT
 * once PostQuitMessage() asked for it, then input. hWnd NULL: any window's
 * and the thread's; (HWND)-1: the thread's only. With PM_NOREMOVE the
 * message stays first. FALSE when there is none.
 */
ZORVWIN_API BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
/** Waits for the next message as PeekMessageA() takes it: 0 for WM_QUIT, -1 for a bad window, else non-zero. */
ZORVWIN_API BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
/** Posts WM_CHAR after a WM_KEYDOWN of a key that types a character; TRUE for any key message. */
ZORVWIN_API BOOL WINAPI TranslateMessage(const MSG* lpMsg);
/** Calls the procedure of the message's window; 0 for a thread message. */
ZORVWIN_API LRESULT WINAPI DispatchMessageA(const MSG* lpMsg);
/**
 * Puts a message at the end of the queue; FALSE (ERROR_INVALID_WINDOW_HANDLE)
 * for a window that does not exist, FALSE (ERROR_NOT_ENOUGH_QUOTA) when a
 * million posted messages wait already (Wine takes more than Windows's 10000).
 */
ZORVWIN_API BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
/** Asks for WM_QUIT with this exit code, after the messages already posted. */
ZORVWIN_API void WINAPI PostQuitMessage(int nExitCode);

/* Input state. */
/**
 * The key's state now, as the devices (or SendInput()) left it: bit 15 set
 * while it is down. VK_SHIFT, VK_CONTROL and VK_MENU cover both sides.
 */
ZORVWIN_API SHORT WINAPI GetAsyncKeyState(int vKey);
/**
 * The key's state as of the input messages taken so far: bit 15 while down,
 * bit 0 toggled at every press.
 */
ZORVWIN_API SHORT WINAPI GetKeyState(int nVirtKey);
/** Feeds key and mouse input as the devices would: it reaches the focused window's queue. Returns how many went in. */
ZORVWIN_API UINT WINAPI SendInput(UINT cInputs, LPINPUT pInputs, int cbSize);
/** The cursor in screen coordinates; here the screen's origin is the window's client origin. */
ZORVWIN_API BOOL WINAPI GetCursorPos(LPPOINT lpPoint);
/** Moves the cursor: the focused window gets WM_MOUSEMOVE. */
ZORVWIN_API BOOL WINAPI SetCursorPos(int X, int Y);
ZORVWIN_API BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint);
ZORVWIN_API BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint);

/* Time. */
/** Milliseconds since the system started, wrapping at 2^32. */
ZORVWIN_API DWORD WINAPI GetTickCount(void);
ZORVWIN_API ULONGLONG WINAPI GetTickCount64(void);
/** A monotonic counter and its ticks per second; both always succeed. */
ZORVWIN_API BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
ZORVWIN_API BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);
ZORVWIN_API void WINAPI Sleep(DWORD dwMilliseconds);

#ifdef __cplusplus
}
#endif

/* What a Windows game gets from <windows.h> besides. */
#include "mmsystem.h"

#endif /* ZORVWIN_WINDOWS_H */
