#include "web_report.h"

#include <emscripten.h>

namespace demo {

void send_report(long frames, int runs, const std::string& screenshot, long long sent, long long received) {
  // The page's script does the work (demo/web/shell.html): it owns the
  // canvas, the file system and the store's sync.
  MAIN_THREAD_EM_ASM(
      {
        if (Module.zorvReport) Module.zorvReport($0, $1, UTF8ToString($2), $3, $4);
      },
      frames, runs, screenshot.c_str(), static_cast<double>(sent), static_cast<double>(received));
}

}  // namespace demo
