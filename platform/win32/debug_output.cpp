// The debug channel on Linux: stderr, for the areas ZORV_DEBUG names.
#include <zorvplat/win32.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace winplat {
namespace {

// True when setting is "1" or a comma list holding the area the text starts with.
bool area_wanted(const char* setting, const char* text) {
  if (std::strcmp(setting, "1") == 0) return true;
  const char* colon = std::strchr(text, ':');
  if (!colon || colon == text) return false;
  const size_t length = static_cast<size_t>(colon - text);
  for (const char* item = setting; *item;) {
    const char* end = std::strchr(item, ',');
    const size_t n = end ? static_cast<size_t>(end - item) : std::strlen(item);
    if (n == length && std::strncmp(item, text, n) == 0) return true;
    if (!end) break;
    item = end + 1;
  }
  return false;
}

}  // namespace

void OutputDebugStringA(LPCSTR text) {
  const char* setting = std::getenv("ZORV_DEBUG");
  if (!text || !setting || !area_wanted(setting, text)) return;
  const int saved = errno;
  try {
    std::string line = "zorv: ";
    line += text;
    while (!line.empty() && line.back() == '\n') line.pop_back();
    for (char& c : line)
      if (c == '\n' || c == '\r') c = ' ';
    line += '\n';
    // One write: lines from several threads never interleave.
    std::fwrite(line.data(), 1, line.size(), stderr);
  } catch (const std::bad_alloc&) {
    // No memory for the line: the debugger misses it, the caller goes on.
  }
  errno = saved;
}

}  // namespace winplat
