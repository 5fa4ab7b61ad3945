// The sdl output through SDL's disk audio driver, which writes what the
// device would play to a file in real time: the tone arrives at its level.
#include <gtest/gtest.h>
#include <zorv_snd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "wave_file.h"

namespace {
using namespace wavetest;

// Plays a generated tone through the sdl output while SDL's disk driver writes the samples to a
// file, then measures the bursts in that file. SetUp picks the driver, but each test sets
// ZORV_AUDIO and calls zorv_snd_init itself before play_for. The environment outlives a test, so
// SetUp also restores the driver name that the last test replaces.
class SdlOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
  }
  void TearDown() override { zorv_snd_kill(); }
  void play_for(int volume, int ms) {
    int h = zorv_snd_load(dir.write("tone.wav", tone(kPeriodsPer100ms)).c_str());
    ASSERT_GT(h, 0);
    ASSERT_EQ(zorv_snd_set_volume(h, volume), ZORV_SND_DONE);
    ASSERT_EQ(zorv_snd_play(h, 1), ZORV_SND_DONE);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    // Killed before the caller reads the file, so playback has ended by then. If an ASSERT above
    // returns early, TearDown's kill does it.
    zorv_snd_kill();
  }

  TempDir dir;
  std::string output = dir.file("device.raw");
};

TEST_F(SdlOutput, PlaysTheToneAtItsLevel) {
  setenv("ZORV_AUDIO", "sdl", 1);
  ASSERT_EQ(zorv_snd_init(nullptr), ZORV_SND_DONE);
  play_for(100, 150);
  Played played = Played::from(read_file(output));
  auto bursts = played.bursts();
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_GE(bursts[0].ms(), 100);
  EXPECT_NEAR(played.burst_db(bursts[0], 0), kToneDb, 0.5);
  EXPECT_NEAR(played.burst_db(bursts[0], 1), kToneDb, 0.5);
}

TEST_F(SdlOutput, VolumeFiftyIsFifteenDecibelsDown) {
  setenv("ZORV_AUDIO", "sdl", 1);
  ASSERT_EQ(zorv_snd_init(nullptr), ZORV_SND_DONE);
  play_for(50, 150);
  Played played = Played::from(read_file(output));
  auto bursts = played.bursts();
  ASSERT_EQ(bursts.size(), 1u);
  // About -9.03 - 15 = -24.03 dB, still above the -40 dB at which bursts() counts a window as
  // loud.
  EXPECT_NEAR(played.burst_db(bursts[0], 0), kToneDb - 15, 0.5);
}

TEST_F(SdlOutput, AutoTakesSdlWhenADeviceOpens) {
  setenv("ZORV_AUDIO", "auto", 1);
  ASSERT_EQ(zorv_snd_init(nullptr), ZORV_SND_DONE);
  play_for(100, 100);
  EXPECT_FALSE(Played::from(read_file(output)).bursts().empty());
}

TEST_F(SdlOutput, WithoutADeviceAutoRunsSilentAndSdlFails) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  setenv("ZORV_AUDIO", "auto", 1);
  EXPECT_EQ(zorv_snd_init(nullptr), ZORV_SND_DONE);
  play_for(100, 30);
  // play_for has already killed the silent run, so this init chooses its output anew.
  setenv("ZORV_AUDIO", "sdl", 1);
  EXPECT_EQ(zorv_snd_init(nullptr), ZORV_SND_PLATFORM_FAILED);
  EXPECT_EQ(read_file(output), "");
}

}  // namespace
