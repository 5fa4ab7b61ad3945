# Cross-build of the 64-bit Windows DLLs (PE32+, x86-64) with mingw-w64. A
# 64-bit game loads only these; a 32-bit game only the i686 ones.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZORV_MINGW_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
