// Timed input for a run nobody plays: keys and clicks at given frames, which
// the demo posts to its own window, so they take the same way as a player's.
#pragma once

#include <string>
#include <vector>

namespace demo {

struct ScriptEvent {
  enum Kind { kKeyDown, kKeyUp, kClick } kind;
  long frame;
  int key;   // a virtual-key code (kKeyDown, kKeyUp)
  int x, y;  // game pixels (kClick)
};

// Reads lines of "FRAME down KEY", "FRAME up KEY" or "FRAME click X Y", in
// frame order; KEY is left, right, up, down, space, escape, or a letter or
// digit. Blank lines and lines from # on are skipped. Empty when the text is
// good, else the first wrong line's number and what is wrong with it.
std::string read_script(const std::string& text, std::vector<ScriptEvent>& events);

}  // namespace demo
