// The browser demo's end: one report to the page's own server.
#pragma once

#include <string>

namespace demo {

// After the last frame: once the settings are stored for good, POST /report
// with the frames drawn, the canvas as a PNG, the run count, the screenshot
// file (base64), if one was written, and the bytes the link sent and
// received. Does nothing outside a page.
void send_report(long frames, int runs, const std::string& screenshot, long long sent, long long received);

}  // namespace demo
