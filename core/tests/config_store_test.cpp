// The settings exports on the real store: the SQLite registry on Linux (in a
// private XDG_CONFIG_HOME), the registry itself on Windows.
#include <gtest/gtest.h>
#include <zorvcore.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "zorv_test_support.h"

#ifdef _WIN32
#include <process.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace {

std::string program_path;

// Application names unique to this run, so runs never see each other's values.
std::string app(const std::string& name) {
  static const std::string run = zorvtest::scratch_root().filename().string();
  return "ZorvTests\\" + run + "\\" + name;
}

int set_text(const std::string& application, const char* value, const std::string& data) {
  return zorv_set_config(application.c_str(), value, data.data(), static_cast<int>(data.size()), 1);
}

std::string get_bytes(const std::string& application, const char* value, int size, int* status) {
  std::vector<char> buffer(size + 1, '\x5a');
  *status = zorv_get_config(application.c_str(), value, buffer.data(), size, 1);
  return std::string(buffer.data(), buffer.size());
}

TEST(ConfigStore, BothTypesRoundTrip) {
  const std::string a = app("RoundTrip");
  const char number[4] = {'\x2a', '\0', '\x01', '\xff'};
  ASSERT_EQ(zorv_set_config(a.c_str(), "Number", number, 4, 0), ZORV_CORE_DONE);
  ASSERT_EQ(set_text(a, "Text", std::string("caf\xe9\0", 5)), 0);
  char buffer[8];
  ASSERT_EQ(zorv_get_config(a.c_str(), "Number", buffer, 8, 0), ZORV_CORE_DONE);
  EXPECT_EQ(std::string(buffer, 4), std::string(number, 4));
  std::memset(buffer, 0x5a, sizeof buffer);
  ASSERT_EQ(zorv_get_config(a.c_str(), "Text", buffer, 8, 1), ZORV_CORE_DONE);
  EXPECT_EQ(std::string(buffer, 5), std::string("caf\xe9\0", 5));
  // A value set again replaces the old bytes.
  ASSERT_EQ(set_text(a, "Text", std::string("no\0", 3)), 0);
  ASSERT_EQ(zorv_get_config(a.c_str(), "Text", buffer, 8, 1), ZORV_CORE_DONE);
  EXPECT_STREQ(buffer, "no");
}

TEST(ConfigStore, EmptyValueReadsOnlyIntoAnyBuffer) {
  const std::string a = app("Empty");
  ASSERT_EQ(zorv_set_config(a.c_str(), "Nothing", "", 0, 1), ZORV_CORE_DONE);
  int status = 0;
  std::string got = get_bytes(a, "Nothing", 0, &status);
  EXPECT_EQ(status, 0);
  got = get_bytes(a, "Nothing", 10, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(got, std::string(11, '\x5a'));  // an empty value writes nothing
}

TEST(ConfigStore, StringWithoutTerminatorGetsOneWhenThereIsRoom) {
  const std::string a = app("Terminator");
  char source[4] = {'a', 'b', 'c', 'X'};  // the byte after the value is not a NUL
  ASSERT_EQ(zorv_set_config(a.c_str(), "Name", source, 3, 1), ZORV_CORE_DONE);
  int status = 0;
  std::string roomy = get_bytes(a, "Name", 10, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(roomy.substr(0, 4), std::string("abc\0", 4));
  std::string exact = get_bytes(a, "Name", 3, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(exact.substr(0, 4), "abc\x5a");
}

// The platform's RegSetValueExA also stores the NUL that follows a string
// whose size leaves it out (it reads the byte past the size); the stand-in
// stores exactly the bytes given. Reading back takes one byte more there.
TEST(ConfigStore, NulPastTheGivenSizeIsStoredOnlyByThePlatform) {
#ifdef _WIN32
  constexpr int kPast = 1;
#else
  constexpr int kPast = 0;
#endif
  struct Case {
    const char* name;
    std::string memory;  // the caller's bytes, including what follows the value
    int size;            // the size passed to zorv_set_config
    int needed;          // the smallest buffer that reads it back
  };
  const Case cases[] = {
      {"NotFollowedByNul", std::string("abcX", 4), 3, 3},
      {"FollowedByNul", std::string("abc\0", 4), 3, 3 + kPast},
      {"TerminatorCounted", std::string("abc\0\0", 5), 4, 4},
      {"EmbeddedNul", std::string("ab\0cd\0", 6), 5, 5 + kPast},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string a = app("Sized");
    ASSERT_EQ(zorv_set_config(a.c_str(), c.name, c.memory.data(), c.size, 1), ZORV_CORE_DONE);
    int status = 0;
    get_bytes(a, c.name, c.needed - 1, &status);
    EXPECT_EQ(status, ZORV_CORE_STORE_REFUSED);
    EXPECT_EQ(zorv_core_get_last_error(), 234);
    std::string got = get_bytes(a, c.name, c.needed, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(got.substr(0, c.needed), c.memory.substr(0, c.needed));
  }
}

TEST(ConfigStore, TooSmallBufferFailsWithMoreDataAndIsLeftUntouched) {
  const std::string a = app("Small");
  ASSERT_EQ(set_text(a, "Long", "twelve bytes"), 0);
  int status = 0;
  std::string got = get_bytes(a, "Long", 11, &status);
  EXPECT_EQ(status, ZORV_CORE_STORE_REFUSED);
  EXPECT_EQ(zorv_core_get_last_error(), 234);
  EXPECT_EQ(got, std::string(12, '\x5a'));
}

TEST(ConfigStore, MissingKeyAndMissingValueReportNotFound) {
  int status = 0;
  get_bytes(app("NeverSet"), "v", 4, &status);
  EXPECT_EQ(status, ZORV_CORE_STORE_REFUSED);
  EXPECT_EQ(zorv_core_get_last_error(), 2);

  const std::string a = app("HasKey");
  ASSERT_EQ(set_text(a, "present", "1"), 0);
  // The success above did not clear the earlier failure's code.
  EXPECT_EQ(zorv_core_get_last_error(), 2);
  get_bytes(a, "absent", 4, &status);
  EXPECT_EQ(status, ZORV_CORE_STORE_REFUSED);
  EXPECT_EQ(zorv_core_get_last_error(), 2);
}

TEST(ConfigStore, NamesAreNestedAndCaseInsensitive) {
  const std::string a = app("Nested\\Level\\Deep");
  ASSERT_EQ(set_text(a, "HighScore", "999"), 0);
  std::string upper = app("NESTED\\level\\DeEp");
  char buffer[4] = {};  // room for the NUL the platform stores after the digits
  ASSERT_EQ(zorv_get_config(upper.c_str(), "HIGHSCORE", buffer, 4, 1), ZORV_CORE_DONE);
  EXPECT_STREQ(buffer, "999");
  // Setting under another case replaces the one value.
  ASSERT_EQ(set_text(upper, "highscore", "123"), 0);
  ASSERT_EQ(zorv_get_config(a.c_str(), "HighScore", buffer, 4, 1), ZORV_CORE_DONE);
  EXPECT_STREQ(buffer, "123");
  // Parent keys were created on the way.
  ASSERT_EQ(set_text(app("Nested"), "top", "t"), 0);
}

TEST(ConfigStore, LongestKeyPathWorksAndOneMoreIsRefused) {
  std::string prefix = app("");
  std::string longest = prefix + std::string(246 - prefix.size(), 'k');
  ASSERT_EQ(longest.size(), 246u);
  ASSERT_EQ(set_text(longest, "v", "ok"), 0);
  char buffer[3];
  ASSERT_EQ(zorv_get_config(longest.c_str(), "v", buffer, 3, 1), ZORV_CORE_DONE);
  EXPECT_STREQ(buffer, "ok");
  std::string too_long = longest + "k";
  EXPECT_EQ(set_text(too_long, "v", "ok"), -1);
}

// This program again, in its writer mode (see main).
std::vector<std::string> writer_args(const std::string& application, int first, int count) {
  return {program_path, "--config-writer", application, std::to_string(first), std::to_string(count)};
}

#ifdef _WIN32
using Child = intptr_t;

Child spawn_writer(const std::string& application, int first, int count) {
  std::vector<std::string> args = writer_args(application, first, count);
  std::vector<const char*> argv;
  for (auto& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  return _spawnv(_P_NOWAIT, program_path.c_str(), argv.data());
}

bool wait_ok(Child child) {
  int status = 0;
  return child != -1 && _cwait(&status, child, 0) != -1 && status == 0;
}
#else
using Child = pid_t;

Child spawn_writer(const std::string& application, int first, int count) {
  std::vector<std::string> args = writer_args(application, first, count);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, program_path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

bool wait_ok(Child pid) {
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
#endif

// Threads setting and getting at once, each failing its own way: every value
// reads back, and the last error is always a code some thread's failure gave.
TEST(ConfigStore, ThreadsShareTheStoreAndTheLastError) {
  constexpr int kThreads = 4, kRounds = 30;
  const std::string a = app("Threads");
  std::vector<std::string> problems(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      const std::string name = "t" + std::to_string(t);
      for (int i = 0; i < kRounds && problems[t].empty(); ++i) {
        const std::string data = "round " + std::to_string(i);
        int status = set_text(a, name.c_str(), data);
        if (status != 0) problems[t] = "set " + std::to_string(status);
        std::string got = get_bytes(a, name.c_str(), 16, &status);
        if (status != 0 || got.compare(0, data.size() + 1, data.c_str(), data.size() + 1) != 0)
          problems[t] = "read back " + std::to_string(status);
        // Even threads ask for a missing value (2), odd ones read into too small a buffer (234).
        get_bytes(a, t % 2 ? name.c_str() : "absent", 2, &status);
        int error = zorv_core_get_last_error();
        if (status != -2 || (error != 2 && error != 234)) problems[t] = "last error " + std::to_string(error);
      }
    });
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(problems[t], "") << "thread " << t;
}

TEST(ConfigStore, ValuesPersistAcrossProcesses) {
  ZORV_NEEDS_CHILD_PROCESSES();
  const std::string a = app("Persist");
  ASSERT_TRUE(wait_ok(spawn_writer(a, 0, 3)));
  for (int i = 0; i < 3; ++i) {
    char buffer[16] = {};
    std::string name = "value" + std::to_string(i);
    ASSERT_EQ(zorv_get_config(a.c_str(), name.c_str(), buffer, 15, 1), ZORV_CORE_DONE) << name;
    EXPECT_EQ(std::string(buffer), "data" + std::to_string(i));
  }
}

TEST(ConfigStore, ConcurrentWritersLoseNothing) {
  ZORV_NEEDS_CHILD_PROCESSES();
  // Writers start together on a store none of them has opened yet.
  zorvtest::set_env("XDG_CONFIG_HOME", zorvtest::scratch_dir("concurrent-store").string());
  const std::string a = app("Concurrent");
  constexpr int kWriters = 6, kEach = 25;
  std::vector<Child> writers;
  for (int w = 0; w < kWriters; ++w) writers.push_back(spawn_writer(a, w * kEach, kEach));
  for (Child child : writers) EXPECT_TRUE(wait_ok(child));
  ASSERT_TRUE(wait_ok(spawn_writer(a, -1, kWriters * kEach)));  // a reader checks them all
}

// Child mode: writes (or, with first -1, checks) values "value<i>" = "data<i>".
int config_writer(const char* application, int first, int count) {
  if (first < 0) {
    for (int i = 0; i < count; ++i) {
      char buffer[16] = {};
      std::string name = "value" + std::to_string(i);
      if (zorv_get_config(application, name.c_str(), buffer, 15, 1) != 0) return 3;
      if (std::string(buffer) != "data" + std::to_string(i)) return 4;
    }
    return 0;
  }
  for (int i = first; i < first + count; ++i) {
    std::string name = "value" + std::to_string(i);
    std::string data = "data" + std::to_string(i);
    if (zorv_set_config(application, name.c_str(), data.c_str(), static_cast<int>(data.size()), 1) != 0) return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--config-writer") == 0)
    return config_writer(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  program_path = argv[0];
#ifndef _WIN32
  // A store of this run's own; children inherit it.
  if (!std::getenv("ZORV_TEST_KEEP_CONFIG_HOME"))
    zorvtest::set_env("XDG_CONFIG_HOME", zorvtest::scratch_dir("config-home", false).string());
#endif
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
