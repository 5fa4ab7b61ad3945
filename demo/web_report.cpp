#include "report.h"

#include <emscripten.h>

namespace demo {

void send_report(const Report& r) {
  // The page's script does the work (demo/web/shell.html): it owns the
  // canvas, the file system and the store's sync.
  MAIN_THREAD_EM_ASM(
      {
        if (Module.zorvReport) Module.zorvReport($0, $1, UTF8ToString($2), $3, $4, $5, $6);
      },
      r.frames, r.runs, r.screenshot.c_str(), static_cast<double>(r.sent), static_cast<double>(r.received), r.click_x,
      r.click_y);
}

}  // namespace demo
