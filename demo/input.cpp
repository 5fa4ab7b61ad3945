// On Linux the libraries draw into a window of their own (or none, headless)
// and any non-null handle names it; input comes from SDL's event queue, the
// same queue the display's window fills.
#include "input.h"

#include <SDL.h>

namespace demo {
namespace {
int token;
int click_x = -1, click_y = -1;
}  // namespace

Window open_window() {
  Window w;
  w.graphics = &token;
  w.sound = reinterpret_cast<zorv_window>(&token);
  w.interactive = false;
  return w;
}

bool window_shown() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  for (Uint32 id = 1; id < 16; ++id)
    if (SDL_GetWindowFromID(id)) return true;
  return false;
}

bool poll_quit() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) return true;
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) return true;
    // The display's renderer has already mapped the position into game pixels.
    if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
      click_x = event.button.x;
      click_y = event.button.y;
    }
  }
  return false;
}

bool poll_click(int& x, int& y) {
  if (click_x < 0) return false;
  x = click_x;
  y = click_y;
  click_x = click_y = -1;
  return true;
}

void close_window(Window&) {}

}  // namespace demo
