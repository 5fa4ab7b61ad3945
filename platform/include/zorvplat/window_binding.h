// How the display stand-in finds the window a game made with libzorvwin's
// CreateWindowExA, without linking it: libzorvwin exports
// zorvwin_window_of(), and the display looks it up at run time (a weak
// reference). Absent, or asked about a pointer that is no zorvwin window, it
// gives null and the display makes a window of its own, as before.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

struct zorvwin_binding {
  // The window's SDL_Window on Linux with a display; null headless and in the browser.
  void* sdl_window;
  // The page's canvas selector in the browser ("#canvas"); null elsewhere.
  const char* canvas;
  // The display shows a mode of this size in the window: its client area takes that size.
  void (*set_client_size)(const void* window, int width, int height);
};

// The binding of a zorvwin window; null for any other pointer, which is never dereferenced.
const struct zorvwin_binding* zorvwin_window_of(const void* window);

#ifdef __cplusplus
}
#endif
