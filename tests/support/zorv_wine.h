// Whether the Windows build runs under Wine, which answers a few calls unlike
// Windows; cases that meet one skip there and say why.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

namespace zorvtest {

inline bool running_under_wine() {
#ifdef _WIN32
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}

}  // namespace zorvtest
