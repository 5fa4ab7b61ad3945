#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <zorvgraph.h>

static int held[256]; /* by virtual-key code, from WM_KEYDOWN to WM_KEYUP */

static LRESULT CALLBACK on_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_KEYDOWN:
      if (wparam == VK_ESCAPE) DestroyWindow(window);
      held[wparam & 0xFF] = 1;
      return 0;
    case WM_KEYUP:
      held[wparam & 0xFF] = 0;
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0); /* the loop below sees WM_QUIT */
      return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
  WNDCLASSA wc = {0};
  wc.lpfnWndProc = on_message;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(NULL, IDC_ARROW);
  wc.lpszClassName = "Ship";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, "Ship", "Ship", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, NULL, NULL, instance, NULL);
  int frames = atoi(command_line); /* ship 300 stops after 300 frames; 0: until Esc */
  //! [display]
  if (!window || zorv_graph_init(window) != ZORV_GRAPH_DONE || zorv_graph_set_mode(640, 480, 32) != ZORV_GRAPH_DONE) {
    fprintf(stderr, "no 640x480x32 display\n");
    return 1;
  }
  //! [display]
  //! [surfaces]
  int w, h;
  int ship = zorv_graph_load_image("ship.bmp", &w, &h); /* 24- or 8-bit BMP */
  int background = zorv_graph_create_virtual(640, 480); /* black */
  //! [surfaces]
  if (ship < 1 || background < 1) {
    fprintf(stderr, "ship.bmp: %d\n", ship);
    zorv_graph_kill();
    return 1;
  }
  int key = zorv_graph_mapRGB(255, 0, 255); /* magenta is transparent */
  int x = 304, frame = 0, running = 1;
  while (running && frame != frames) {
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) running = 0;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    x += 4 * (held[VK_RIGHT] - held[VK_LEFT]); /* the arrow keys move the ship */
    x = x < 0 ? 0 : x > 640 - w ? 640 - w : x;
    //! [draw]
    zorv_graph_blit(background, 0, 0, 640, 480, 0, 0, -1); /* onto the back buffer, handle 0 */
    zorv_graph_blit(ship, 0, 0, w, h, x, 200, key);        /* inside 640x480: blits are not clipped */
    zorv_graph_flip();
    zorv_text_out(8, 8, "Arrows move, Esc ends", 21); /* straight onto the visible page */
    //! [draw]
    Sleep(16); /* about 60 frames a second */
    ++frame;
  }
  //! [screenshot]
  zorv_graph_screenshot("last-frame.bmp"); /* the page on screen, as a 24-bit BMP */
  //! [screenshot]
  zorv_graph_kill();
  printf("%d frames\n", frame);
  return 0;
}
