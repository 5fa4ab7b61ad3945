// What the platform's registry answers: Windows' (and Wine's) own, and the
// SQLite stand-in's on Linux.
#include <gtest/gtest.h>
#include <zorvplat/registry.h>

#include <cstring>
#include <string>

#include "zorv_test_support.h"

#ifndef _WIN32
using namespace winplat;  // the stand-in's names; on Windows the SDK's are global
#endif

namespace {

class Registry : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One store for the process: the stand-in opens it once.
    zorvtest::set_env("XDG_CONFIG_HOME", zorvtest::scratch_dir("registry-home", false).string());
  }
  // Makes the key, or opens it if it is there. A failure is reported with the path but does not
  // stop the test, and the caller closes the handle.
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
  // Becomes part of the gtest name, so it must be unique among the rows and hold only characters
  // gtest accepts.
  const char* name;
  // Null creates nothing first, so the open meets the store as it is.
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

// The creating rows each have their own prefix, P1 to P5, so none can pass on a key another row
// made.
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
  // The second path differs only in case, so it must find the first key rather than make another.
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  RegCloseKey(key);
}

TEST_F(Registry, ValuesKeepTheirBytesTypeAndOneNamePerCase) {
  HKEY key = create("Software\\Values");
  // The two bytes read back below, 0xE9 0x80, are an incomplete UTF-8 sequence, so a store that
  // converted values as text would be caught.
  const BYTE bytes[] = {0xE9, 0x80, 0xFF, 0x00, 'x'};
  ASSERT_EQ(RegSetValueExA(key, "Sz", 0, REG_SZ, bytes, 5), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, "sz", 0, REG_DWORD, bytes, 2), ERROR_SUCCESS);  // replaces the one value
  DWORD type = 0, count = 0;
  // The count is 2, from the second write, not 5 from the first.
  ASSERT_EQ(RegQueryValueExA(key, "SZ", nullptr, &type, nullptr, &count), ERROR_SUCCESS);  // size query
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(count, 2u);
  BYTE out[8];
  // The filler shows which bytes the query wrote and which it left alone.
  std::memset(out, 0xCC, sizeof out);
  count = sizeof out;
  ASSERT_EQ(RegQueryValueExA(key, "sZ", nullptr, &type, out, &count), ERROR_SUCCESS);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(out[0], 0xE9);
  EXPECT_EQ(out[1], 0x80);
  EXPECT_EQ(out[2], 0xCC);  // no terminator after a REG_DWORD
  // A null name and "" are the key's default value.
  ASSERT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, bytes, 1), ERROR_SUCCESS);
  // The count is both input and output: the last query left 2 in it, so the full room is set
  // again.
  count = sizeof out;
  EXPECT_EQ(RegQueryValueExA(key, "", nullptr, nullptr, out, &count), ERROR_SUCCESS);
  EXPECT_EQ(count, 1u);
  RegCloseKey(key);
}

TEST_F(Registry, StringsGetAnUncountedTerminatorOnlyWhenThereIsRoom) {
  HKEY key = create("Software\\Strings");
  // The X lies past the 3 bytes stored; finding it in a buffer would mean the length was ignored.
  const char text[4] = {'a', 'b', 'c', 'X'};
  ASSERT_EQ(RegSetValueExA(key, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), 3), ERROR_SUCCESS);
  // With room for 10 a zero follows abc, yet the count stays 3. With exactly 3 the read still
  // succeeds, without the zero. With less it fails, reports the 3 bytes needed and leaves the
  // buffer untouched.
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
  // The handle value is unchanged after the first close, so the registry itself must know that it
  // is no longer open.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegSetValueExA(key, "v", 0, REG_SZ, out, 1), ERROR_INVALID_HANDLE);
}

}  // namespace
