// Whole-file read and write, with the log line each outcome leaves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "file.h"
#include "zorv_test_support.h"

namespace {

namespace fs = std::filesystem;
using zorv::zorv_readfile;
using zorv::zorv_writefile;

// Runs every case in one process against one log, which is why each test checks the newest line
// rather than the whole file. A check of the log must directly follow the call it is about, before
// another call adds a line.
class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test of this process shares one log, opened in this directory.
    static const fs::path shared = [] {
      // Runs once, at the first test's set-up. The log is opened by relative name and stays open,
      // so a later change of directory would make last_log_line look for it in the wrong place.
      fs::path dir = zorvtest::scratch_dir("files");
      fs::current_path(dir);
      return dir;
    }();
    dir = shared;
  }
  // Skips 24 characters of time and one tab, 25 in all. An empty log gives an empty string and a
  // line too short to hold a stamp comes back whole, so both show up as a failed comparison.
  static std::string last_log_line() {
    auto lines = zorvtest::read_lines("zorvlog.txt");
    if (lines.empty()) return "";
    const std::string& line = lines.back();
    return line.size() > 25 ? line.substr(25) : line;  // after "<24-character time>\t"
  }
  fs::path dir;
};

TEST_F(FileTest, WrittenBytesReadBackExactly) {
  // The length is explicit because of the NUL. The CR LF pair and 0x1A are there because Windows
  // text mode would translate or stop at them, so both directions must use binary mode.
  std::string bytes("binary\0\r\n\x1a\xff tail\n", 17);
  fs::path path = dir / "roundtrip.bin";
  EXPECT_EQ(zorv_writefile(path.string().c_str(), bytes.data(), static_cast<int>(bytes.size())),
            static_cast<int>(bytes.size()));
  EXPECT_EQ(last_log_line(), "[core:file:zorv_writefile] file written successfully");
  EXPECT_EQ(zorvtest::read_file(path), bytes);

  // A non-null start value, not dereferenced, shows that the call itself sets the pointer. The
  // failure tests use it to prove that null is stored.
  char* buffer = reinterpret_cast<char*>(1);
  EXPECT_EQ(zorv_readfile(path.string().c_str(), &buffer), static_cast<int>(bytes.size()));
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(std::string(buffer, bytes.size()), bytes);
  EXPECT_EQ(last_log_line(), "[core:file:zorv_readfile] file read in successfully.");
  // The buffer belongs to the caller and is released with free, not delete.
  std::free(buffer);
}

// A return of 0 alone does not mean failure. An empty file gives 0 with a buffer, a failed open
// gives 0 with null.
TEST_F(FileTest, EmptyFileReadsAsZeroWithAnAllocation) {
  fs::path path = dir / "empty.bin";
  zorvtest::write_file(path, "");
  char* buffer = nullptr;
  EXPECT_EQ(zorv_readfile(path.string().c_str(), &buffer), 0);
  EXPECT_NE(buffer, nullptr);
  EXPECT_EQ(last_log_line(), "[core:file:zorv_readfile] file read in successfully.");
  std::free(buffer);
}

TEST_F(FileTest, MissingFileIsAnOpenError) {
  char* buffer = reinterpret_cast<char*>(1);
  EXPECT_EQ(zorv_readfile((dir / "no such file").string().c_str(), &buffer), 0);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(last_log_line(), "ERROR: [core:file:zorv_readfile] cannot open file");
}

TEST_F(FileTest, ZeroLengthWriteTruncates) {
  fs::path path = dir / "truncated.txt";
  zorvtest::write_file(path, "old contents");
  // Here 0 is the full count and means success; a failed open also returns 0, so only the log line
  // tells them apart.
  EXPECT_EQ(zorv_writefile(path.string().c_str(), "ignored", 0), 0);
  EXPECT_EQ(last_log_line(), "[core:file:zorv_writefile] file written successfully");
  EXPECT_EQ(fs::file_size(path), 0u);
}

TEST_F(FileTest, WriteIntoAMissingDirectoryIsAnOpenError) {
  EXPECT_EQ(zorv_writefile((dir / "missing" / "file.txt").string().c_str(), "abc", 3), 0);
  EXPECT_EQ(last_log_line(), "ERROR: [core:file:zorv_writefile] cannot open file");
}

TEST_F(FileTest, FileLargerThanAnIntIsRefused) {
  fs::path path = dir / "huge.bin";
  {
    zorvtest::write_file(path, "");
    std::error_code ec;
    // 0x80000000 is 2147483648, one more than the largest 32-bit int, so the size could not be
    // returned as a byte count.
    fs::resize_file(path, 0x80000000ull, ec);  // sparse: takes no disk space
    if (ec) GTEST_SKIP() << "cannot make a 2 GiB sparse file here: " << ec.message();
    if (fs::file_size(path, ec) != 0x80000000ull) GTEST_SKIP() << "this file system made no 2 GiB sparse file";
  }
  char* buffer = reinterpret_cast<char*>(1);
  EXPECT_EQ(zorv_readfile(path.string().c_str(), &buffer), 0);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(last_log_line(), "ERROR: [core:file:zorv_readfile] file too large");
  fs::remove(path);
}

#ifdef _WIN32
TEST_F(FileTest, ShortReadKeepsTheBuffer) { GTEST_SKIP() << "needs a Linux file whose size overstates its bytes"; }
TEST_F(FileTest, ShortWriteIsReported) { GTEST_SKIP() << "needs Linux's /dev/full"; }
#else
TEST_F(FileTest, ShortReadKeepsTheBuffer) {
  // sysfs files report a size of a page but hold a few bytes.
  const char* path = "/sys/devices/system/cpu/online";
  if (!fs::exists(path)) GTEST_SKIP() << path << " is missing";
  char* buffer = nullptr;
  // The file yields fewer bytes than its size promises, so the result is 0, but the buffer is
  // still handed over and the caller must free it.
  EXPECT_EQ(zorv_readfile(path, &buffer), 0);
  EXPECT_NE(buffer, nullptr);
  EXPECT_EQ(last_log_line(), "ERROR: [core:file:zorv_readfile] cannot read from file");
  std::free(buffer);
}

TEST_F(FileTest, ShortWriteIsReported) {
  // Every write to /dev/full fails once the stream's buffer reaches it.
  std::string bytes(100000, 'x');
  int written = zorv_writefile("/dev/full", bytes.data(), static_cast<int>(bytes.size()));
  // Only an upper bound is checked, because how many bytes count as written before the error
  // depends on the stream's buffering.
  EXPECT_LT(written, static_cast<int>(bytes.size()));
  EXPECT_EQ(last_log_line(), "ERROR: [core:file:zorv_writefile] cannot write to file");
}
#endif

}  // namespace
