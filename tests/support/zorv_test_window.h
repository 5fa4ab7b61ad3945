// The window the suites hand the libraries and the platform. On Windows a
// real popup, made once a program at the size first asked (by default the
// mode a bare Wine desktop grants); elsewhere a fixed token the stand-ins and
// fakes never look behind, so a fake's record of it reads the same each run.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdint>
#endif

namespace zorvtest {

#ifdef _WIN32
inline HWND test_window(int width = 1024, int height = 768) {
  static HWND made = CreateWindowExA(0, "STATIC", "zorv test", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                                     nullptr, GetModuleHandleA(nullptr), nullptr);
  return made;
}
#else
inline void* test_window(int = 1024, int = 768) { return reinterpret_cast<void*>(std::uintptr_t{0x1000}); }
#endif

}  // namespace zorvtest
