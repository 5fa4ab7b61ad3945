// The mixer's own allocation: a voice at a rate of its own needs a rate group,
// made in the mixer's thread, where nothing may throw.
#include <gtest/gtest.h>
#include <zorvplat/dsound.h>

#include <cstdint>
#include <vector>

#include "failing_allocator.h"
#include "mixer.h"

namespace {

constexpr size_t kFrames = 441;

bool silent(const std::vector<int16_t>& out) {
  for (int16_t s : out)
    if (s != 0) return false;
  return true;
}

TEST(OutOfMemoryMixer, AGroupWithoutMemoryIsMadeAtTheNextPeriod) {
  winplat::dsound::Mixer mixer{nullptr, false};
  std::vector<int16_t> out(kFrames * 2);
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

  zorvtest::arm_allocation_failure(1);
  mixer.mix(out.data(), kFrames);
  ASSERT_TRUE(zorvtest::disarm_allocation_failure());
  EXPECT_TRUE(silent(out)) << "a period without the group mixes nothing of it";
  EXPECT_EQ(mixer.sinc_cost(), 0);

  for (int period = 0; period < 4 && silent(out); ++period) mixer.mix(out.data(), kFrames);
  EXPECT_FALSE(silent(out)) << "the group is made once memory is there";
  mixer.remove(&voice);
}

}  // namespace
