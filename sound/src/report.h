// The sound library's failure reports, with DirectSound's codes by name.
#pragma once

#include <zorv_report.h>
#include <zorvplat/dsound.h>

namespace zorv {

inline constexpr Reporter fail{"sound"};

// "DSERR_BUFFERLOST", or the HRESULT in hex when it has no name here.
CodeText dsound_error(HRESULT hr);

}  // namespace zorv
