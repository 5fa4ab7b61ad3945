/**
 * @file mmsystem.h
 * @brief zorvwin: the multimedia timer, as a Windows game includes it.
 */
#ifndef ZORVWIN_MMSYSTEM_H
#define ZORVWIN_MMSYSTEM_H

#include "windows.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef UINT MMRESULT;
#define TIMERR_NOERROR 0
#define TIMERR_NOCANDO 97

/** Milliseconds since the system started, wrapping at 2^32; steady, whatever the wall clock does. */
ZORVWIN_API DWORD WINAPI timeGetTime(void);
/** The timer's resolution asked for: 1 ms or more is TIMERR_NOERROR (it is always fine here), 0 TIMERR_NOCANDO. */
ZORVWIN_API MMRESULT WINAPI timeBeginPeriod(UINT uPeriod);
ZORVWIN_API MMRESULT WINAPI timeEndPeriod(UINT uPeriod);

#ifdef __cplusplus
}
#endif

#endif /* ZORVWIN_MMSYSTEM_H */
