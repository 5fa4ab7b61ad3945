// The SQLite stand-in of the registry where its store cannot be used.
#include <gtest/gtest.h>
#include <zorvplat/registry.h>

#include <string>

#include "zorv_test_support.h"

namespace {

using namespace winplat;
namespace fs = std::filesystem;

struct BrokenStore {
  const char* name;
  const char* contents;  // what sits where the store should be; null: a file where its folder goes
  LONG result;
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
  // A child process of its own: the store opens once per process.
  EXPECT_EXIT(
      {
        zorvtest::set_env("XDG_CONFIG_HOME", home.string());
        HKEY key = nullptr;
        LONG r =
            RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\X", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        std::exit(r == c.result ? 0 : 100 + static_cast<int>(r % 100));
      },
      ::testing::ExitedWithCode(0), "");
  if (c.contents) {
    EXPECT_EQ(zorvtest::read_file(home / "zorv" / "registry.sqlite3"), c.contents);  // left as it was
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RegistryBrokenStore,
                         ::testing::Values(BrokenStore{"FolderIsAFile", nullptr, ERROR_ACCESS_DENIED},
                                           BrokenStore{"NotADatabase",
                                                       "this is not an SQLite database, but it is long enough to "
                                                       "look like one's first page to a careless reader...........",
                                                       1009}),
                         [](const ::testing::TestParamInfo<BrokenStore>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
