// The graphics library's results, as zorvgraph.h documents them.
#pragma once

namespace zorv {
namespace graph_status {

constexpr int kDone = 1;
constexpr int kUnreadableBitmap = -1;
constexpr int kAlreadyInitialised = -2;
constexpr int kSurfaceFailed = -3;
constexpr int kNotInitialised = -4;
constexpr int kNoFreeSlot = -5;
constexpr int kModeRefused = -6;
constexpr int kBadHandle = -7;
constexpr int kNoDirectDraw = -8;
constexpr int kNotWritable = -9;
constexpr int kNoConversion = -42;

}  // namespace graph_status
}  // namespace zorv
