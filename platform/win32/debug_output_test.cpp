// The stand-in's debug channel: which texts reach stderr, and in what form.
#include <gtest/gtest.h>
#include <zorvplat/win32.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

// Checks, byte for byte, what winplat::OutputDebugStringA writes to stderr under different values
// of the ZORV_DEBUG environment variable. Table rows drive one parameterized test, and a second
// test repeats a call under a value that names no area. Both set the variable before the call and
// unset it afterwards, because the environment belongs to the whole process and would leak into
// later tests.
struct Case {
  const char* name;
  const char* setting;  // ZORV_DEBUG; null: unset
  const char* text;
  const char* shown;  // what stderr receives
};

// An empty last column demands silence, and any other must match the complete output, final
// newline included. Where a list mixes a known and an unknown name, the complaint comes first and
// the message still follows.
const Case kCases[] = {
    {"unset", nullptr, "core: zorv_set_config -1: application is null", ""},
    {"empty", "", "core: zorv_set_config -1: x", ""},
    {"zero", "0", "core: zorv_set_config -1: x", ""},
    {"one_shows_every_area", "1", "network: zorv_connect -4: refused", "zorv: network: zorv_connect -4: refused\n"},
    {"named_area", "graphics", "graphics: zorv_graph_init -2: already",
     "zorv: graphics: zorv_graph_init -2: already\n"},
    {"area_in_list", "core,sound", "sound: zorv_snd_load -201: a.wav", "zorv: sound: zorv_snd_load -201: a.wav\n"},
    {"area_not_in_list", "core,sound", "network: zorv_listen -8: busy", ""},
    {"prefix_of_an_area_is_not_it", "sou", "sound: zorv_snd_load -201: a.wav",
     "zorv: ZORV_DEBUG=\"sou\" holds a name it does not take: it takes 1, all, true or yes (every area), "
     "0 or none, or a comma list of core, graphics, sound, network, window\n"},
    {"text_without_area_only_for_one", "core", "no area here", ""},
    {"newlines_fold_into_one_line", "1", "core: first\nsecond\n", "zorv: core: first second\n"},
    {"all_shows_every_area", "all", "sound: zorv_snd_load -201: a.wav", "zorv: sound: zorv_snd_load -201: a.wav\n"},
    {"true_in_any_case", "TRUE", "core: zorv_die: x", "zorv: core: zorv_die: x\n"},
    {"yes_in_a_list", "core, Yes", "network: zorv_listen -8: busy", "zorv: network: zorv_listen -8: busy\n"},
    {"names_in_any_case_with_spaces", " Graphics ,\tsound ", "sound: zorv_snd_load -201: a.wav",
     "zorv: sound: zorv_snd_load -201: a.wav\n"},
    {"none_shows_nothing", "none", "core: zorv_set_config -1: x", ""},
    {"warning_goes_with_its_area", "graphics", "warning: graphics: zorv_graph_mapRGB: no mode yet",
     "zorv: warning: graphics: zorv_graph_mapRGB: no mode yet\n"},
    {"warning_of_another_area", "core", "warning: graphics: zorv_graph_mapRGB: no mode yet", ""},
    {"unknown_name_is_named_once_beside_the_known", "graphics,gfx", "graphics: zorv_graph_init -2: already",
     "zorv: ZORV_DEBUG=\"graphics,gfx\" holds a name it does not take: it takes 1, all, true or yes (every area), "
     "0 or none, or a comma list of core, graphics, sound, network, window\n"
     "zorv: graphics: zorv_graph_init -2: already\n"},
};

class DebugOutput : public testing::TestWithParam<Case> {};

TEST_P(DebugOutput, WritesOneLineForTheAreasAsked) {
  const Case& c = GetParam();
  // A null setting cannot go through setenv, and an absent variable is a different case from an
  // empty one, so it is removed instead.
  if (c.setting)
    setenv("ZORV_DEBUG", c.setting, 1);
  else
    unsetenv("ZORV_DEBUG");
  // Plants a known errno so that the later check proves the debug call keeps it. The check also
  // spans the two capture calls, which must leave it alone too.
  errno = EAGAIN;
  testing::internal::CaptureStderr();
  winplat::OutputDebugStringA(c.text);
  const std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_EQ(errno, EAGAIN);
  EXPECT_EQ(shown, c.shown);
  unsetenv("ZORV_DEBUG");
}

// None of the three messages is shown, since "verbose" selects no area. The one expected line is
// the complaint from the first call, and the other two calls add nothing.
TEST(DebugOutputSetting, AValueItDoesNotTakeIsNamedOnceNotAtEveryLine) {
  setenv("ZORV_DEBUG", "verbose", 1);
  testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) winplat::OutputDebugStringA("core: zorv_set_config -1: x");
  const std::string shown = testing::internal::GetCapturedStderr();
  unsetenv("ZORV_DEBUG");
  EXPECT_EQ(shown,
            "zorv: ZORV_DEBUG=\"verbose\" holds a name it does not take: it takes 1, all, true or yes (every area), "
            "0 or none, or a comma list of core, graphics, sound, network, window\n");
}

// The name column becomes the test's suffix, so each row needs a unique name made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Settings, DebugOutput, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
