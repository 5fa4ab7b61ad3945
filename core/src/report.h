// The core library's failure reports.
#pragma once

#include <zorv_report.h>

namespace zorv {

inline constexpr Reporter fail{"core"};

}  // namespace zorv
