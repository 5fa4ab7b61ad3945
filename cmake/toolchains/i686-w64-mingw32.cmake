# Cross-build of the 32-bit Windows DLLs (PE32, x86) with mingw-w64.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ZORV_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
