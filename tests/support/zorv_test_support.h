// Small helpers shared by the test suites; portable between Linux and Windows.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZORV_SANITIZER_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZORV_SANITIZER_HEAP 1
#endif
#ifdef ZORV_SANITIZER_HEAP
// The sanitizers' runtime has it; g++ installs no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zorvtest {

// Whether GoogleTest can read back what the program writes on stderr. In the
// browser build the game's thread is a worker whose stderr goes to node's
// console, past GoogleTest's redirection: there a case checks the results and
// skips the wording, with this reason.
#ifdef __EMSCRIPTEN__
constexpr bool kStderrReadable = false;
#else
constexpr bool kStderrReadable = true;
#endif
// A case that starts processes of its own skips where there are none to start.
#ifdef __EMSCRIPTEN__
#define ZORV_NEEDS_CHILD_PROCESSES() GTEST_SKIP() << "starts processes of its own, which WebAssembly cannot"
#else
#define ZORV_NEEDS_CHILD_PROCESSES() static_cast<void>(0)
#endif
constexpr const char* kStderrUnreadable = "a worker's stderr goes to node's console, which GoogleTest cannot capture";

// The bytes the heap has handed out and not had back: glibc's every arena,
// blocks of their own mapping included, or a sanitizer's allocator when one
// replaces it; -1 where the heap does not say.
inline long long heap_bytes_in_use() {
#ifdef ZORV_SANITIZER_HEAP
  return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#elif defined(__GLIBC__)
  const struct mallinfo2 heap = mallinfo2();
  return static_cast<long long>(heap.uordblks + heap.hblkhd);
#else
  return -1;
#endif
}
#if defined(ZORV_SANITIZER_HEAP) || defined(__GLIBC__)
#define ZORV_NEEDS_HEAP_COUNT() static_cast<void>(0)
#else
#define ZORV_NEEDS_HEAP_COUNT() GTEST_SKIP() << "counts the heap through glibc's mallinfo2"
#endif

inline long process_id() {
#ifdef _WIN32
  return _getpid();
#else
  return static_cast<long>(getpid());
#endif
}

inline void set_env(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

// The run's scratch root. It is created once by the first process and passed
// to child processes (death tests re-run the test binary) through the
// environment, so a parent and its children agree on every path. The process
// that created it removes it at exit (not a forked child that exits with a
// copy of its state).
inline std::filesystem::path scratch_root() {
  struct Root {
    std::filesystem::path path;
    long owner = 0;
    Root() {
      const char* known = std::getenv("ZORV_TEST_SCRATCH");
      if (known && *known) {
        path = known;
        return;
      }
      std::random_device rd;
      std::ostringstream name;
      name << "zorv-test-" << std::hex << rd() << rd();
      path = std::filesystem::temp_directory_path() / name.str();
      std::filesystem::create_directories(path);
      set_env("ZORV_TEST_SCRATCH", path.string());
      owner = process_id();
    }
    ~Root() {
      std::error_code ignored;
      if (owner == process_id()) std::filesystem::remove_all(path, ignored);
    }
  };
  static Root root;
  return root.path;
}

// A directory of its own for one test; emptied when fresh is true.
inline std::filesystem::path scratch_dir(const std::string& name, bool fresh = true) {
  std::filesystem::path dir = scratch_root() / name;
  if (fresh) std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline bool write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  return !out.fail();
}

// Lines of a text file, without their line ends ("\n" or "\r\n").
inline std::vector<std::string> read_lines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace zorvtest
