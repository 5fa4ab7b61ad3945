/* A Windows game's first build against an installed Zorv: <windows.h> from
   zorvwin on Linux (the SDK's on Windows), WinMain, a window class, the
   window zorvgraph binds to, and a message loop that ends on WM_QUIT. Prints
   "game: ok" and returns 0 when every step answered as on Windows. */
#include <windows.h>
#include <windowsx.h>

#include <stdio.h>
#include <zorvgraph.h>

static int created, destroyed, sized;

static LRESULT CALLBACK game_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      created = 1;
      return 0;
    case WM_SIZE:
      if (LOWORD(lparam) == 320 && HIWORD(lparam) == 240) sized = 1;
      return 0;
    case WM_DESTROY:
      destroyed = 1;
      PostQuitMessage(3);
      return 0;
    default:
      return DefWindowProcA(hwnd, message, wparam, lparam);
  }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
  WNDCLASSA wc = {0};
  HWND window;
  MSG msg;
  int graph, quit = -1, failed = 0;
  (void)previous;
  (void)command_line;
  wc.lpfnWndProc = game_proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(NULL, IDC_ARROW);
  wc.lpszClassName = "zorv_game";
  if (!RegisterClassA(&wc)) return 10;
  window = CreateWindowExA(0, "zorv_game", "zorv game", WS_POPUP, 0, 0, 320, 240, NULL, NULL, instance, NULL);
  if (!window) return 11;
  ShowWindow(window, show);
  graph = zorv_graph_init(window);
  if (graph == 1) zorv_graph_set_mode(320, 240, 32);
  PostMessageA(window, WM_CLOSE, 0, 0);
  while (GetMessageA(&msg, NULL, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  quit = (int)msg.wParam;
  if (graph == 1) zorv_graph_kill();
  if (!created) failed |= 1, fprintf(stderr, "no WM_CREATE during CreateWindowExA\n");
  if (graph != 1) failed |= 2, fprintf(stderr, "zorv_graph_init(hwnd): %d\n", graph);
  if (!destroyed || quit != 3) failed |= 4, fprintf(stderr, "WM_CLOSE did not end the loop: %d\n", quit);
  if (!sized) failed |= 8, fprintf(stderr, "no WM_SIZE of the mode\n");
  if (!failed) printf("game: ok\n");
  fflush(stdout);
  return failed;
}
