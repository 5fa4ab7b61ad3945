// Time as a game reads it: milliseconds and a performance counter, both
// from the monotonic clock, so a change of the wall clock moves neither.
#include <mmsystem.h>

#include <chrono>
#include <thread>

#include "state.h"

namespace zorvwin {
namespace {

// Ticks per second of QueryPerformanceCounter: Windows 10 and Wine answer 10 MHz.
constexpr LONGLONG kCounterHz = 10000000;

std::chrono::steady_clock::duration since_start() { return std::chrono::steady_clock::now().time_since_epoch(); }

}  // namespace

DWORD now_ms() { return GetTickCount(); }

}  // namespace zorvwin

using namespace zorvwin;

extern "C" {

ZORVWIN_API ULONGLONG WINAPI GetTickCount64(void) {
  return static_cast<ULONGLONG>(std::chrono::duration_cast<std::chrono::milliseconds>(since_start()).count());
}

ZORVWIN_API DWORD WINAPI GetTickCount(void) { return static_cast<DWORD>(GetTickCount64()); }

ZORVWIN_API DWORD WINAPI timeGetTime(void) { return GetTickCount(); }

ZORVWIN_API MMRESULT WINAPI timeBeginPeriod(UINT period) { return period ? TIMERR_NOERROR : TIMERR_NOCANDO; }
ZORVWIN_API MMRESULT WINAPI timeEndPeriod(UINT period) { return period ? TIMERR_NOERROR : TIMERR_NOCANDO; }

ZORVWIN_API BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return FALSE;
  frequency->QuadPart = kCounterHz;
  return TRUE;
}

ZORVWIN_API BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* counter) {
  if (!counter) return FALSE;
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since_start()).count();
  counter->QuadPart = ns / (1000000000 / kCounterHz);
  return TRUE;
}

ZORVWIN_API void WINAPI Sleep(DWORD ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // extern "C"
