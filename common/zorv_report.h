// Failure reports through the platform's debug channel, shared by the
// libraries. Everything here runs on failure paths only: a success builds no
// text and makes no call.
#pragma once

#include <zorvplat/win32.h>

#include <cstdarg>
#include <cstddef>
#include <cstdio>

#if defined(__MINGW32__)
#define ZORV_PRINTF_LIKE(format_at, first_argument) __attribute__((format(gnu_printf, format_at, first_argument)))
#else
#define ZORV_PRINTF_LIKE(format_at, first_argument) __attribute__((format(printf, format_at, first_argument)))
#endif

namespace zorv {

// Sends head followed by the cause to the debug channel. The thread's last
// error survives it: a caller may still ask the platform.
inline void send_line(const char* head, const char* format, va_list causes) {
#ifdef _WIN32
  const DWORD last_error = GetLastError();
#endif
  char text[512];
  int used = std::snprintf(text, sizeof text, "%s", head);
  if (used > 0 && static_cast<size_t>(used) < sizeof text)
    std::vsnprintf(text + used, sizeof text - static_cast<size_t>(used), format, causes);
  OutputDebugStringA(text);
#ifdef _WIN32
  SetLastError(last_error);
#endif
}

// "<area>: <where> <result>: <cause>"
inline void send_report(const char* area, const char* where, const char* result, const char* format, va_list causes) {
  char head[160];
  std::snprintf(head, sizeof head, "%s: %s %s: ", area, where, result);
  send_line(head, format, causes);
}

// One library's failure reports: fail(where, code, cause...) reports and gives
// back code, so an export ends with
// `return fail(__func__, kNotInitialised, "not initialised");`;
// fail.null(where, cause...) does the same for an export whose failure is null.
struct Reporter {
  const char* area;

  ZORV_PRINTF_LIKE(4, 5) int operator()(const char* where, int code, const char* format, ...) const {
    char result[16];
    std::snprintf(result, sizeof result, "%d", code);
    va_list causes;
    va_start(causes, format);
    send_report(area, where, result, format, causes);
    va_end(causes);
    return code;
  }

  // A success path's line, for what a caller almost surely did not mean:
  // "warning: <area>: <where>: <cause>". The result is the export's own.
  ZORV_PRINTF_LIKE(3, 4) void warn(const char* where, const char* format, ...) const {
    char head[160];
    std::snprintf(head, sizeof head, "warning: %s: %s: ", area, where);
    va_list causes;
    va_start(causes, format);
    send_line(head, format, causes);
    va_end(causes);
  }

  ZORV_PRINTF_LIKE(3, 4) std::nullptr_t null(const char* where, const char* format, ...) const {
    va_list causes;
    va_start(causes, format);
    send_report(area, where, "null", format, causes);
    va_end(causes);
    return nullptr;
  }
};

// A cause in words, built where a failure is found and reported further up.
struct Cause {
  char text[256];
};

ZORV_PRINTF_LIKE(2, 3) inline void describe(Cause* cause, const char* format, ...) {
  va_list causes;
  va_start(causes, format);
  std::vsnprintf(cause->text, sizeof cause->text, format, causes);
  va_end(causes);
}

// A platform value with the name its headers give it; ZORV_NAMED_CODE(DDERR_SURFACELOST)
// spells both from the one constant.
struct NamedCode {
  long value;
  const char* name;
};
#define ZORV_NAMED_CODE(constant) \
  ::zorv::NamedCode { static_cast<long>(constant), #constant }

// The name of value in table, else the number: "DDERR_INVALIDMODE"; a
// negative value (an HRESULT) in hex, "0x88760078", others in decimal.
struct CodeText {
  char text[48];
};

template <size_t N>
CodeText code_text(long value, const NamedCode (&table)[N]) {
  CodeText out;
  for (const NamedCode& entry : table) {
    if (entry.value == value) {
      std::snprintf(out.text, sizeof out.text, "%s", entry.name);
      return out;
    }
  }
  if (value < 0)
    std::snprintf(out.text, sizeof out.text, "0x%08lX", static_cast<unsigned long>(value) & 0xFFFFFFFFul);
  else
    std::snprintf(out.text, sizeof out.text, "%ld", value);
  return out;
}

}  // namespace zorv
