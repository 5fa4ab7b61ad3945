// The core library's results, as zorvcore.h documents them.
#pragma once

namespace zorv {
namespace core_status {

constexpr int kDone = 0;
constexpr int kBadArgument = -1;      // settings: an argument out of range
constexpr int kRegistryFailure = -2;  // settings: the registry refused; its code is the last error
constexpr int kNotWritten = -1;       // log: the line is not in the file

}  // namespace core_status
}  // namespace zorv
