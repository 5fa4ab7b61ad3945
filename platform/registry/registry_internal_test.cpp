// The SQLite stand-in of the registry where its store shows through: the file's
// mode, and a store that cannot be used.
#include <gtest/gtest.h>
#include <zorvplat/registry.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "zorv_test_support.h"

namespace {

using namespace winplat;
namespace fs = std::filesystem;

// Steps of the mode test, each in a child process (the store opens once per
// process), as an ordinary user: root is dropped to nobody, since for root the
// mode stops no write. The exit code is 0 when the step saw what it should.
void become_ordinary_user() {
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::exit(90);
}

mode_t mode_of(const fs::path& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

int write_then_check_mode(const fs::path& home) {
  become_ordinary_user();
  zorvtest::set_env("XDG_CONFIG_HOME", home.string());
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Mode", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return 1;
  const LONG set = RegSetValueExA(key, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("old"), 3);
  RegCloseKey(key);
  if (set != ERROR_SUCCESS) return 2;
  return mode_of(home / "zorv" / "registry.sqlite3") == 0600 ? 0 : 3;
}

int read_then_try_write(const fs::path& home) {
  become_ordinary_user();
  zorvtest::set_env("XDG_CONFIG_HOME", home.string());
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Mode", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return 1;
  char out[8] = {};
  DWORD count = sizeof out;
  const LONG queried = RegQueryValueExA(key, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(out), &count);
  const LONG set = RegSetValueExA(key, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("new"), 3);
  RegCloseKey(key);  // every key closed: the child's exit checks for leaks
  if (queried != ERROR_SUCCESS || std::string(out) != "old") return 2;
  return set == ERROR_SUCCESS ? 3 : 0;
}

TEST(RegistryStoreMode, IsSetWhenTheStoreIsCreatedAndKeptThroughReads) {
  fs::path home = zorvtest::scratch_dir("store-mode");
  if (geteuid() == 0) {
    ASSERT_EQ(::chown(home.c_str(), 65534, 65534), 0);
  }
  EXPECT_EXIT(std::exit(write_then_check_mode(home)), ::testing::ExitedWithCode(0), "");
  fs::path store = home / "zorv" / "registry.sqlite3";
  ASSERT_EQ(::chmod(store.c_str(), 0400), 0);
  EXPECT_EXIT(std::exit(read_then_try_write(home)), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(mode_of(store), 0400u);
}

struct BrokenStore {
  const char* name;
  const char* contents;  // what sits where the store should be; null: a file where its folder goes
  LONG result;
  const char* said;  // the stand-in's line on the debug channel (a regular expression)
};

void PrintTo(const BrokenStore& c, std::ostream* os) { *os << c.name; }

class RegistryBrokenStore : public ::testing::TestWithParam<BrokenStore> {};

TEST_P(RegistryBrokenStore, GivesARealErrorCode) {
  const BrokenStore& c = GetParam();
  fs::path home = zorvtest::scratch_dir(std::string("broken-") + c.name);
  if (c.contents) {
    fs::create_directories(home / "zorv");
    zorvtest::write_file(home / "zorv" / "registry.sqlite3", c.contents);
  } else {
    zorvtest::write_file(home / "zorv", "a file, not a folder");
  }
  // A child process of its own, started afresh: the store opens once per process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        zorvtest::set_env("XDG_CONFIG_HOME", home.string());
        zorvtest::set_env("ZORV_DEBUG", "core");
        HKEY key = nullptr;
        LONG r =
            RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\X", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        std::exit(r == c.result ? 0 : 100 + static_cast<int>(r % 100));
      },
      ::testing::ExitedWithCode(0), c.said);
  if (c.contents) {
    EXPECT_EQ(zorvtest::read_file(home / "zorv" / "registry.sqlite3"), c.contents);  // left as it was
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RegistryBrokenStore,
                         ::testing::Values(BrokenStore{"FolderIsAFile", nullptr, ERROR_ACCESS_DENIED,
                                                       "zorv: core: the registry stand-in refused: cannot open "
                                                       ".*/zorv/registry.sqlite3: unable to open database file\n"},
                                           BrokenStore{"NotADatabase",
                                                       "this is not an SQLite database, but it is long enough to "
                                                       "look like one's first page to a careless reader...........",
                                                       ERROR_BADDB,
                                                       "zorv: core: the registry stand-in refused: SQLite: file is "
                                                       "not a database\n"}),
                         [](const ::testing::TestParamInfo<BrokenStore>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
