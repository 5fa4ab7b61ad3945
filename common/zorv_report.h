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

// One library's failure reports: fail(where, code, cause...) sends
// "<area>: <where> <code>: <cause>" and gives back code, so an export ends
// with `return fail(__func__, kNotInitialised, "not initialised");`. The
// thread's last error survives the report: a caller may still ask for it.
struct Reporter {
  const char* area;

  ZORV_PRINTF_LIKE(4, 5) int operator()(const char* where, int code, const char* format, ...) const {
#ifdef _WIN32
    const DWORD last_error = GetLastError();
#endif
    char text[512];
    int used = std::snprintf(text, sizeof text, "%s: %s %d: ", area, where, code);
    if (used > 0 && static_cast<size_t>(used) < sizeof text) {
      va_list causes;
      va_start(causes, format);
      std::vsnprintf(text + used, sizeof text - static_cast<size_t>(used), format, causes);
      va_end(causes);
    }
    OutputDebugStringA(text);
#ifdef _WIN32
    SetLastError(last_error);
#endif
    return code;
  }
};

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
