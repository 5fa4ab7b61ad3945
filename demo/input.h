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
// The place of the player's last click since the last call, in game pixels;
// false when there was none. poll_quit reads the events first.
bool poll_click(int& x, int& y);
void close_window(Window& window);

}  // namespace demo
