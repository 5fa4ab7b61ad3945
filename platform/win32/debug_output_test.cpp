// The stand-in's debug channel: which texts reach stderr, and in what form.
#include <gtest/gtest.h>
#include <zorvplat/win32.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

// Runs OutputDebugStringA once per table row, with ZORV_DEBUG set or unset, and compares all that
// stderr received with the expected text; an empty one means silence. The variable belongs to the
// whole process, so each case sets it before the call and removes it afterwards.
struct Case {
  const char* name;
  const char* setting;  // ZORV_DEBUG; null: unset
  const char* text;
  const char* shown;  // what stderr receives
};

// The area is the text before the first colon and must match a list item whole: "sou" has 3
// characters against 5 in "sound", so nothing appears. In the last row the inner newline becomes a
// space and the final one stays single.
const Case kCases[] = {
    {"unset", nullptr, "core: zorv_set_config -1: application is null", ""},
    {"empty", "", "core: zorv_set_config -1: x", ""},
    {"zero", "0", "core: zorv_set_config -1: x", ""},
    {"one_shows_every_area", "1", "network: zorv_connect -4: refused", "zorv: network: zorv_connect -4: refused\n"},
    {"named_area", "graphics", "graphics: zorv_graph_init -2: already",
     "zorv: graphics: zorv_graph_init -2: already\n"},
    {"area_in_list", "core,sound", "sound: zorv_snd_load -201: a.wav", "zorv: sound: zorv_snd_load -201: a.wav\n"},
    {"area_not_in_list", "core,sound", "network: zorv_listen -8: busy", ""},
    {"prefix_of_an_area_is_not_it", "sou", "sound: zorv_snd_load -201: a.wav", ""},
    {"text_without_area_only_for_one", "core", "no area here", ""},
    {"newlines_fold_into_one_line", "1", "core: first\nsecond\n", "zorv: core: first second\n"},
};

class DebugOutput : public testing::TestWithParam<Case> {};

TEST_P(DebugOutput, WritesOneLineForTheAreasAsked) {
  const Case& c = GetParam();
  if (c.setting)
    setenv("ZORV_DEBUG", c.setting, 1);
  else
    unsetenv("ZORV_DEBUG");
  // A marker value: writing to stderr must not change the errno the caller sees.
  errno = EAGAIN;
  testing::internal::CaptureStderr();
  winplat::OutputDebugStringA(c.text);
  const std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_EQ(errno, EAGAIN);
  EXPECT_EQ(shown, c.shown);
  unsetenv("ZORV_DEBUG");
}

INSTANTIATE_TEST_SUITE_P(Settings, DebugOutput, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
