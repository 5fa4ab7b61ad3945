// The core library's results under the names the library's code uses; the
// values are zorvcore.h's.
#pragma once

#include <zorvcore.h>

namespace zorv {
namespace core_status {

constexpr int kDone = ZORV_CORE_DONE;
constexpr int kBadArgument = ZORV_CORE_BAD_ARGUMENT;
constexpr int kRegistryFailure = ZORV_CORE_STORE_REFUSED;  // its code is the last error
constexpr int kNotWritten = ZORV_CORE_NOT_WRITTEN;

}  // namespace core_status
}  // namespace zorv
