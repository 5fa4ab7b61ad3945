// The SQLite registry against what the platform's registry answers.
#include <gtest/gtest.h>
#include <zorvplat/registry.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "zorv_test_support.h"

namespace {

using namespace winplat;
namespace fs = std::filesystem;

class Registry : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One store for the process: the stand-in opens it once.
    zorvtest::set_env("XDG_CONFIG_HOME", zorvtest::scratch_dir("registry-home", false).string());
  }
  static HKEY create(const char* path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS)
        << path;
    return key;
  }
  static LONG open(const char* path, HKEY* key) {
    return RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, key);
  }
};

struct PathCase {
  const char* name;
  const char* created;
  const char* opened;
  LONG open_result;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class RegistryPaths : public Registry, public ::testing::WithParamInterface<PathCase> {};

TEST_P(RegistryPaths, OpenAnswersAsThePlatform) {
  const PathCase& c = GetParam();
  if (c.created) RegCloseKey(create(c.created));
  HKEY key = nullptr;
  EXPECT_EQ(open(c.opened, &key), c.open_result);
  if (c.open_result == ERROR_SUCCESS) {
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryPaths,
    ::testing::Values(PathCase{"MissingKey", nullptr, "Software\\Nobody\\Here", ERROR_FILE_NOT_FOUND},
                      PathCase{"CreateMakesParents", "Software\\P1\\A\\B", "Software\\P1\\A", ERROR_SUCCESS},
                      PathCase{"CaseInsensitive", "Software\\P2\\Key", "SOFTWARE\\p2\\kEY", ERROR_SUCCESS},
                      PathCase{"TrailingSeparator", "Software\\P3\\C\\", "Software\\P3\\C", ERROR_SUCCESS},
                      PathCase{"OpenWithTrailingSeparator", "Software\\P4\\C", "Software\\P4\\C\\", ERROR_SUCCESS},
                      PathCase{"DoubledSeparator", "Software\\P5\\\\D", "Software\\P5\\D", ERROR_SUCCESS},
                      PathCase{"LeadingSeparator", nullptr, "\\Software", ERROR_BAD_PATHNAME},
                      PathCase{"EmptyPathIsTheRoot", nullptr, "", ERROR_SUCCESS}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST_F(Registry, CreatingWithALeadingSeparatorIsRefused) {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "\\Software\\X", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_BAD_PATHNAME);
}

TEST_F(Registry, DispositionTellsNewFromExisting) {
  DWORD disposition = 0;
  HKEY key = nullptr;
  ASSERT_EQ(
      RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Disp", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
      ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  RegCloseKey(key);
  ASSERT_EQ(
      RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\DISP", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
      ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(key);
}

TEST_F(Registry, ValuesKeepTheirBytesTypeAndOneNamePerCase) {
  HKEY key = create("Software\\Values");
  const BYTE bytes[] = {0xE9, 0x80, 0xFF, 0x00, 'x'};
  ASSERT_EQ(RegSetValueExA(key, "Sz", 0, REG_SZ, bytes, 5), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, "sz", 0, REG_DWORD, bytes, 2), ERROR_SUCCESS);  // replaces the one value
  DWORD type = 0, count = 0;
  ASSERT_EQ(RegQueryValueExA(key, "SZ", nullptr, &type, nullptr, &count), ERROR_SUCCESS);  // size query
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(count, 2u);
  BYTE out[8];
  std::memset(out, 0xCC, sizeof out);
  count = sizeof out;
  ASSERT_EQ(RegQueryValueExA(key, "sZ", nullptr, &type, out, &count), ERROR_SUCCESS);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(out[0], 0xE9);
  EXPECT_EQ(out[1], 0x80);
  EXPECT_EQ(out[2], 0xCC);  // no terminator after a REG_DWORD
  // A null name and "" are the key's default value.
  ASSERT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, bytes, 1), ERROR_SUCCESS);
  count = sizeof out;
  EXPECT_EQ(RegQueryValueExA(key, "", nullptr, nullptr, out, &count), ERROR_SUCCESS);
  EXPECT_EQ(count, 1u);
  RegCloseKey(key);
}

TEST_F(Registry, StringsGetAnUncountedTerminatorOnlyWhenThereIsRoom) {
  HKEY key = create("Software\\Strings");
  const char text[4] = {'a', 'b', 'c', 'X'};
  ASSERT_EQ(RegSetValueExA(key, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), 3), ERROR_SUCCESS);
  struct Read {
    DWORD room;
    LONG result;
    DWORD count;
    const char* bytes;  // the buffer afterwards, 4 bytes
  } reads[] = {{10, ERROR_SUCCESS, 3, "abc\0"},
               {3, ERROR_SUCCESS, 3, "abc\xCC"},
               {2, ERROR_MORE_DATA, 3, "\xCC\xCC\xCC\xCC"},
               {0, ERROR_MORE_DATA, 3, "\xCC\xCC\xCC\xCC"}};
  for (const Read& r : reads) {
    BYTE out[10];
    std::memset(out, 0xCC, sizeof out);
    DWORD count = r.room;
    EXPECT_EQ(RegQueryValueExA(key, "v", nullptr, nullptr, out, &count), r.result) << r.room;
    EXPECT_EQ(count, r.count) << r.room;
    EXPECT_EQ(std::memcmp(out, r.bytes, 4), 0) << r.room;
  }
  RegCloseKey(key);
}

TEST_F(Registry, MissingValueAndClosedKeys) {
  HKEY key = create("Software\\Closing");
  BYTE out[4];
  DWORD count = sizeof out;
  EXPECT_EQ(RegQueryValueExA(key, "absent", nullptr, nullptr, out, &count), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegSetValueExA(key, "v", 0, REG_SZ, out, 1), ERROR_INVALID_HANDLE);
}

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
