// The demo's command line and script readers: how WinMain's one string
// becomes words, which words make a good command line, and which scripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options.h"
#include "script.h"

namespace demo {
namespace {

// One command line, as it reads once the C++ escapes are resolved, and the words expected from it.
struct SplitCase {
  const char* line;
  std::vector<std::string> words;
};

// A quote inside a word does not end it, so a"b c"d is the one word ab cd, while an empty pair of
// quotes still makes an empty word.
TEST(CommandLine, SplitsAsTheCRuntimeDoes) {
  const SplitCase cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"--frames 10", {"--frames", "10"}},
      {"  --frames\t\t10  ", {"--frames", "10"}},
      {"--screenshot \"my shot.bmp\"", {"--screenshot", "my shot.bmp"}},
      {"--assets a\"b c\"d", {"--assets", "ab cd"}},
      {"--screenshot \"\"", {"--screenshot", ""}},
      {"C:\\games\\shot.bmp", {"C:\\games\\shot.bmp"}},
      {"a\\\\\"b c\"", {"a\\b c"}},  // two backslashes and a quote: one backslash, the quote opens
      {"a\\\"b c", {"a\"b", "c"}},   // one backslash and a quote: a plain quote
      {"a\\\\\\\"b", {"a\\\"b"}},    // three and a quote: one backslash and a plain quote
      {"\"unclosed quote", {"unclosed quote"}},
  };
  for (const SplitCase& c : cases) EXPECT_EQ(split_command_line(c.line), c.words) << "line: " << c.line;
  // A null line gives no words, like an empty one.
  EXPECT_TRUE(split_command_line(nullptr).empty());
}

TEST(CommandLine, TakesEveryOptionWithItsValue) {
  Options o;
  ASSERT_EQ(parse(split_command_line("--frames 120 --screenshot s.bmp --script k.txt --seed 0 --join 10.0.0.2:5555 "
                                     "--assets dir"),
                  o),
            "");
  EXPECT_EQ(o.frames, 120);
  EXPECT_EQ(o.screenshot, "s.bmp");
  EXPECT_EQ(o.script, "k.txt");
  EXPECT_EQ(o.seed, 0);
  EXPECT_EQ(o.join_address, "10.0.0.2");
  EXPECT_EQ(o.join_port, 5555);
  EXPECT_EQ(o.assets, "dir");
  EXPECT_FALSE(o.help);

  // A second Options shows what a line leaves alone: frames is not given here and stays -1. This
  // seed is the largest accepted; the next test has one more refused.
  Options d;
  ASSERT_EQ(parse(split_command_line("--help --seed 2147483647"), d), "");
  EXPECT_TRUE(d.help);
  EXPECT_EQ(d.seed, 2147483647);
  EXPECT_EQ(d.frames, -1);
}

TEST(CommandLine, NamesWhatIsWrong) {
  const std::pair<const char*, const char*> cases[] = {
      {"--frames", "--frames needs a value"},
      {"--seed x", "--seed takes a number from 0 to 2147483647, not x"},
      {"--seed 2147483648", "--seed takes a number from 0 to 2147483647, not 2147483648"},
      {"--script \"\"", "--script needs a value"},
      {"--host 1 --join 127.0.0.1:2", "--host and --join cannot go together"},
      {"help", "unknown option help"},
  };
  for (const auto& [line, why] : cases) {
    // Fresh options for each line, so nothing set by one case reaches the next.
    Options o;
    EXPECT_EQ(parse(split_command_line(line), o), why) << "line: " << line;
  }
}

TEST(Script, ReadsKeysAndClicksInFrameOrder) {
  std::vector<ScriptEvent> events;
  ASSERT_EQ(read_script("# warm-up\n\n0 down left\n  12 up left?\n", events), "line 4: no key named left?");
  events.clear();
  ASSERT_EQ(
      read_script("0 down left   # hold\n5 down a\n5 up left\n9 down 7\r\n12 click 100 50\n30 down escape\n", events),
      "");
  // A wrong count stops the test here, as the loop and the indexes below rely on six events.
  ASSERT_EQ(events.size(), 6u);
  // The small a is expected as 'A'. The 0 only holds the click's place and is not compared.
  const int keys[] = {0x25, 'A', 0x25, '7', 0, 0x1B};
  // Two events share frame 5: an equal frame is in order, only a smaller one is refused.
  const long frames[] = {0, 5, 5, 9, 12, 30};
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].frame, frames[i]) << i;
    if (events[i].kind != ScriptEvent::kClick) {
      EXPECT_EQ(events[i].key, keys[i]) << i;
    }
  }
  EXPECT_EQ(events[0].kind, ScriptEvent::kKeyDown);
  EXPECT_EQ(events[2].kind, ScriptEvent::kKeyUp);
  EXPECT_EQ(events[4].kind, ScriptEvent::kClick);
  EXPECT_EQ(events[4].x, 100);
  EXPECT_EQ(events[4].y, 50);
}

// The cases reach each error message of read_script. -1 fails because only digits are accepted,
// the long row of nines because it has more than 18 characters, and 99999 because a click position
// ends at 32767. 1 click 10 has three words but neither down nor up, so it gets the general
// message.
TEST(Script, NamesTheFirstWrongLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"soon down left", "line 1: a frame number, not soon"},
      {"-1 down left", "line 1: a frame number, not -1"},
      {"5 down left\n3 up left", "line 2: frame 3 comes before the line above's"},
      {"1 down shift", "line 1: no key named shift"},
      {"1 press left", "line 1: FRAME down KEY, FRAME up KEY or FRAME click X Y, not 1 press left"},
      {"1 down", "line 1: FRAME down KEY, FRAME up KEY or FRAME click X Y, not 1 down"},
      {"1 click 10", "line 1: FRAME down KEY, FRAME up KEY or FRAME click X Y, not 1 click 10"},
      {"1 click 10 99999", "line 1: click takes X Y in game pixels, not 10 99999"},
      {"99999999999999999999 down a", "line 1: a frame number, not 99999999999999999999"},
  };
  for (const auto& [text, why] : cases) {
    std::vector<ScriptEvent> events;
    EXPECT_EQ(read_script(text, events), why) << "script: " << text;
  }
}

}  // namespace
}  // namespace demo
