// The process-wide log file and the fatal stop.
#include <zorvcore.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "log.h"
#include "report.h"
#include "status.h"

namespace zorv {
namespace {

constexpr const char* kLogFileName = "zorvlog.txt";

// One lock guards the stream from its lazy opening to its closing, so the
// first line of a run opens (and truncates) the file exactly once, lines
// never interleave, and nothing can write to, or reopen, the stream once the
// fatal stop has closed it.
std::mutex log_lock;
std::FILE* log_stream = nullptr;
bool log_closed_for_good = false;

bool open_locked() {
  if (log_stream) return true;
  if (log_closed_for_good) return false;
  log_stream = std::fopen(kLogFileName, "w");
  return log_stream != nullptr;
}

// The ctime form without its newline: "Www Mmm dd hh:mm:ss yyyy".
void format_timestamp(char (&out)[32]) {
  static const char kDays[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::time_t now = std::time(nullptr);
  std::tm t{};
#ifdef _WIN32
  localtime_s(&t, &now);
#else
  localtime_r(&now, &t);
#endif
  std::snprintf(out, sizeof out, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", kDays[(t.tm_wday % 7 + 7) % 7],
                kMonths[(t.tm_mon % 12 + 12) % 12], t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_year + 1900);
}

// Why a line did not reach the file, with the system's words for it.
struct LogFault {
  char text[160];
};

// 0 when written and flushed; otherwise -1, with why in fault when asked.
int write_locked(const char* format, const char* message, LogFault* fault) {
  if (!open_locked()) {
    if (fault && log_closed_for_good)
      std::snprintf(fault->text, sizeof fault->text, "%s is closed for good: the fatal stop ran", kLogFileName);
    else if (fault)
      std::snprintf(fault->text, sizeof fault->text, "%s cannot be opened: %s", kLogFileName, std::strerror(errno));
    return -1;
  }
  char stamp[32];
  format_timestamp(stamp);
  int written = std::fprintf(log_stream, format, stamp, message ? message : "(null)");
  int flushed = std::fflush(log_stream);
  if (written >= 0 && flushed == 0) return 0;
  if (fault)
    std::snprintf(fault->text, sizeof fault->text, "writing %s failed: %s", kLogFileName, std::strerror(errno));
  return -1;
}

const char* const kFormats[] = {"%s\t%s\n", "%s\tERROR: %s\n", "%s\tABORT: %s\n"};

// An export's line: the failure reported once the lock is given back.
int log_export(const char* where, LineKind kind, const char* message) {
  LogFault fault;
  int result;
  {
    std::lock_guard<std::mutex> hold(log_lock);
    result = write_locked(kFormats[static_cast<int>(kind)], message, &fault);
  }
  if (result != 0) return fail(where, core_status::kNotWritten, "%s", fault.text);
  return core_status::kDone;
}

}  // namespace

int write_log_line(LineKind kind, const char* message) {
  std::lock_guard<std::mutex> hold(log_lock);
  return write_locked(kFormats[static_cast<int>(kind)], message, nullptr);
}

[[noreturn]] void fatal_stop(const char* message) {
  {
    std::lock_guard<std::mutex> hold(log_lock);
    write_locked(kFormats[static_cast<int>(LineKind::abort)], message, nullptr);
    if (log_stream) std::fclose(log_stream);
    log_stream = nullptr;
    log_closed_for_good = true;
  }
  std::exit(1);
}

}  // namespace zorv

extern "C" {

ZORVCORE_API int zorv_logstd(const char* message) noexcept {
  return zorv::log_export(__func__, zorv::LineKind::standard, message);
}

ZORVCORE_API int zorv_logerr(const char* message) noexcept {
  return zorv::log_export(__func__, zorv::LineKind::error, message);
}

ZORVCORE_API void zorv_die(const char* message) noexcept { zorv::fatal_stop(message); }

ZORVCORE_API void zorv_assert_func(int condition, const char* file, int line) noexcept {
  if (condition) return;
  char text[128];
  std::snprintf(text, sizeof text, "assertion failed in file %s at line %d", file ? file : "(null)", line);
  zorv::fatal_stop(text);
}

ZORVCORE_API int fnCore(void) noexcept { return 42; }

ZORVCORE_API int nCore = 0;

}  // extern "C"
