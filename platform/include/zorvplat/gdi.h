// GDI text output on a surface's device context, as the graphics library calls it.
#pragma once

#include <zorvplat/win32.h>

#ifdef _WIN32
#include <wingdi.h>
#else
namespace winplat {

// Declares the few GDI calls that set colours, alignment and background mode on a device context
// and then draw text, which uses the state set before it.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;
constexpr UINT GDI_ERROR = 0xFFFFFFFFu;

constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
// Centre is 6, which contains the bit of TA_RIGHT (2), so a plain bit test for right alignment
// also matches centred text.
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF SetTextColor(HDC dc, COLORREF colour);
UINT SetTextAlign(HDC dc, UINT align);
int SetBkMode(HDC dc, int mode);
// The length is a count of characters, so the text needs no terminating null.
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length);

}  // namespace winplat

namespace zorv {
using winplat::SetBkColor;
using winplat::SetTextAlign;
using winplat::SetTextColor;
using winplat::TA_LEFT;
using winplat::TA_NOUPDATECP;
using winplat::TA_TOP;
using winplat::TextOutA;
}  // namespace zorv
#endif
