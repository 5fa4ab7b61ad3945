// The debug channel on Linux: stderr, for the areas ZORV_DEBUG names.
#include <zorvplat/win32.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

namespace winplat {
namespace {

// Values of ZORV_DEBUG, or of one name in its list, that ask for every area,
// and those that ask for none; any case.
const char* const kEveryArea[] = {"1", "all", "true", "yes", "on"};
const char* const kNoArea[] = {"0", "none", "false", "no", "off"};
// The areas the libraries write under: a line's text starts "<area>: ".
const char* const kAreas[] = {"core", "graphics", "sound", "network", "window"};

// A warning (a success path's line) starts "warning: " before its area.
const char kWarning[] = "warning: ";

struct Name {
  const char* start;
  size_t length;
};

bool same_name(Name name, const char* known) {
  if (std::strlen(known) != name.length) return false;
  for (size_t i = 0; i < name.length; ++i) {
    char c = name.start[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != known[i]) return false;
  }
  return true;
}

template <size_t N>
bool one_of(Name name, const char* const (&table)[N]) {
  for (const char* known : table)
    if (same_name(name, known)) return true;
  return false;
}

bool is_space(char c) { return c == ' ' || c == '\t'; }

// Calls visit(name) for each comma-separated name of setting, spaces trimmed;
// stops early when visit returns true, and says so.
template <typename Visit>
bool any_name(const char* setting, Visit visit) {
  for (const char* item = setting;;) {
    const char* end = std::strchr(item, ',');
    const char* stop = end ? end : item + std::strlen(item);
    const char* first = item;
    while (first < stop && is_space(*first)) ++first;
    const char* last = stop;
    while (last > first && is_space(last[-1])) --last;
    if (last > first && visit(Name{first, static_cast<size_t>(last - first)})) return true;
    if (!end) return false;
    item = end + 1;
  }
}

// Says once for each value of ZORV_DEBUG that holds a name it does not take.
void complain_once(const char* setting) {
  const bool unknown = any_name(
      setting, [](Name name) { return !one_of(name, kEveryArea) && !one_of(name, kNoArea) && !one_of(name, kAreas); });
  if (!unknown) return;
  static std::mutex lock;
  static std::string said;
  std::lock_guard<std::mutex> hold(lock);
  if (said == setting) return;
  said = setting;
  std::string areas;
  for (const char* area : kAreas) areas += std::string(areas.empty() ? "" : ", ") + area;
  std::fprintf(stderr,
               "zorv: ZORV_DEBUG=\"%.80s\" holds a name it does not take: it takes 1, all, true or yes (every area), "
               "0 or none, or a comma list of %s\n",
               setting, areas.c_str());
}

// True when setting asks for the area the text starts with.
bool area_wanted(const char* setting, const char* text) {
  if (std::strncmp(text, kWarning, sizeof kWarning - 1) == 0) text += sizeof kWarning - 1;
  const char* colon = std::strchr(text, ':');
  const Name area{text, colon ? static_cast<size_t>(colon - text) : 0};
  return any_name(setting, [&](Name name) {
    return one_of(name, kEveryArea) || (area.length > 0 && name.length == area.length &&
                                        same_name(name, std::string(area.start, area.length).c_str()));
  });
}

}  // namespace

void OutputDebugStringA(LPCSTR text) {
  const char* setting = std::getenv("ZORV_DEBUG");
  if (!text || !setting || !*setting) return;
  const int saved = errno;
  try {
    complain_once(setting);
    if (area_wanted(setting, text)) {
      std::string line = "zorv: ";
      line += text;
      while (!line.empty() && line.back() == '\n') line.pop_back();
      for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
      line += '\n';
      // One write: lines from several threads never interleave.
      std::fwrite(line.data(), 1, line.size(), stderr);
    }
  } catch (const std::bad_alloc&) {
    // No memory for the line: the debugger misses it, the caller goes on.
  }
  errno = saved;
}

}  // namespace winplat
