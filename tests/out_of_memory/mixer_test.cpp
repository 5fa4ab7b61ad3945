// The mixer's own allocation: a voice at a rate of its own needs a rate group,
// made in the mixer's thread, where nothing may throw.
#include <gtest/gtest.h>
#include <zorvplat/dsound.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "failing_allocator.h"
#include "mixer.h"

namespace {

constexpr size_t kFrames = 441;

// The first frames of out are silent.
bool silent(const std::vector<int16_t>& out, size_t frames) {
  for (size_t i = 0; i < frames * 2; ++i)
    if (out[i] != 0) return false;
  return true;
}

// Each allocation a period of the mixer's thread may make, failed once: the
// period mixes nothing of what it could not make, nothing throws, and a later
// period mixes the voice. The first mix sizes the sums at kFrames; a period
// of twice that must grow them.
struct MixerCase {
  const char* name;
  size_t frames;  // of the period that meets the failure
  int failing;    // its nth allocation fails
};

void PrintTo(const MixerCase& c, std::ostream* os) { *os << c.name; }

class OutOfMemoryMixer : public testing::TestWithParam<MixerCase> {};

TEST_P(OutOfMemoryMixer, APeriodWithoutMemoryIsSilentAndTheNextMixes) {
  const MixerCase& c = GetParam();
  winplat::dsound::Mixer mixer{nullptr, false};
  std::vector<int16_t> out(2 * kFrames * 2);
  mixer.mix(out.data(), kFrames);  // its sums, at this period's length

  // A constant at a quarter of the device's rate: converted, so grouped.
  std::vector<unsigned char> data;
  for (int i = 0; i < 4000; ++i) {
    data.push_back(0x00);
    data.push_back(0x20);
  }
  winplat::dsound::Voice voice;
  voice.data = data.data();
  voice.size = static_cast<winplat::DWORD>(data.size());
  voice.rate = static_cast<winplat::DWORD>(mixer.rate() / 4);
  voice.playing = voice.looping = true;
  mixer.add(&voice);

  out.assign(out.size(), 1);
  zorvtest::arm_allocation_failure(c.failing);
  mixer.mix(out.data(), c.frames);
  ASSERT_TRUE(zorvtest::disarm_allocation_failure());
  EXPECT_TRUE(silent(out, c.frames)) << "a period without memory mixes nothing of what it could not make";
  EXPECT_EQ(mixer.sinc_cost(), 0);

  for (int period = 0; period < 4 && silent(out, c.frames); ++period) mixer.mix(out.data(), c.frames);
  EXPECT_FALSE(silent(out, c.frames)) << "the voice is mixed once memory is there";
  mixer.remove(&voice);
}

const MixerCase kMixerCases[] = {
    {"the_group", kFrames, 1},
    {"the_list_of_groups", kFrames, 2},
    {"the_sums_of_a_longer_period", 2 * kFrames, 1},
};

INSTANTIATE_TEST_SUITE_P(Allocations, OutOfMemoryMixer, testing::ValuesIn(kMixerCases),
                         [](const testing::TestParamInfo<MixerCase>& info) { return std::string(info.param.name); });

}  // namespace
