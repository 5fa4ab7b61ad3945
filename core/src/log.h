// Log lines for the other parts of the core library.
#pragma once

namespace zorv {

enum class LineKind { standard = 0, error = 1, abort = 2 };

// Writes and flushes one line of the given kind; 0 on success, -1 otherwise.
int write_log_line(LineKind kind, const char* message);

// Writes the abort line, closes the log for good and exits with status 1.
[[noreturn]] void fatal_stop(const char* message);

}  // namespace zorv
