// Whole-file read and write.
#include "file.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "log.h"

namespace zorv {
namespace {

// Reads or writes a whole file in one call and logs the outcome, ignoring whether the log line
// itself could be written. Reading measures the file first, allocates exactly that much and fills
// it with a single read. Both functions return a byte count, so 0 stands for a failure as well as
// for an empty file.
void log_error(const char* message) { write_log_line(LineKind::error, message); }

// Both markers are negative, so one size < 0 test in the reader catches either.
constexpr long long kUnmeasurable = -1;
constexpr long long kTooLarge = -2;

// The file's size; kUnmeasurable when it cannot be measured, kTooLarge when it
// does not fit the int result.
long long measure(std::FILE* file) {
#ifdef _WIN32
  if (_fseeki64(file, 0, SEEK_END) != 0) return kUnmeasurable;
  long long size = _ftelli64(file);
  // Back to the start, or the read that follows would begin at the end and get nothing.
  if (_fseeki64(file, 0, SEEK_SET) != 0) return kUnmeasurable;
#else
  if (fseeko(file, 0, SEEK_END) != 0) return kUnmeasurable;
  long long size = ftello(file);
  if (fseeko(file, 0, SEEK_SET) != 0) return kUnmeasurable;
#endif
  if (size < 0) return kUnmeasurable;
  // 2147483647 bytes still pass; one more is too large.
  if (size > INT_MAX) return kTooLarge;
  return size;
}

}  // namespace

int zorv_readfile(const char* path, char** buffer_out) {
  if (buffer_out) *buffer_out = nullptr;
  std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) {
    log_error("[core:file:zorv_readfile] cannot open file");
    return 0;
  }
  long long size = measure(file);
  if (size < 0) {
    log_error(size == kTooLarge ? "[core:file:zorv_readfile] file too large"
                                : "[core:file:zorv_readfile] cannot measure file size");
    std::fclose(file);
    return 0;
  }
  // A zero-length file still gets its own (empty) allocation.
  char* buffer = static_cast<char*>(std::malloc(size > 0 ? static_cast<size_t>(size) : 1));
  if (!buffer) {
    log_error("[core:file:zorv_readfile] cannot allocate memory");
    std::fclose(file);
    return 0;
  }
  // Handed over before the read, so after a short read the caller still owns the block and must
  // free it although the result is 0.
  if (buffer_out) *buffer_out = buffer;
  size_t got = std::fread(buffer, 1, static_cast<size_t>(size), file);
  if (got != static_cast<size_t>(size)) {
    log_error("[core:file:zorv_readfile] cannot read from file");
    std::fclose(file);
    // With no buffer_out nobody else holds the block.
    if (!buffer_out) std::free(buffer);
    return 0;
  }
  write_log_line(LineKind::standard, "[core:file:zorv_readfile] file read in successfully.");
  std::fclose(file);
  if (!buffer_out) std::free(buffer);
  return static_cast<int>(size);
}

int zorv_writefile(const char* path, const char* data, int length) {
  // Opening with "wb" empties an existing file at once, even if nothing is written afterwards.
  std::FILE* file = path ? std::fopen(path, "wb") : nullptr;
  if (!file) {
    log_error("[core:file:zorv_writefile] cannot open file");
    return 0;
  }
  size_t wanted = length > 0 ? static_cast<size_t>(length) : 0;
  // Null data with a positive length writes nothing and so ends as a failure; a zero or negative
  // length succeeds with an empty file.
  size_t written = (wanted > 0 && data) ? std::fwrite(data, 1, wanted, file) : 0;
  // Buffered bytes count only once they reach the file.
  bool closed = std::fclose(file) == 0;
  if (written == wanted && closed) {
    write_log_line(LineKind::standard, "[core:file:zorv_writefile] file written successfully");
    return length > 0 ? length : 0;
  }
  log_error("[core:file:zorv_writefile] cannot write to file");
  // If 60 of 100 bytes were accepted and the close succeeds, the result is 60; after a failed
  // close it is 0, as the buffered bytes may not have arrived.
  return closed ? static_cast<int>(written) : 0;
}

}  // namespace zorv
