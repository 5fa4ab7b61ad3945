// The window a game hands the libraries, and its input.
#pragma once

#include <zorv_snd.h>
#include <zorvgraph.h>

namespace demo {

struct Window {
  zorv_window graphics;
  zorv_window sound;
  bool interactive;  // someone can see the window and close it
};

Window open_window();
// True when the display is a window someone sees (not headless).
bool window_shown();
// True once the player has closed the window or pressed Escape.
bool poll_quit();
void close_window(Window& window);

}  // namespace demo
