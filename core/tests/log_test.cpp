// The log file and the fatal stop, each case in a child process of its own
// (the log opens once per process).
#include <gtest/gtest.h>
#include <zorvcore.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "zorv_test_support.h"

#if !GTEST_HAS_DEATH_TEST
// Each case runs the log in a child of its own, and WebAssembly has no child
// processes: there the cases skip.
#define EXPECT_EXIT(statement, predicate, regex) GTEST_SKIP() << "needs a child process, which WebAssembly lacks"
#endif

namespace {

namespace fs = std::filesystem;
using zorvtest::read_lines;

// The match is anchored at the start and takes in the tab: 24 characters of time and the tab, 25
// in all. The day field allows a leading space, so "Jan  2" passes.
const std::regex kStamp(
    R"(^(Sun|Mon|Tue|Wed|Thu|Fri|Sat) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 123]\d \d\d:\d\d:\d\d \d{4}\t)");

// The text after the timestamp and tab; fails the test if the stamp is malformed.
std::string body(const std::string& line) {
  std::smatch m;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return nothing and cannot stand in a
  // function with a result. On a bad stamp the whole line comes back, so the caller's comparison
  // shows it too.
  EXPECT_TRUE(std::regex_search(line, m, kStamp)) << "malformed line: " << line;
  return m.empty() ? line : line.substr(m.length(0));
}

// "Www Mmm dd hh:mm:ss yyyy" for t in local time: the day of the month
// right-aligned in two places, the other fields zero-padded.
std::string ctime_form(std::time_t t) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // localtime hands back a pointer to storage that a later call may overwrite, hence the copy.
  // tm_mon counts from 0 and indexes kMonths directly, while tm_year counts from 1900.
  const std::tm local = *std::localtime(&t);
  char text[32];
  std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %d", kDays[local.tm_wday], kMonths[local.tm_mon],
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, local.tm_year + 1900);
  return text;
}

// Gives a test its own directory, named after the test. The child process changes into it before
// its first log call, because the log is opened by a relative name; the parent's working directory
// stays as it was, and the parent reads the file back through log() once the child has ended.
class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = zorvtest::scratch_dir(std::string("log-") + info->name());
  }
  fs::path log() const { return dir / "zorvlog.txt"; }
  fs::path dir;
};

TEST_F(LogTest, FirstLineTruncatesAndLinesFollowInOrderWithTheirTags) {
  // Leftover text from before the child starts. Without truncation on the first line, these two
  // lines would still be there and the count below would be off.
  zorvtest::write_file(log(), "an older run\nof many lines\n");
  // The calls are chained with &&, so the first failure skips the rest. Exit code 1 comes from
  // zorv_die either way; it is the text of the ABORT line that tells the parent whether the log
  // calls succeeded.
  EXPECT_EXIT(
      {
        fs::current_path(dir);
        bool ok = zorv_logstd("first") == 0 && zorv_logerr("second") == 0 && zorv_logstd("") == 0 &&
                  zorv_logerr("") == 0 && zorv_logstd(nullptr) == 0 && zorv_logerr(nullptr) == 0 &&
                  zorv_logstd("tab\tand 100% \"quotes\"") == 0;
        zorv_die(ok ? "the end" : "a log call failed");
      },
      ::testing::ExitedWithCode(1), "");
  std::vector<std::string> lines = read_lines(log());
  // Seven log calls and the line from zorv_die make eight entries. A null text is written as
  // "(null)", an empty one still gets a line, and the percent sign comes through untouched.
  const std::vector<std::string> expected = {
      "first", "ERROR: second", "", "ERROR: ", "(null)", "ERROR: (null)", "tab\tand 100% \"quotes\"", "ABORT: the end"};
  // Must be an ASSERT: the loop below indexes lines by the size of expected.
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(body(lines[i]), expected[i]) << "line " << i;
}

TEST_F(LogTest, TimestampIsTheLocalTimeInCtimeForm) {
  EXPECT_EXIT(
      {
        fs::current_path(dir);
        std::exit(zorv_logstd("now") == 0 ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
  std::vector<std::string> lines = read_lines(log());
  ASSERT_EQ(lines.size(), 1u);
  // Called just for its check of the stamp; the text it returns is not needed.
  body(lines[0]);
  // The stamp is one of the last few seconds' local times in the form written
  // out here from its rule, never from a runtime's ctime: msvcrt pads the day
  // with a zero ("Jan 02") where the form puts a space ("Jan  2").
  std::string stamp = lines[0].substr(0, 24);
  // Read after the child has ended, so the stamp should lie at or before it. The loop formats now,
  // now - 1 and so on down to now - 29, which also copes with a minute or midnight passing in
  // between.
  std::time_t now = std::time(nullptr);
  bool recent = false;
  for (int back = 0; back < 30 && !recent; ++back) recent = ctime_form(now - back) == stamp;
  EXPECT_TRUE(recent) << stamp << " is none of the last 30 seconds; now is " << ctime_form(now);
}

TEST_F(LogTest, EmbeddedNewlinesAreWrittenUnchanged) {
  EXPECT_EXIT(
      {
        fs::current_path(dir);
        std::exit(zorv_logstd("one\ntwo") == 0 ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
  std::vector<std::string> lines = read_lines(log());
  // One call gives two lines in the file. The second has no stamp of its own, so it is compared
  // whole and not through body().
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(body(lines[0]), "one");
  EXPECT_EQ(lines[1], "two");
}

// One call of zorv_assert_func and its outcome. The condition is an int because nonzero values
// other than 1 must hold as well, and the text "<null>" in file stands for a null pointer.
struct AssertCase {
  const char* name;
  int condition;
  std::string file;
  int line;
  int exit_code;
  std::string abort_message;  // empty: no log file at all
};

void PrintTo(const AssertCase& c, std::ostream* os) { *os << c.name; }

// Takes the scratch directory from LogTest and the case from WithParamInterface. The case name is
// part of the test name, so the cases do not share a directory.
class AssertTest : public LogTest, public ::testing::WithParamInterface<AssertCase> {};

TEST_P(AssertTest, FailedConditionsStopWithTheirMessage) {
  const AssertCase& c = GetParam();
  // The exit with 0 is reached when zorv_assert_func returns, which is what a condition that holds
  // must do. A failed one ends the child inside the call with code 1.
  EXPECT_EXIT(
      {
        fs::current_path(dir);
        zorv_assert_func(c.condition, c.file == "<null>" ? nullptr : c.file.c_str(), c.line);
        std::exit(0);
      },
      ::testing::ExitedWithCode(c.exit_code), "");
  // A condition that holds must not even create the log file.
  if (c.abort_message.empty()) {
    EXPECT_FALSE(fs::exists(log()));
    return;
  }
  std::vector<std::string> lines = read_lines(log());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(body(lines[0]), "ABORT: " + c.abort_message);
}

const std::string kLongName(200, 'f');

// In CutAt127 the fixed text "assertion failed in file " takes 25 characters, which leaves room
// for 102 of the 200 letters of kLongName. The line number is cut off entirely, and the ABORT tag
// is not counted in the 127.
INSTANTIATE_TEST_SUITE_P(
    Cases, AssertTest,
    ::testing::Values(AssertCase{"Holds", 1, "game.c", 10, 0, ""}, AssertCase{"HoldsNegative", -5, "game.c", 10, 0, ""},
                      AssertCase{"Fails", 0, "game.c", 77, 1, "assertion failed in file game.c at line 77"},
                      AssertCase{"NullFile", 0, "<null>", -3, 1, "assertion failed in file (null) at line -3"},
                      AssertCase{"CutAt127", 0, kLongName, 123456, 1,
                                 ("assertion failed in file " + kLongName).substr(0, 127)}),
    [](const ::testing::TestParamInfo<AssertCase>& info) { return std::string(info.param.name); });

TEST_F(LogTest, UnopenableLogDropsLinesAndOpensOnALaterCall) {
  // Both lines sent while the directory is in the way return -1 and are not kept for later. The
  // third call tries the open again and succeeds, so a failed open must not be remembered as
  // final.
  EXPECT_EXIT(
      {
        fs::current_path(dir);
        // A directory in the file's place makes the open fail.
        fs::create_directory("zorvlog.txt");
        int first = zorv_logstd("dropped");
        int second = zorv_logerr("dropped too");
        fs::remove("zorvlog.txt");
        int third = zorv_logstd("kept");
        std::exit(first == -1 && second == -1 && third == 0 ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
  std::vector<std::string> lines = read_lines(log());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(body(lines[0]), "kept");
}

TEST_F(LogTest, DieExitsWithOneEvenWithoutALog) {
  // The exit code must not depend on whether the ABORT line could be written.
  EXPECT_EXIT(
      {
        fs::current_path(dir);
        fs::create_directory("zorvlog.txt");
        zorv_die("nowhere to write");
      },
      ::testing::ExitedWithCode(1), "");
}

TEST_F(LogTest, ThreadsRacingTheFirstLineNeverInterleave) {
  // The checks below depend on this count: shape accepts one digit for the thread and the letters
  // a to h, one letter per thread.
  constexpr int kThreads = 8;
  constexpr int kLines = 300;
  EXPECT_EXIT(
      {
        fs::current_path(dir);
        std::atomic<int> ready{0};
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
          threads.emplace_back([t, &ready, &failures] {
            // A starting gate: the threads spin until all eight have arrived, so that their first
            // calls, which open the file, fall as close together as possible.
            ready.fetch_add(1);
            while (ready.load() < kThreads) std::this_thread::yield();
            std::string prefix = "thread " + std::to_string(t) + " line ";
            for (int i = 0; i < kLines; ++i)
              if (zorv_logstd((prefix + std::to_string(i) + " " + std::string(64, 'a' + t)).c_str()) != 0)
                failures.fetch_add(1);
          });
        for (auto& th : threads) th.join();
        std::exit(failures.load() == 0 ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
  std::vector<std::string> lines = read_lines(log());
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
  // Holds the line number expected next from each thread. Threads may mix in any order in the
  // file, but the lines of one thread must count up from 0 without a gap.
  std::vector<int> next(kThreads, 0);
  const std::regex shape(R"(^thread (\d) line (\d+) ([a-h])+$)");
  for (const std::string& line : lines) {
    std::string text = body(line);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(text, m, shape)) << text;
    int t = std::stoi(m[1]);
    EXPECT_EQ(std::stoi(m[2]), next[t]++) << "thread " << t << " out of order";
    EXPECT_EQ(text.size(), m[0].length());
    // The closing letter must belong to the thread named at the front, so a line begun by one
    // thread and ended by another fails here.
    EXPECT_EQ(text.back(), 'a' + t);
  }
}

TEST_F(LogTest, AbortLineStaysLastWhileAnotherThreadLogs) {
  EXPECT_EXIT(
      {
        fs::current_path(dir);
        std::atomic<bool> started{false};
        std::thread chatter([&started] {
          // Bounded: stops when the log is closed for good or after many lines.
          for (int i = 0; i < 2000000; ++i) {
            // A nonzero result means the log no longer takes lines, which ends the thread. It is
            // detached because zorv_die ends the process without waiting for it.
            if (zorv_logstd("chatter") != 0) return;
            started.store(true);
          }
        });
        chatter.detach();
        while (!started.load()) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        zorv_die("stopping");
      },
      ::testing::ExitedWithCode(1), "");
  std::vector<std::string> lines = read_lines(log());
  // The child waits for started before it stops, so at least one chatter line comes before the
  // ABORT line.
  ASSERT_GE(lines.size(), 2u);
  for (size_t i = 0; i + 1 < lines.size(); ++i) ASSERT_EQ(body(lines[i]), "chatter") << "line " << i;
  EXPECT_EQ(body(lines.back()), "ABORT: stopping");
}

TEST(CoreSamples, FnCoreAndNCore) {
  // Repeated to show that the result does not change from one call to the next.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(fnCore(), 42);
  EXPECT_EQ(nCore, 0);
}

}  // namespace
