// Settings writers killed with SIGKILL at random moments, for
// ZORV_SOAK_SECONDS: after each kill every key holds its old value or the new
// one, and the store still reads and writes.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zorvcore.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "soak_support.h"
#include "zorv_test_support.h"

namespace {

const bool watched = soak::install_watchdog();

constexpr int kKeys = 24;
constexpr int kMaxKills = 400;
std::string program;

std::string key_name(int k) { return "key" + std::to_string(k); }
// Values of several lengths, so rows grow and shrink from one generation to the next.
std::string value_of(int generation, int k) {
  return "g" + std::to_string(generation) + "k" + std::to_string(k) + std::string(generation * 7 % 200, 'x');
}
const char kApplication[] = "ZorvSoak\\KilledWriters";

std::string read_key(int k, int* status) {
  char buffer[256] = {};
  *status = zorv_get_config(kApplication, key_name(k).c_str(), buffer, 255, 1);
  return buffer;
}

// Child mode: writes generation g to every key, over and over, until killed.
[[noreturn]] void writer(int generation) {
  for (;;)
    for (int k = 0; k < kKeys; ++k) {
      std::string v = value_of(generation, k);
      if (zorv_set_config(kApplication, key_name(k).c_str(), v.c_str(), static_cast<int>(v.size()) + 1, 1) !=
          ZORV_CORE_DONE)
        _exit(2);
    }
}

TEST(SoakSettings, KilledWritersLeaveEveryKeyOldOrNew) {
  for (int k = 0; k < kKeys; ++k) {
    std::string v = value_of(0, k);
    ASSERT_EQ(zorv_set_config(kApplication, key_name(k).c_str(), v.c_str(), static_cast<int>(v.size()) + 1, 1),
              ZORV_CORE_DONE);
  }
  std::vector<int> generation(kKeys, 0);  // what each key held before the current writer
  std::mt19937 random(5);
  const auto until = soak::deadline();
  int kills = 0, changed = 0;
  for (int g = 1; g <= kMaxKills && soak::Clock::now() < until; ++g) {
    const std::string argument = std::to_string(g);  // made before the fork: the child only execs
    pid_t child = fork();
    if (child == 0) {
      execl(program.c_str(), program.c_str(), "--soak-writer", argument.c_str(), static_cast<char*>(nullptr));
      _exit(3);
    }
    ASSERT_GT(child, 0);
    // From before its first write to well into its writing.
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 150000)(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself: " << status;
    ++kills;
    for (int k = 0; k < kKeys; ++k) {
      int read = 0;
      std::string v = read_key(k, &read);
      ASSERT_EQ(read, 0) << "after kill " << g << ", key " << k << ": last error " << zorv_core_get_last_error();
      if (v == value_of(g, k)) {
        generation[k] = g;
        ++changed;
      } else {
        ASSERT_EQ(v, value_of(generation[k], k)) << "after kill " << g << ", key " << k;
      }
    }
  }
  // The store still takes writes after all that.
  ASSERT_EQ(zorv_set_config(kApplication, "after", "1", 2, 1), ZORV_CORE_DONE);
  EXPECT_GT(changed, 0) << "no writer got a value in before its kill";
  std::printf("%d writers killed, %d key changes kept\n", kills, changed);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--soak-writer") == 0) writer(std::atoi(argv[2]));
  program = argv[0];
  // A store of this run's own, which the writers inherit.
  zorvtest::set_env("XDG_CONFIG_HOME", zorvtest::scratch_dir("soak-settings").string());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
