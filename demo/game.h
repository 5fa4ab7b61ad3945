// The game itself: a ship on the arrow keys catching bouncing balls, the
// score on screen, the best score in the settings, a sound per catch and the
// peer's ship over TCP. It sees the platform only through the libraries and
// the input the window procedure collected, so a frame is the same picture
// on every target.
#pragma once

#include <zorvgraph.h>

#include <string>
#include <vector>

#include "link.h"
#include "options.h"

namespace demo {

constexpr int kWidth = 640, kHeight = 480, kDepth = 32;

// What the window saw since the game last looked.
struct Input {
  bool held[256] = {};  // by virtual-key code, from key-down to key-up
  bool clicked = false;
  int click_x = 0, click_y = 0;  // game pixels
};

struct Ball {
  int x, y, dx, dy;
};

struct Game {
  Link link;
  int background = -1, ball = -1, ship = -1, peer_ship = -1, key = 0;
  bool sound = false;
  std::vector<int> voices;
  size_t next_voice = 0;
  unsigned seed = 0;
  std::vector<Ball> balls;
  int ship_x = 0, ship_y = 0;
  int runs = 0, best = 0, score = 0, sounds_played = 0;
  int clicked_x = -1, clicked_y = -1;      // the last click, in game pixels
  long waiting_shown = 0, left_shown = 0;  // frames that told the player so
};

// Says why the demo cannot go on, in the log and to whoever started it.
void complain(const std::string& why);

// The peer first, so a join that cannot happen ends the demo before the
// display opens. False: complained, nothing left to release but the link.
bool set_up(const Options& options, zorv_window window, Game& game);
// One frame: the ship follows the keys (or the click), the balls move,
// bounce and are caught, and the peer learns where the ship is.
void step(const Input& input, Game& game);
// The score line also tells the player what became of the peer.
void draw(Game& game);
// Saves the screenshot and the best score and prints the summary line of a
// run of frames in seconds, in folder; the exit status.
int finish(const Options& options, const std::string& folder, long frames, double seconds, Game& game);
void tear_down(Game& game);

}  // namespace demo
