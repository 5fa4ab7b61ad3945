/*
 * Turns the text of an input script into a list of events in one pass over its lines. read_script
 * cuts each line into words; number checks the frame and the click position, key_code looks up the
 * key. The first line that fails ends the pass, so later lines are not looked at.
 */
#include "script.h"

#include <cctype>
#include <climits>
#include <sstream>

namespace demo {
namespace {

// The virtual-key codes the script names: letters and digits are their own
// capital characters, as on Windows.
struct KeyName {
  const char* name;
  int code;
};
constexpr KeyName kKeys[] = {{"left", 0x25}, {"up", 0x26},    {"right", 0x27},
                             {"down", 0x28}, {"space", 0x20}, {"escape", 0x1B}};

// Names match in lower case only. A single letter or digit gives its capital's code, so a becomes
// 0x41. On false, code is unchanged.
bool key_code(const std::string& name, int& code) {
  for (const KeyName& k : kKeys)
    if (name == k.name) return code = k.code, true;
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
    code = std::toupper(static_cast<unsigned char>(name[0]));
    return true;
  }
  return false;
}

// Takes digits only, so a sign as in -1 fails. When the range check refuses a value, out has
// already been written.
bool number(const std::string& word, long low, long high, long& out) {
  if (word.empty() || word.size() > 18 || word.find_first_not_of("0123456789") != std::string::npos) return false;
  out = std::stol(word);
  return out >= low && out <= high;
}

}  // namespace

std::string read_script(const std::string& text, std::vector<ScriptEvent>& events) {
  std::istringstream lines(text);
  std::string line;
  long last_frame = 0;
  for (int n = 1; std::getline(lines, line); ++n) {
    line = line.substr(0, line.find('#'));
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    // Skipped lines still count in n, so messages give the text's own line numbers.
    if (words.empty()) continue;
    const std::string where = "line " + std::to_string(n) + ": ";
    ScriptEvent e{};
    if (!number(words[0], 0, LONG_MAX, e.frame)) return where + "a frame number, not " + words[0];
    if (e.frame < last_frame) return where + "frame " + words[0] + " comes before the line above's";
    last_frame = e.frame;
    if (words.size() == 3 && (words[1] == "down" || words[1] == "up")) {
      e.kind = words[1] == "down" ? ScriptEvent::kKeyDown : ScriptEvent::kKeyUp;
      if (!key_code(words[2], e.key)) return where + "no key named " + words[2];
    } else if (words.size() == 4 && words[1] == "click") {
      long x = 0, y = 0;
      if (!number(words[2], 0, 32767, x) || !number(words[3], 0, 32767, y))
        return where + "click takes X Y in game pixels, not " + words[2] + " " + words[3];
      e.kind = ScriptEvent::kClick;
      e.x = static_cast<int>(x);
      e.y = static_cast<int>(y);
    } else {
      return where + "FRAME down KEY, FRAME up KEY or FRAME click X Y, not " + line;
    }
    // Events from lines before a wrong one stay in the caller's vector.
    events.push_back(e);
  }
  return "";
}

}  // namespace demo
