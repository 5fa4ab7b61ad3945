// The graphics library's failure reports, with DirectDraw's codes by name.
#pragma once

#include <zorv_report.h>
#include <zorvplat/ddraw.h>

namespace zorv {

inline constexpr Reporter fail{"graphics"};

// "DDERR_SURFACELOST", or the HRESULT in hex when it has no name here.
CodeText ddraw_error(HRESULT hr);

}  // namespace zorv
