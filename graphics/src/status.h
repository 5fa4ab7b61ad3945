// The graphics library's results under the names the library's code uses;
// the values are zorvgraph.h's.
#pragma once

#include <zorvgraph.h>

namespace zorv {
namespace graph_status {

constexpr int kDone = ZORV_GRAPH_DONE;
constexpr int kUnreadableBitmap = ZORV_GRAPH_UNREADABLE_BITMAP;
constexpr int kAlreadyInitialised = ZORV_GRAPH_ALREADY_INITIALISED;
constexpr int kSurfaceFailed = ZORV_GRAPH_SURFACE_FAILED;
constexpr int kNotInitialised = ZORV_GRAPH_NOT_INITIALISED;
constexpr int kNoFreeSlot = ZORV_GRAPH_NO_FREE_SLOT;
constexpr int kModeRefused = ZORV_GRAPH_MODE_REFUSED;
constexpr int kBadHandle = ZORV_GRAPH_BAD_HANDLE;
constexpr int kNoDirectDraw = ZORV_GRAPH_NO_DIRECTDRAW;
constexpr int kNotWritable = ZORV_GRAPH_NOT_WRITABLE;
constexpr int kNoConversion = ZORV_GRAPH_NO_CONVERSION;

}  // namespace graph_status
}  // namespace zorv
