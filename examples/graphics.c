#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <zorvgraph.h>

int main(int argc, char** argv) {
  static int window_token;                    /* Linux: any non-null pointer; Windows: your HWND */
  int frames = argc > 1 ? atoi(argv[1]) : -1; /* ./ship 300 stops after 300 frames */
  //! [display]
  if (zorv_graph_init(&window_token) != 1 || zorv_graph_set_mode(640, 480, 32) != 1) {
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
  int x = 0, dx = 4, frame = 0, running = 1;
  while (running && frame != frames) {
    SDL_Event e; /* the window's input: Esc or closing it ends the game */
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE)) running = 0;
    if (x + dx < 0 || x + dx + w > 640) dx = -dx;
    x += dx;
    //! [draw]
    zorv_graph_blit(background, 0, 0, 640, 480, 0, 0, -1); /* onto the back buffer, handle 0 */
    zorv_graph_blit(ship, 0, 0, w, h, x, 200, key);        /* inside 640x480: blits are not clipped */
    zorv_graph_flip();
    zorv_text_out(8, 8, "Esc ends", 8); /* straight onto the visible page */
    //! [draw]
    SDL_Delay(16); /* about 60 frames a second */
    ++frame;
  }
  //! [screenshot]
  zorv_graph_screenshot("last-frame.bmp"); /* the page on screen, as a 24-bit BMP */
  //! [screenshot]
  zorv_graph_kill();
  printf("%d frames\n", frame);
  return 0;
}
