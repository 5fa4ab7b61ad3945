// The settings exports against a scripted registry: the calls made, their
// arguments, and what each failure reports.
#include <gtest/gtest.h>
#include <zorvcore.h>
#include <zorvfake/registry.h>

#include <string>
#include <vector>

namespace {

namespace fake = zorvfake::registry;
using winplat::HKEY_CURRENT_USER;

// Checks which registry calls the settings exports make, in what order and with what arguments,
// using a fake that records calls and returns queued results. A test queues the failures it wants,
// calls an export, then compares the function names listed here and the fields of single calls.
// The fixture resets the fake before each test, but the library's last error lives outside it and
// is never cleared. Tests that check that code therefore provoke a failure of their own first.
std::vector<std::string> names() {
  std::vector<std::string> out;
  for (const auto& c : fake::calls()) out.push_back(c.function);
  return out;
}

class ConfigFake : public ::testing::Test {
 protected:
  void SetUp() override { fake::reset(); }
};

TEST_F(ConfigFake, SetOnAnExistingKeyOpensSetsAndCloses) {
  // The size is passed separately because the value holds NUL bytes: all four must arrive, not
  // just the first.
  EXPECT_EQ(zorv_set_config("Game", "Volume", "\x07\0\0\0", 4, 0), ZORV_CORE_DONE);
  ASSERT_EQ(names(), (std::vector<std::string>{"RegOpenKeyExA", "RegSetValueExA", "RegCloseKey"}));
  const auto& open = fake::calls()[0];
  EXPECT_EQ(open.key, HKEY_CURRENT_USER);
  EXPECT_EQ(open.path, "Software\\Game");
  EXPECT_EQ(open.options, 0u);
  // The numeric value of KEY_ALL_ACCESS, spelled out so that a change in the requested rights
  // shows up here.
  EXPECT_EQ(open.sam, 0xF003Fu);
  const auto& set = fake::calls()[1];
  EXPECT_EQ(set.key, fake::fake_key());
  EXPECT_EQ(set.path, "Volume");
  EXPECT_EQ(set.options, 0u);  // reserved
  EXPECT_EQ(set.type, 4u);     // REG_DWORD
  // Built with an explicit length, as a plain literal would end at the first NUL and compare one
  // byte instead of four.
  EXPECT_EQ(set.data, std::string("\x07\0\0\0", 4));
  EXPECT_EQ(fake::calls()[2].key, fake::fake_key());
}

TEST_F(ConfigFake, SetCreatesTheKeyWhenItCannotBeOpened) {
  // 2 is ERROR_FILE_NOT_FOUND, the code for a key that does not exist yet.
  fake::queue_result("RegOpenKeyExA", 2);
  // Size 3 leaves out the terminator, and exactly those three bytes are expected in the recorded
  // call. The backslash in the application name must reach the path unchanged, as a nested key.
  EXPECT_EQ(zorv_set_config("Game\\Profiles", "Name", "Ann", 3, 1), ZORV_CORE_DONE);
  ASSERT_EQ(names(), (std::vector<std::string>{"RegOpenKeyExA", "RegCreateKeyExA", "RegSetValueExA", "RegCloseKey"}));
  const auto& create = fake::calls()[1];
  EXPECT_EQ(create.key, HKEY_CURRENT_USER);
  EXPECT_EQ(create.path, "Software\\Game\\Profiles");
  EXPECT_EQ(create.size, 0u);  // reserved
  EXPECT_TRUE(create.class_null);
  EXPECT_EQ(create.options, 0u);  // REG_OPTION_NON_VOLATILE
  EXPECT_EQ(create.sam, 0xF003Fu);
  EXPECT_TRUE(create.security_null);
  EXPECT_EQ(fake::calls()[2].type, 1u);  // REG_SZ
  EXPECT_EQ(fake::calls()[2].data, "Ann");
}

// Two failures in a row: the code kept must be the creation's 5, not the 2 from the open. No
// RegCloseKey may follow, because neither call yielded a key.
TEST_F(ConfigFake, FailedCreationKeepsItsOwnCodeAndTouchesNothingElse) {
  fake::queue_result("RegOpenKeyExA", 2);
  fake::queue_result("RegCreateKeyExA", 5);
  EXPECT_EQ(zorv_set_config("Game", "Volume", "x", 1, 1), ZORV_CORE_STORE_REFUSED);
  EXPECT_EQ(zorv_core_get_last_error(), 5);
  EXPECT_EQ(names(), (std::vector<std::string>{"RegOpenKeyExA", "RegCreateKeyExA"}));
}

// The open succeeds here, so the key has to be closed even though the write is refused; returning
// before the close would leak the handle.
TEST_F(ConfigFake, FailedSetStillClosesTheKey) {
  fake::queue_result("RegSetValueExA", 1009);
  EXPECT_EQ(zorv_set_config("Game", "Volume", "x", 1, 1), ZORV_CORE_STORE_REFUSED);
  EXPECT_EQ(zorv_core_get_last_error(), 1009);
  EXPECT_EQ(names(), (std::vector<std::string>{"RegOpenKeyExA", "RegSetValueExA", "RegCloseKey"}));
}

TEST_F(ConfigFake, GetOpensQueriesAndCloses) {
  fake::set_query_data("hi");
  char buffer[8] = {};
  // Type -7 shows that the getter accepts negative types; the same value would be refused by the
  // setter.
  EXPECT_EQ(zorv_get_config("Game", "Greeting", buffer, 8, -7), ZORV_CORE_DONE);
  ASSERT_EQ(names(), (std::vector<std::string>{"RegOpenKeyExA", "RegQueryValueExA", "RegCloseKey"}));
  EXPECT_EQ(fake::calls()[0].path, "Software\\Game");
  EXPECT_EQ(fake::calls()[0].sam, 0xF003Fu);
  const auto& query = fake::calls()[1];
  EXPECT_EQ(query.key, fake::fake_key());
  EXPECT_EQ(query.path, "Greeting");
  EXPECT_TRUE(query.reserved_null);
  EXPECT_EQ(query.size, 8u);  // the byte count starts at the caller's size
  EXPECT_EQ(std::string(buffer), "hi");
}

// The lone open in the call list proves that a read neither creates the key nor tries to close one
// it never got.
TEST_F(ConfigFake, GetNeverCreatesAMissingKey) {
  fake::queue_result("RegOpenKeyExA", 2);
  char buffer[4];
  EXPECT_EQ(zorv_get_config("Nobody", "v", buffer, 4, 0), ZORV_CORE_STORE_REFUSED);
  EXPECT_EQ(zorv_core_get_last_error(), 2);
  EXPECT_EQ(names(), (std::vector<std::string>{"RegOpenKeyExA"}));
}

TEST_F(ConfigFake, FailedQueryStillClosesTheKey) {
  // 234 is ERROR_MORE_DATA, the platform's answer when the buffer is too small for the value.
  fake::queue_result("RegQueryValueExA", 234);
  char buffer[4];
  EXPECT_EQ(zorv_get_config("Game", "v", buffer, 4, 0), ZORV_CORE_STORE_REFUSED);
  EXPECT_EQ(zorv_core_get_last_error(), 234);
  EXPECT_EQ(names(), (std::vector<std::string>{"RegOpenKeyExA", "RegQueryValueExA", "RegCloseKey"}));
}

// The failed query sets the code to 2. A successful set and then a null application follow, and
// neither may change it: success stores nothing, and argument errors return before
// registry_failure.
TEST_F(ConfigFake, LastErrorSurvivesSuccessAndArgumentErrors) {
  fake::queue_result("RegQueryValueExA", 2);
  char buffer[4];
  EXPECT_EQ(zorv_get_config("Game", "missing", buffer, 4, 0), ZORV_CORE_STORE_REFUSED);
  EXPECT_EQ(zorv_set_config("Game", "v", "x", 1, 1), ZORV_CORE_DONE);
  EXPECT_EQ(zorv_set_config(nullptr, "v", "x", 1, 1), ZORV_CORE_BAD_ARGUMENT);
  EXPECT_EQ(zorv_core_get_last_error(), 2);
}

// One row of the argument table. It holds a result for each export because the two differ on
// negative types.
struct BadArguments {
  const char* name;
  bool null_application, null_value, null_data;
  int size, type;
  int set_result, get_result;
};

// GoogleTest finds this by overload and prints the case's name in failure messages instead of the
// struct's raw bytes.
void PrintTo(const BadArguments& c, std::ostream* os) { *os << c.name; }

// Derives from ConfigFake so that each row also starts with a freshly reset fake.
class ConfigArguments : public ConfigFake, public ::testing::WithParamInterface<BadArguments> {};

TEST_P(ConfigArguments, AreRefusedBeforeAnyRegistryCall) {
  const BadArguments& c = GetParam();
  // Large enough for the largest accepted size, 255, which both exports are given in one row.
  char buffer[256] = {};
  const char* app = c.null_application ? nullptr : "Game";
  const char* value = c.null_value ? nullptr : "v";
  EXPECT_EQ(zorv_set_config(app, value, c.null_data ? nullptr : buffer, c.size, c.type), c.set_result);
  EXPECT_EQ(zorv_get_config(app, value, c.null_data ? nullptr : buffer, c.size, c.type), c.get_result);
  // An accepted call makes three registry calls (open, set or query, close) and a refused one
  // makes none. Size255 thus expects 6, TypeMinusOneOnlyForGet 0 + 3 = 3, and TypeTwo 0.
  size_t expected_calls = (c.set_result == ZORV_CORE_DONE ? 3 : 0) + (c.get_result == ZORV_CORE_DONE ? 3 : 0);
  EXPECT_EQ(fake::calls().size(), expected_calls);
}

// Sizes 0 and 255 are the accepted ends of the range, -1 and 256 their refused neighbours. The
// names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigArguments,
    ::testing::Values(
        BadArguments{"NullApplication", true, false, false, 1, 0, ZORV_CORE_BAD_ARGUMENT, ZORV_CORE_BAD_ARGUMENT},
        BadArguments{"NullValueName", false, true, false, 1, 0, ZORV_CORE_BAD_ARGUMENT, ZORV_CORE_BAD_ARGUMENT},
        BadArguments{"NullData", false, false, true, 1, 0, ZORV_CORE_BAD_ARGUMENT, ZORV_CORE_BAD_ARGUMENT},
        BadArguments{"NegativeSize", false, false, false, -1, 0, ZORV_CORE_BAD_ARGUMENT, ZORV_CORE_BAD_ARGUMENT},
        BadArguments{"Size256", false, false, false, 256, 0, ZORV_CORE_BAD_ARGUMENT, ZORV_CORE_BAD_ARGUMENT},
        BadArguments{"Size255", false, false, false, 255, 1, ZORV_CORE_DONE, ZORV_CORE_DONE},
        BadArguments{"Size0", false, false, false, 0, 1, ZORV_CORE_DONE, ZORV_CORE_DONE},
        BadArguments{"TypeTwo", false, false, false, 1, 2, ZORV_CORE_BAD_ARGUMENT, ZORV_CORE_BAD_ARGUMENT},
        BadArguments{"TypeMinusOneOnlyForGet", false, false, false, 1, -1, ZORV_CORE_BAD_ARGUMENT, ZORV_CORE_DONE}),
    [](const ::testing::TestParamInfo<BadArguments>& info) { return std::string(info.param.name); });

// The prefix takes 9 characters, so 246 more reach exactly 255 and pass, while 247 must be refused
// by both exports.
TEST_F(ConfigFake, KeyPathIsAtMost255Characters) {
  std::string longest(246, 'a');
  char buffer[4];
  EXPECT_EQ(zorv_set_config(longest.c_str(), "v", "x", 1, 1), ZORV_CORE_DONE);
  ASSERT_FALSE(fake::calls().empty());
  EXPECT_EQ(fake::calls()[0].path, "Software\\" + longest);
  // Clears the calls recorded by the successful set; otherwise the final check for an empty list
  // would fail.
  fake::reset();
  std::string too_long(247, 'a');
  EXPECT_EQ(zorv_set_config(too_long.c_str(), "v", "x", 1, 1), ZORV_CORE_BAD_ARGUMENT);
  EXPECT_EQ(zorv_get_config(too_long.c_str(), "v", buffer, 4, 0), ZORV_CORE_BAD_ARGUMENT);
  EXPECT_TRUE(fake::calls().empty());
}

}  // namespace
