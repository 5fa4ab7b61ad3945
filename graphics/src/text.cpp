// One line of text on the visible page through GDI.
#include <zorvplat/gdi.h>

#include "state.h"

namespace zorv {

extern "C" ZORVGRAPH_API int zorv_text_out(int x, int y, const char* text, int length) noexcept {
  // No primary surface, no device context: nothing to draw on.
  if (graph.primary == nullptr) return 1;
  HDC dc = nullptr;
  if (FAILED(graph.primary->GetDC(&dc))) return 1;
  // The visible page is the back buffer after the next flip.
  surface_written(0);
  SetBkColor(dc, 0x000000);
  SetTextColor(dc, 0xFFFFFF);
  SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  TextOutA(dc, x, y, text, length);
  graph.primary->ReleaseDC(dc);
  return 1;
}

}  // namespace zorv
