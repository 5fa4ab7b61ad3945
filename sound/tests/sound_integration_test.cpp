// The library over the real platform. On Linux the stand-in mixes into a WAV
// file (ZORV_AUDIO=wav:PATH) and the tests measure what was played, with
// tolerances: levels in decibels, durations in milliseconds.
#include <gtest/gtest.h>
#include <zorv_snd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "wave_file.h"

namespace {
using namespace wavetest;
using std::chrono::milliseconds;

// Sleeps at least this long and possibly longer, which is one reason the measured durations are
// compared with wide margins.
void sleep_ms(int ms) { std::this_thread::sleep_for(milliseconds(ms)); }

class Sound : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "the played output is measured through the stand-in's wav output";
#else
    setenv("ZORV_AUDIO", ("wav:" + dir.file("out.wav")).c_str(), 1);
    ASSERT_EQ(zorv_snd_init(nullptr), ZORV_SND_DONE);
#endif
  }
  void TearDown() override { zorv_snd_kill(); }

  // Each call writes a new file name, so several sounds in one test do not overwrite each other. A
  // failed load is recorded as a failure but its code is still returned.
  int load(const std::string& bytes) {
    int handle = zorv_snd_load(dir.write("sound" + std::to_string(++files) + ".wav", bytes).c_str());
    EXPECT_GT(handle, 0);
    return handle;
  }
  // Kills the library, which completes the output file, and reads it.
  Played finish() {
    // The sizes in the header are checked against the file's length below, so the file has to be
    // complete before it is read.
    zorv_snd_kill();
    std::string bytes = read_file(dir.file("out.wav"));
    Played played;
    EXPECT_GE(bytes.size(), 44u);
    // The expectation above does not end the function, and the header checks below would read past
    // the end of a shorter file.
    if (bytes.size() < 44) return played;
    auto u32_at = [&](size_t at) {
      // Bytes are stored lowest first and widened as unsigned, so values from 0x80 up do not turn
      // negative. The bytes 44 AC 00 00 give 0x44 + 0xAC00, which is 44100.
      return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
             uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes, and the data size leaves out the 44-byte
    // header. A file of 1044 bytes must hold 1036 and 1000.
    EXPECT_EQ(u32_at(4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    // The first four bytes of a format are its tag and channel count, so this checks for PCM in
    // stereo.
    EXPECT_EQ(bytes.substr(20, 4), pcm(2, kRate, 16).substr(0, 4));
    EXPECT_EQ(u32_at(24), uint32_t(kRate));
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(u32_at(40), bytes.size() - 44);
    return Played::from(bytes.substr(44));
  }

  TempDir dir;
  int files = 0;
};

TEST_F(Sound, VolumeFiftyIsFifteenDecibelsBelowHundred) {
  int h = load(tone(kPeriodsPer100ms));
  ASSERT_EQ(zorv_snd_set_volume(h, 100), ZORV_SND_DONE);
  ASSERT_EQ(zorv_snd_play(h, 0), ZORV_SND_DONE);
  sleep_ms(170);
  ASSERT_EQ(zorv_snd_set_volume(h, 50), ZORV_SND_DONE);
  ASSERT_EQ(zorv_snd_play(h, 0), ZORV_SND_DONE);  // played to its end: starts again from the beginning
  sleep_ms(170);
  Played played = finish();
  auto bursts = played.bursts();
  ASSERT_EQ(bursts.size(), 2u);
  for (const Burst& b : bursts) EXPECT_NEAR(b.ms(), 100, 20);
  EXPECT_NEAR(played.burst_db(bursts[0], 0), kToneDb, 0.5);
  EXPECT_NEAR(played.burst_db(bursts[0], 1), kToneDb, 0.5);
  EXPECT_NEAR(played.burst_db(bursts[0], 0) - played.burst_db(bursts[1], 0), 15, 0.5);
  EXPECT_NEAR(played.burst_db(bursts[0], 1) - played.burst_db(bursts[1], 1), 15, 0.5);
}

class Pan : public Sound, public ::testing::WithParamInterface<int> {};

TEST_P(Pan, FullPanSilencesTheOtherSide) {
  int pan = GetParam();
  int h = load(tone(kPeriodsPer100ms));
  ASSERT_EQ(zorv_snd_set_pan(h, pan), ZORV_SND_DONE);
  ASSERT_EQ(zorv_snd_play(h, 1), ZORV_SND_DONE);
  sleep_ms(150);
  Played played = finish();
  auto bursts = played.bursts();
  ASSERT_EQ(bursts.size(), 1u);
  int loud = pan < 0 ? 0 : 1;
  EXPECT_NEAR(played.burst_db(bursts[0], loud), kToneDb, 0.5);
  if (pan == 0)
    EXPECT_NEAR(played.burst_db(bursts[0], 1 - loud), kToneDb, 0.5);
  else
    EXPECT_LT(played.burst_db(bursts[0], 1 - loud), -90);
}

// Any parameter above zero counts as true, so 100 is named right and 0 centre.
INSTANTIATE_TEST_SUITE_P(Sides, Pan, ::testing::Values(-100, 0, 100), [](const auto& info) {
  return info.param < 0 ? "left" : info.param ? "right" : "centre";
});

TEST_F(Sound, OnceStopsAtItsEndWhileLoopWrapsSeamlessly) {
  int once = load(tone(53));  // 60 ms
  int looped = load(tone(53));
  ASSERT_EQ(zorv_snd_set_pan(once, -100), ZORV_SND_DONE);
  ASSERT_EQ(zorv_snd_set_pan(looped, 100), ZORV_SND_DONE);
  ASSERT_EQ(zorv_snd_play(once, 0), ZORV_SND_DONE);
  ASSERT_EQ(zorv_snd_play(looped, 1), ZORV_SND_DONE);
  sleep_ms(250);
  Played played = finish();
  std::vector<Burst> left, right;
  auto bursts = played.bursts();
  ASSERT_EQ(bursts.size(), 1u);
  // The once-played sound on the left lasts 60 ms; the loop on the right plays on to the end.
  size_t left_windows = 0;
  for (size_t w = bursts[0].begin; w < bursts[0].end; ++w) left_windows += played.window_db(w, 0) > -40;
  EXPECT_NEAR(double(left_windows) * 10, 60, 20);
  EXPECT_NEAR(played.burst_db(bursts[0], 1), kToneDb, 0.5);
  EXPECT_GE(bursts[0].ms(), 200);
  EXPECT_GE(bursts[0].end + 3, played.frames() / kWindow);
  // A gap or a jump at the wrap would show as a step far above the tone's own slope (about 2060).
  EXPECT_LT(played.largest_step(bursts[0], 1), 2600);
}

TEST_F(Sound, StopKeepsThePlaceAndPlayResumesThere) {
  int h = load(tone(2 * kPeriodsPer100ms));  // 200 ms
  ASSERT_EQ(zorv_snd_play(h, 0), ZORV_SND_DONE);
  sleep_ms(80);
  ASSERT_EQ(zorv_snd_stop(h), ZORV_SND_DONE);
  sleep_ms(100);
  ASSERT_EQ(zorv_snd_play(h, 0), ZORV_SND_DONE);
  sleep_ms(220);
  Played played = finish();
  auto bursts = played.bursts();
  ASSERT_EQ(bursts.size(), 2u);
  EXPECT_NEAR(bursts[0].ms() + bursts[1].ms(), 200, 25);  // a restart would give about 280
  EXPECT_NEAR(double(bursts[1].begin - bursts[0].end) * 10, 100, 30);
}

TEST_F(Sound, UnloadSilencesAPlayingSound) {
  int h = load(tone(kPeriodsPer100ms));
  ASSERT_EQ(zorv_snd_play(h, 1), ZORV_SND_DONE);
  sleep_ms(120);
  ASSERT_EQ(zorv_snd_unload(h), ZORV_SND_DONE);
  EXPECT_EQ(zorv_snd_play(h, 1), ZORV_SND_NO_SOUND);
  sleep_ms(120);
  Played played = finish();
  auto bursts = played.bursts();
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_NEAR(bursts[0].ms(), 120, 30);
  EXPECT_GE(double(played.frames() / kWindow - bursts[0].end) * 10, 80);
}

TEST_F(Sound, KillWhilePlayingCompletesTheOutputAndInitWorksAgain) {
  int h = load(tone(kPeriodsPer100ms));
  ASSERT_EQ(zorv_snd_play(h, 1), ZORV_SND_DONE);
  sleep_ms(120);
  Played played = finish();
  auto bursts = played.bursts();
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_GE(bursts[0].end + 3, played.frames() / kWindow);
  ASSERT_EQ(zorv_snd_init(reinterpret_cast<zorv_window>(0xDEAD)), ZORV_SND_DONE);  // any window value will do here
  EXPECT_EQ(zorv_snd_play(h, 0), ZORV_SND_NO_SOUND);
  EXPECT_EQ(load(tone(10)), 1);
}

// Loading through the real platform: what it accepts and what it refuses.
// A sound plays for its frames over its format's rate at every rate, far
// past the frequency range too: 0.1 s at each (8-bit mono at half scale),
// and at the largest rate there is the largest buffer, 0x0FFFFFFF frames,
// which lasts 62.5 ms. Measured to the frame, within one mixer period.
TEST_F(Sound, EveryRatePlaysForItsTrueDuration) {
  struct Case {
    uint32_t rate;
    uint32_t frames;
  };
  const Case cases[] = {{8000, 800}, {48000, 4800}, {200000, 20000}, {400000, 40000}, {0xFFFFFFFFu, 0x0FFFFFFFu}};
  constexpr int kPeriod = kRate / 100;  // the stand-in mixes 10 ms at a time
  for (const Case& c : cases) {
    // Streamed to the file: the largest is 256 MiB.
    const std::string path = dir.file("rate" + std::to_string(c.rate) + ".wav");
    {
      std::ofstream out(path, std::ios::binary);
      const std::string head = "RIFF" + u32(4 + 8 + 16 + 8 + c.frames + c.frames % 2) + "WAVE" + "fmt " + u32(16) +
                               pcm(1, c.rate, 8) + "data" + u32(c.frames);
      out << head;
      const std::string piece(1 << 20, '\xC0');
      for (uint32_t left = c.frames; left > 0;) {
        const uint32_t n = std::min<uint32_t>(left, piece.size());
        out.write(piece.data(), n);
        left -= n;
      }
      if (c.frames % 2) out.put('\0');
      ASSERT_TRUE(out.good()) << c.rate;
    }
    const int h = zorv_snd_load(path.c_str());
    ASSERT_GT(h, 0) << c.rate;
    std::filesystem::remove(path);
    ASSERT_EQ(zorv_snd_play(h, 0), 0);
    sleep_ms(250);
    ASSERT_EQ(zorv_snd_unload(h), 0);
  }
  Played played = finish();
  // Runs of frames at a quarter of full scale or more, each the length of one sound.
  std::vector<size_t> runs;
  bool in_run = false;
  for (size_t f = 0; f < played.frames(); ++f) {
    const bool loud = played.samples[2 * f] > 8192;
    if (loud && !in_run) runs.push_back(0);
    if (loud) ++runs.back();
    in_run = loud;
  }
  ASSERT_EQ(runs.size(), std::size(cases));
  for (size_t i = 0; i < runs.size(); ++i) {
    const double want = double(cases[i].frames) / cases[i].rate * kRate;
    EXPECT_NEAR(double(runs[i]), want, kPeriod) << cases[i].rate << " Hz: " << runs[i] << " frames played";
  }
}

class Loading : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef _WIN32
    setenv("ZORV_AUDIO", "null", 1);
#endif
    ASSERT_EQ(zorv_snd_init(nullptr), ZORV_SND_DONE);
  }
  void TearDown() override { zorv_snd_kill(); }
  TempDir dir;
};

TEST_F(Loading, CodesForFilesAndFormats) {
  auto with = [](unsigned channels, uint32_t rate, unsigned bits, uint32_t avg, unsigned block) {
    std::string f = u16(1) + u16(channels) + u32(rate) + u32(avg) + u16(block) + u16(bits);
    return riff("WAVE", chunk("fmt ", f) + chunk("data", std::string(64, '\0')));
  };
  struct Case {
    const char* name;
    std::string file;
    int code;  // 1: loads
  };
  const Case cases[] = {
      {"mono 16", wav(1, 22050, 16, std::string(64, '\0')), 1},
      {"stereo 8", wav(2, 11025, 8, std::string(64, '\x80')), 1},
      {"24 bit", wav(1, 44100, 24, std::string(60, '\0')), 1},
      {"8 channels", wav(8, 8000, 16, std::string(64, '\0')), 1},
      {"rate 50", wav(1, 50, 16, std::string(64, '\0')), 1},
      // Any rate but 0 is taken (Wine 8 as well), however far outside the frequency range.
      {"rate 1", wav(1, 1, 16, std::string(64, '\0')), 1},
      {"rate 200001", wav(1, 200001, 16, std::string(64, '\0')), 1},
      {"rate 4294967295", with(1, 0xFFFFFFFFu, 16, 0xFFFFFFFEu, 2), 1},
      {"avi", riff("AVI ", chunk("fmt ", pcm(1, 22050, 16)) + chunk("data", "1234")), ZORV_SND_NOT_PCM_WAVE},
      {"ends after format", riff("WAVE", chunk("fmt ", pcm(1, 22050, 16))), ZORV_SND_CANNOT_READ},
      {"data longer than file", riff("WAVE", chunk("fmt ", pcm(1, 22050, 16)) + chunk_declaring("data", 1000, "ab")),
       ZORV_SND_CANNOT_READ},
      // Refused as short before anything is allocated.
      {"data declaring 4 GiB",
       riff("WAVE", chunk("fmt ", pcm(1, 22050, 16)) + chunk_declaring("data", 0xFFFFFFFFu, "ab")),
       ZORV_SND_CANNOT_READ},
      {"data declaring 4 GiB - 16",
       riff("WAVE", chunk("fmt ", pcm(1, 22050, 16)) + chunk_declaring("data", 0xFFFFFFF0u, "ab")),
       ZORV_SND_CANNOT_READ},
      {"empty data", wav(1, 22050, 16, ""), ZORV_SND_PLATFORM_FAILED},
      {"2 bytes", wav(1, 22050, 16, "ab"), ZORV_SND_PLATFORM_FAILED},
      {"channels 0", with(0, 22050, 16, 44100, 0), ZORV_SND_PLATFORM_FAILED},
      {"bits 12", with(1, 22050, 12, 44100, 2), ZORV_SND_PLATFORM_FAILED},
      {"rate 0", with(1, 0, 16, 44100, 2), ZORV_SND_PLATFORM_FAILED},
      {"block align wrong", with(2, 22050, 16, 88200, 2), ZORV_SND_PLATFORM_FAILED},
      {"byte rate 0", with(1, 22050, 16, 0, 2), ZORV_SND_PLATFORM_FAILED},
  };
  for (const Case& c : cases) {
    int handle = zorv_snd_load(dir.write("a.wav", c.file).c_str());
    EXPECT_EQ(handle > 0 ? 1 : handle, c.code) << c.name;
    if (handle > 0) {
      EXPECT_EQ(zorv_snd_play(handle, 0), ZORV_SND_DONE) << c.name;
      EXPECT_EQ(zorv_snd_unload(handle), ZORV_SND_DONE) << c.name;
    }
    EXPECT_EQ(zorv_snd_play(1, 0), ZORV_SND_NO_SOUND) << c.name;  // every failure left slot 1 empty
  }
  EXPECT_EQ(zorv_snd_load(dir.file("missing.wav").c_str()), ZORV_SND_CANNOT_OPEN);
}

// A load's sample block goes back before it returns, on success and on a
// refusal after the read: what stays is the table's entry and the buffer,
// whose samples live in pages of their own. 4 MiB files: a block held past
// the load shows as megabytes.
TEST_F(Loading, HoldsNoHeapBlockOnceALoadReturns) {
  ZORV_NEEDS_HEAP_COUNT();
  constexpr uint32_t kBytes = uint32_t{4} << 20;
  constexpr long long kSlack = 64 << 10;
  const std::string samples(kBytes, '\x11');
  struct Case {
    const char* name;
    std::string file;
    int code;  // 1: loads
  };
  const Case cases[] = {
      {"stereo 16", wav(2, 44100, 16, samples), 1},
      {"mono 8", wav(1, 8000, 8, samples), 1},
      {"channels 0, refused by the buffer",
       riff("WAVE", chunk("fmt ", format16(1, 0, 22050, 16)) + chunk("data", samples)), -101},
  };
  for (const Case& c : cases) {
    const std::string path = dir.write("big.wav", c.file);
    for (int round = 0; round < 2; ++round) {
      const long long before = zorvtest::heap_bytes_in_use();
      const int handle = zorv_snd_load(path.c_str());
      const long long held = zorvtest::heap_bytes_in_use() - before;
      EXPECT_EQ(handle > 0 ? 1 : handle, c.code) << c.name;
      EXPECT_LT(held, kSlack) << c.name << ", load " << round + 1 << " of 2";
    }
  }
}

}  // namespace
