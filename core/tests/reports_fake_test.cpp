// What the core exports tell the debug channel: one line for each failure,
// naming the export, the code and the cause; nothing for a success.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zorvcore.h>
#include <zorvfake/debug.h>
#include <zorvfake/registry.h>

#include <functional>
#include <string>
#include <vector>

#include "zorv_test_support.h"

namespace {

namespace registry = zorvfake::registry;
namespace debug = zorvfake::debug;
using Lines = std::vector<std::string>;

// One export call with its return code and the complete debug output expected from it. The call is
// stored as a function so that it runs inside the test, after SetUp has cleared the fakes, and not
// while the table is being built.
struct Case {
  const char* name;
  std::function<int()> call;
  int result;
  Lines lines;
};

char buffer[16];
// With "Software\" in front the key path comes to 309 characters, over the limit of 255. The
// expected message quotes just the first 32 letters of the name.
const std::string kLong(300, 'a');

const Case kCases[] = {
    {"set_done", [] { return zorv_set_config("Game", "Volume", "x", 1, 1); }, ZORV_CORE_DONE, {}},
    {"get_done", [] { return zorv_get_config("Game", "Volume", buffer, 16, 1); }, ZORV_CORE_DONE, {}},
    {"null_application",
     [] { return zorv_set_config(nullptr, "Volume", "x", 1, 1); },
     ZORV_CORE_BAD_ARGUMENT,
     {"core: zorv_set_config -1: application is null"}},
    {"null_buffer",
     [] { return zorv_get_config("Game", "Volume", nullptr, 4, 0); },
     ZORV_CORE_BAD_ARGUMENT,
     {"core: zorv_get_config -1: buffer is null"}},
    {"size_too_large",
     [] { return zorv_set_config("Game", "Volume", "x", 300, 1); },
     ZORV_CORE_BAD_ARGUMENT,
     {"core: zorv_set_config -1: size 300 outside 0..255"}},
    {"unknown_type",
     [] { return zorv_set_config("Game", "Volume", "x", 1, 2); },
     ZORV_CORE_BAD_ARGUMENT,
     {"core: zorv_set_config -1: type 2, only 0 (REG_DWORD) and 1 (REG_SZ)"}},
    {"negative_type_on_set",
     [] { return zorv_set_config("Game", "Volume", "x", 1, -1); },
     ZORV_CORE_BAD_ARGUMENT,
     {"core: zorv_set_config -1: type -1, only 0 (REG_DWORD) and 1 (REG_SZ)"}},
    {"path_too_long",
     [] { return zorv_get_config(kLong.c_str(), "Volume", buffer, 16, 1); },
     ZORV_CORE_BAD_ARGUMENT,
     {"core: zorv_get_config -1: key path Software\\" + std::string(32, 'a') + "... longer than 255 characters"}},
    {"key_not_created",
     [] {
       // The two results are used in turn: code 2 on the open says the key is missing, which sends
       // the setter on to create it, and code 5 refuses that. Just the refused creation is
       // reported, not the failed open before it.
       registry::queue_result("RegOpenKeyExA", 2);
       registry::queue_result("RegCreateKeyExA", 5);
       return zorv_set_config("Game", "Volume", "x", 1, 1);
     },
     ZORV_CORE_STORE_REFUSED,
     {"core: zorv_set_config -2: RegCreateKeyExA of the key HKEY_CURRENT_USER\\Software\\Game refused: "
      "ERROR_ACCESS_DENIED"}},
    {"value_not_set",
     [] {
       // The key itself opens here and the write of the value fails, so the message names both the
       // value and the key.
       registry::queue_result("RegSetValueExA", 1009);
       return zorv_set_config("Game", "Volume", "x", 1, 1);
     },
     ZORV_CORE_STORE_REFUSED,
     {"core: zorv_set_config -2: RegSetValueExA of Volume in HKEY_CURRENT_USER\\Software\\Game refused: ERROR_BADDB"}},
    {"key_missing_on_get",
     [] {
       // The same code 2 that leads the setter to create the key ends the getter, which reports it
       // with the hint that nothing was written yet.
       registry::queue_result("RegOpenKeyExA", 2);
       return zorv_get_config("Game", "Volume", buffer, 16, 1);
     },
     ZORV_CORE_STORE_REFUSED,
     {"core: zorv_get_config -2: RegOpenKeyExA of the key HKEY_CURRENT_USER\\Software\\Game refused: "
      "ERROR_FILE_NOT_FOUND: not written yet"}},
    {"value_missing_on_get",
     [] {
       registry::queue_result("RegQueryValueExA", 2);
       return zorv_get_config("Game", "Volume", buffer, 16, 1);
     },
     ZORV_CORE_STORE_REFUSED,
     {"core: zorv_get_config -2: RegQueryValueExA of Volume in HKEY_CURRENT_USER\\Software\\Game refused: "
      "ERROR_FILE_NOT_FOUND: not written yet"}},
    {"query_refused_with_a_code_without_a_name",
     [] {
       // A code that has no name in the core's messages is printed as its bare number.
       registry::queue_result("RegQueryValueExA", 4242);
       return zorv_get_config("Game", "Volume", buffer, 16, 1);
     },
     ZORV_CORE_STORE_REFUSED,
     {"core: zorv_get_config -2: RegQueryValueExA of Volume in HKEY_CURRENT_USER\\Software\\Game refused: 4242"}},
};

class CoreReports : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    // The cases share one process and the fakes keep their state, so a queued result or a reported
    // line left over from one case would spoil the next.
    registry::reset();
    debug::reset();
  }
};

TEST_P(CoreReports, EachFailureSaysWhyAndSuccessesSayNothing) {
  const Case& c = GetParam();
  // The call has to come before the look at the debug lines, since it is what produces them.
  // Comparing the whole list also catches an extra line, or any line at all after a success.
  EXPECT_EQ(c.call(), c.result);
  EXPECT_EQ(debug::lines(), c.lines);
}

INSTANTIATE_TEST_SUITE_P(Settings, CoreReports, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The log opens once per process: its failure and its success share one case.
TEST(CoreLogReports, AnUnopenableLogSaysWhyAndAWrittenLineSaysNothing) {
  const auto dir = zorvtest::scratch_dir("log-reports");
  std::filesystem::create_directory(dir / "zorvlog.txt");  // a folder where the file should be
  // This case runs in the test process itself, so the working directory it changes must be put
  // back for the tests after it. The checks are EXPECTs, which carry on after a failure, so the
  // last line is still reached.
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  debug::reset();
  EXPECT_EQ(zorv_logerr("lost"), ZORV_CORE_NOT_WRITTEN);
  EXPECT_EQ(debug::lines(), Lines{"core: zorv_logerr -1: zorvlog.txt cannot be opened: Is a directory"});

  std::filesystem::remove(dir / "zorvlog.txt");
  // Clears the line from the failed open; otherwise the check for silence would find it.
  debug::reset();
  EXPECT_EQ(zorv_logstd("kept"), ZORV_CORE_DONE);
  EXPECT_EQ(debug::lines(), Lines{});
  std::filesystem::current_path(before);
}

}  // namespace
