/**
 * @file windowsx.h
 * @brief zorvwin: the message crackers a Windows game takes from <windowsx.h>.
 */
#ifndef ZORVWIN_WINDOWSX_H
#define ZORVWIN_WINDOWSX_H

#include "windows.h"

/* A mouse message's position: signed, since a captured mouse can leave the client area. */
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))

#endif /* ZORVWIN_WINDOWSX_H */
