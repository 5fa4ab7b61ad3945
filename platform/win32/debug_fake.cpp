// The recording debug channel behind zorvfake/debug.h.
#include <zorvfake/debug.h>
#include <zorvplat/win32.h>

#include <mutex>

namespace zorvfake {
namespace debug {
namespace {
std::mutex lock;
std::vector<std::string> recorded;
}  // namespace

void reset() {
  std::lock_guard<std::mutex> hold(lock);
  recorded.clear();
}

std::vector<std::string> lines() {
  std::lock_guard<std::mutex> hold(lock);
  return recorded;
}

}  // namespace debug
}  // namespace zorvfake

namespace winplat {
void OutputDebugStringA(LPCSTR text) {
  std::lock_guard<std::mutex> hold(zorvfake::debug::lock);
  zorvfake::debug::recorded.push_back(text ? text : "");
}
}  // namespace winplat
