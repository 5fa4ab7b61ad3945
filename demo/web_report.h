// The browser demo's end: one report to the page's own server.
#pragma once

#include <string>

namespace demo {

struct Report {
  long frames;
  int runs;
  std::string screenshot;  // empty: none written
  long long sent, received;
  int click_x, click_y;  // the last click in game pixels; -1: none
};

// After the last frame: once the settings are stored for good, POST /report
// with these, the canvas as a PNG and the screenshot file in base64. Does
// nothing outside a page.
void send_report(const Report& report);

}  // namespace demo
