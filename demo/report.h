// How a run ends beyond its summary line: in a page, a report to the page's
// own server (web_report.cpp); elsewhere nothing more (report_none.cpp).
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

// After the last frame: in a page, once the settings are stored for good,
// POST /report with these, the canvas as a PNG and the screenshot file in
// base64.
void send_report(const Report& report);

}  // namespace demo
