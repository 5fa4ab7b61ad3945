// The headless backend: windows exist without pixels, and input comes only
// from PostMessageA, SendInput and SetCursorPos.
#include "state.h"

namespace zorvwin {
namespace {

bool open(bool) { return true; }
bool create(Window&) { return true; }
void nothing(Window&) {}
void show(Window&, bool) {}
void pump(int) {}
void show_cursor(bool) {}

}  // namespace

extern const Backend kHeadless{"headless", open, create, nothing, nothing, show, nothing, pump, show_cursor};

}  // namespace zorvwin
