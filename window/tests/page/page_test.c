/* A Windows program in a page: its window is the canvas, its title the
   page's, and the page's key and mouse events reach it as messages. It
   prints what it read (the page's shell reports those lines), until a key
   went up and a click came, or five seconds passed. */
#include <windows.h>
#include <windowsx.h>

#include <stdio.h>
#include <zorvgraph.h>

static LRESULT CALLBACK page_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
  WNDCLASSA wc = {0};
  HWND window;
  MSG msg;
  RECT client;
  DWORD start;
  int key_up = 0, clicked = 0;
  (void)previous;
  (void)command_line;
  (void)show;
  wc.lpfnWndProc = page_proc;
  wc.hInstance = instance;
  wc.lpszClassName = "zorv_page";
  RegisterClassA(&wc);
  window =
      CreateWindowExA(0, "zorv_page", "zorv page", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, NULL, NULL, instance, NULL);
  SetWindowTextA(window, "zorv page title");
  if (zorv_graph_init(window) != 1 || zorv_graph_set_mode(320, 240, 32) != 1) printf("no display\n");
  GetClientRect(window, &client);
  printf("client %ldx%ld\n", (long)client.right, (long)client.bottom);
  start = GetTickCount();
  while (!(key_up && clicked) && GetTickCount() - start < 5000) {
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_KEYDOWN) printf("key down %d\n", (int)msg.wParam);
      if (msg.message == WM_KEYUP) printf("key up %d\n", (int)msg.wParam), key_up = 1;
      if (msg.message == WM_LBUTTONDOWN)
        printf("click %d,%d\n", GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)), clicked = 1;
      DispatchMessageA(&msg);
    }
    zorv_graph_flip();
  }
  zorv_graph_kill();
  printf("page: done\n");
  fflush(stdout);
  return 0;
}
