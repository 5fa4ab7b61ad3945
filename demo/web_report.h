// The browser demo's end: one report to the page's own server.
#pragma once

#include <string>

namespace demo {

// After the last frame: once the settings are stored for good, POST /report
// with the frames drawn, the canvas as a PNG, the run count and the
// screenshot file (base64), if one was written. Does nothing outside a page.
void send_report(long frames, int runs, const std::string& screenshot);

}  // namespace demo
