// The stand-in DirectSound's own parts: the choice of output and what it says
// of a refused one, and the mixer's levels.
#include <gtest/gtest.h>
#include <zorvplat/dsound.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "mixer.h"
#include "zorv_test_support.h"

namespace {
using namespace winplat;

// Each refused setting must return DSERR_NODRIVER, clear the out pointer and print exactly one
// known message. The last part checks the opposite: the automatic choice still succeeds when no
// device can be opened.
TEST(StandInOutput, UnknownOrUnopenableOutputMeansNoDriverAndSaysWhy) {
#ifdef __EMSCRIPTEN__
// A macro rather than a constant, because the expected message is joined from adjacent string
// literals.
#define ZORV_SOUND_OUT "webaudio"
#else
#define ZORV_SOUND_OUT "sdl"
#endif
  const struct {
    const char* setting;
    const char* said;  // on stderr, with ZORV_DEBUG=sound
  } cases[] = {
      {"bogus",
       "zorv: sound: the audio stand-in refused ZORV_AUDIO=bogus: an unknown value; accepted: auto, null, "
       "wav:PATH, " ZORV_SOUND_OUT "\n"},
      {"wav:", "zorv: sound: the audio stand-in refused ZORV_AUDIO=wav:: that output did not open\n"},
      {"wav:/nonexistent-folder/x.wav",
       "zorv: sound: the audio stand-in refused ZORV_AUDIO=wav:/nonexistent-folder/x.wav: that output did not open\n"},
  };
  setenv("ZORV_DEBUG", "sound", 1);
  for (const auto& c : cases) {
    setenv("ZORV_AUDIO", c.setting, 1);
    // Starts as a non-null dummy, so that finding nullptr afterwards proves the failed call wrote
    // it.
    LPDIRECTSOUND d = reinterpret_cast<LPDIRECTSOUND>(1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(DirectSoundCreate(nullptr, &d, nullptr), DSERR_NODRIVER) << c.setting;
    // The capture is ended in every round, even where the text cannot be compared, so the next
    // round can start its own.
    const std::string said = testing::internal::GetCapturedStderr();
    if (zorvtest::kStderrReadable) EXPECT_EQ(said, c.said);
    EXPECT_EQ(d, nullptr);
  }
  // Both settings are removed first, or the last refused ZORV_AUDIO value would still decide the
  // output below.
  unsetenv("ZORV_DEBUG");
  unsetenv("ZORV_AUDIO");
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  LPDIRECTSOUND d = nullptr;
  ASSERT_EQ(DirectSoundCreate(nullptr, &d, nullptr), DS_OK);  // auto without a device: null output
  d->Release();
  // Skipping comes last, so the result codes have been checked by then and only the wording is
  // reported as unchecked.
  if (!zorvtest::kStderrReadable) GTEST_SKIP() << "results checked; the wording not: " << zorvtest::kStderrUnreadable;
}

// The mixer itself, without its thread: levels, saturation, widths, rates.
class Mixing : public ::testing::Test {
 protected:
  static constexpr size_t kFrames = 4410;
  dsound::Mixer mixer{nullptr, false};
  std::vector<unsigned char> data;
  dsound::Voice voice;
  std::vector<dsound::Voice> many;
  std::vector<int16_t> out = std::vector<int16_t>(kFrames * 2);

  void start(WORD channels, WORD bits, DWORD rate, LONG volume = 0, LONG pan = 0) {
    voice.data = data.data();
    voice.size = static_cast<DWORD>(data.size());
    voice.channels = channels;
    voice.bits = bits;
    voice.block = channels * bits / 8;
    voice.rate = rate;
    voice.playing = true;
    voice.looping = true;
    dsound::set_gains(&voice, volume, pan);
    mixer.add(&voice);
  }
  // 127 looping voices over data, the i-th at rate_of(i), each added to the mixer.
  template <typename RateOf>
  std::vector<dsound::Voice>& play_127(RateOf rate_of) {
    many.assign(127, dsound::Voice{});
    for (size_t i = 0; i < many.size(); ++i) {
      many[i].data = data.data();
      many[i].size = static_cast<DWORD>(data.size());
      many[i].rate = rate_of(i);
      many[i].playing = many[i].looping = true;
      mixer.add(&many[i]);
    }
    return many;
  }
  void mix(size_t frames = kFrames) {
    out.assign(frames * 2, 0);
    mixer.mix(out.data(), frames);
  }
  // Root mean square of one channel over [from, to) frames, full scale 1.
  double rms(int channel, size_t from = 0, size_t to = kFrames) const {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(out[2 * i + channel]) * out[2 * i + channel];
    return std::sqrt(sum / double(to - from)) / 32768;
  }
  void fill16(int16_t value, size_t samples) {
    data.clear();
    for (size_t i = 0; i < samples; ++i) {
      data.push_back(static_cast<unsigned char>(value & 0xFF));
      data.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
    }
  }
  void sine16(DWORD rate, double hz, double amplitude, size_t frames) {
    data.clear();
    for (size_t i = 0; i < frames; ++i) {
      auto v = static_cast<int16_t>(std::lround(32767 * amplitude * std::sin(2 * M_PI * hz * double(i) / rate)));
      data.push_back(static_cast<unsigned char>(v & 0xFF));
      data.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
    }
  }
};

// Half the level gives about -6 dB. Silence gives minus infinity, which is why the silent cases
// below compare the level with 0 instead.
double db(double ratio) { return 20 * std::log10(ratio); }

TEST_F(Mixing, VolumeAndPanFollowTheDecibelLaw) {
  struct Case {
    LONG volume, pan;
    double left_db, right_db;
  };
  // Volume and pan are in hundredths of a decibel. A positive pan lowers the left side, a negative
  // one the right, and the volume adds to both: -3000 with pan 3000 gives -30 - 30 = -60 dB left
  // and -30 dB right.
  const Case cases[] = {
      {0, 0, 0, 0},      {-600, 0, -6, -6},  {-1500, 0, -15, -15},
      {0, 1000, -10, 0}, {0, -2500, 0, -25}, {-3000, 3000, -60, -30},
  };
  sine16(44100, 441, 0.5, 4410);  // whole periods: the loop is seamless
  start(1, 16, 44100);
  mix();
  // Measured at full volume and centre, so the sine's own level cancels out of the ratios.
  const double reference = rms(0);
  for (const Case& c : cases) {
    dsound::set_gains(&voice, c.volume, c.pan);
    mix();
    EXPECT_NEAR(db(rms(0) / reference), c.left_db, 0.2) << c.volume << " " << c.pan;
    EXPECT_NEAR(db(rms(1) / reference), c.right_db, 0.2) << c.volume << " " << c.pan;
  }
  // At either end of the pan range the far side must be exactly silent while the near side keeps
  // its full level.
  for (LONG pan : {-10000L, 10000L}) {
    dsound::set_gains(&voice, 0, pan);
    mix();
    EXPECT_EQ(rms(pan < 0 ? 1 : 0), 0.0) << pan;
    EXPECT_NEAR(rms(pan < 0 ? 0 : 1), reference, 1e-3);
  }
  // At -100 dB the half-scale peak of 16384 shrinks to about 0.16 of a sample step, so nothing may
  // be left in the output.
  dsound::set_gains(&voice, -10000, 0);
  mix();
  EXPECT_EQ(rms(0), 0.0);
}

// Two voices of 30000 sum to 60000, which would wrap to -5536 in 16 bits; the output has to stay
// at the limit of its sign.
TEST_F(Mixing, SumSaturatesInsteadOfWrapping) {
  for (int16_t value : {int16_t(30000), int16_t(-30000)}) {
    fill16(value, 100);
    start(1, 16, 44100);
    // Copied after start(), so it shares the same data, format and gains.
    dsound::Voice second = voice;
    mixer.add(&second);
    mix(100);
    for (int16_t s : out) ASSERT_EQ(s, value > 0 ? 32767 : -32768);
    // The mixer holds pointers, so both voices must leave it before `second` goes out of scope and
    // `data` is refilled.
    mixer.remove(&second);
    mixer.remove(&voice);
  }
}

TEST_F(Mixing, EveryWidthAndChannelCountReachesStereo) {
  struct Case {
    const char* name;
    std::vector<unsigned char> frame;
    WORD channels, bits;
    int left, right;
  };
  // Expected values are on the 16-bit scale. 8-bit samples are unsigned around 0x80: 0xC0 is 64
  // above it, times 256 is 16384. The 24-bit 0x200000 loses its low 8 bits and the 32-bit
  // 0x20000000 its low 16, both giving 8192.
  const Case cases[] = {
      {"8-bit silence", {0x80}, 1, 8, 0, 0},
      {"8-bit top", {0xC0, 0x40}, 2, 8, 16384, -16384},
      {"16-bit", {0x00, 0x40, 0x00, 0xC0}, 2, 16, 16384, -16384},
      {"24-bit", {0x00, 0x00, 0x20}, 1, 24, 8192, 8192},
      {"32-bit", {0, 0, 0, 0x20, 0, 0, 0, 0xE0}, 2, 32, 8192, -8192},
      // Further channels join their side 3 dB down: 4096 + 0.7071 * 8192.
      {"4 channels", {0x00, 0x10, 0x00, 0x10, 0x00, 0x20, 0x00, 0xE0}, 4, 16, 4096 + 5793, 4096 - 5793},
  };
  for (const Case& c : cases) {
    data.clear();
    // Sixteen frames for a mix of 64, so each sound also loops four times.
    for (int i = 0; i < 16; ++i) data.insert(data.end(), c.frame.begin(), c.frame.end());
    start(c.channels, c.bits, 44100);
    mix(64);
    for (size_t i = 0; i < 64; ++i) {
      ASSERT_NEAR(out[2 * i], c.left, 1) << c.name;
      ASSERT_NEAR(out[2 * i + 1], c.right, 1) << c.name;
    }
    mixer.remove(&voice);
  }
}

TEST_F(Mixing, OtherRatesAreResampledKeepingPitchAndLevel) {
  // The last two are stepped through rather than converted.
  for (DWORD rate : {11025u, 22050u, 48000u, 96000u, 400000u, 1000000u}) {
    sine16(rate, 1000, 0.5, rate / 10);  // 100 whole periods
    start(1, 16, rate);
    mix(44100 / 10);  // let the converter settle
    mix();
    size_t crossings = 0;
    for (size_t i = 1; i < kFrames; ++i) crossings += (out[2 * i - 2] < 0) != (out[2 * i] < 0);
    EXPECT_NEAR(double(crossings), 200.0, 4.0) << rate;  // 1 kHz over 100 ms
    EXPECT_NEAR(db(rms(0) / (0.5 / std::sqrt(2.0))), 0.0, 0.5) << rate;
    mixer.remove(&voice);
  }
}

// Every rate plays at its true ratio: one second moves a sound on by its
// rate in frames (exactly where it is stepped through: a looping sound of
// 400000 frames ends up at the rate modulo that), while the frames read stay
// bounded: a converted rate reads its rate (give or take the converter's
// lookahead), a stepped one two frames per device frame however high it is.
TEST_F(Mixing, EveryRateMovesOnByItsRateAndReadsABoundedShare) {
  struct Case {
    DWORD rate;
    bool stepped;
  };
  const Case cases[] = {{1, true},        {99, true},         {172, true},       {173, false},
                        {22050, false},   {200000, false},    {200001, true},    {400000, true},
                        {11289600, true}, {0x7FFFFFFF, true}, {0xFFFFFFFF, true}};
  constexpr DWORD kFrames = 400000;
  fill16(1000, kFrames);
  for (const Case& c : cases) {
    voice.position = 0;
    voice.remainder = 0;
    start(1, 16, c.rate);
    EXPECT_EQ(mixer.stepped(c.rate), c.stepped) << c.rate;
    const uint64_t before = mixer.frames_read();
    mix(44100);
    const double read = double(mixer.frames_read() - before);
    ASSERT_TRUE(voice.playing) << c.rate;
    if (c.stepped) {
      EXPECT_EQ(voice.position / 2, c.rate % kFrames) << c.rate;
      EXPECT_EQ(voice.remainder, 0u) << c.rate;
      EXPECT_EQ(read, 2 * 44100) << c.rate;
    } else {
      EXPECT_GE(voice.position / 2, 0.95 * c.rate) << c.rate;
      EXPECT_LE(voice.position / 2, 1.15 * c.rate + 600) << c.rate;
      EXPECT_LE(read, 1.15 * c.rate + 600) << c.rate;
    }
    // A constant stays constant: exactly where stepped, within the sinc converter's ripple elsewhere.
    const int spread = c.stepped ? 1 : 50;
    for (size_t i = 44100 / 2; i < 44100; ++i) ASSERT_NEAR(out[2 * i], 1000, spread) << c.rate << " at " << i;
    mixer.remove(&voice);
  }
}

// A sound played once through the stepping converter lasts its frames over
// its rate, to the device frame, and ends rewound; part-way through a period
// the remainder carries over to the next.
TEST_F(Mixing, SteppedSoundsLastTheirFramesOverTheirRate) {
  struct Case {
    DWORD rate;
    DWORD frames;
  };
  const Case cases[] = {{400000, 40000}, {4000000, 123457}, {0xFFFFFFFF, 9738317}, {100, 10}, {1, 1}};
  for (const Case& c : cases) {
    fill16(4000, c.frames);
    voice.position = 0;
    voice.remainder = 0;
    start(1, 16, c.rate);
    voice.looping = false;
    const uint64_t want = (uint64_t{c.frames} * 44100 + c.rate - 1) / c.rate;  // device frames that start inside it
    size_t played = 0;
    for (int period = 0; period * 441 < int(want) + 882; ++period) {
      mix(441);
      for (size_t i = 0; i < 441; ++i) played += out[2 * i] != 0;
    }
    EXPECT_EQ(played, want) << c.rate;
    EXPECT_FALSE(voice.playing) << c.rate;
    EXPECT_EQ(voice.position, 0u) << c.rate;
    mixer.remove(&voice);
  }
}

// 127 sounds past the frequency range, up to the largest rate there is: no
// converter is made for them, every one is heard, and a period's work is two
// frames of each per device frame.
TEST_F(Mixing, ManySoundsPastTheRangeCostTwoFramesEachPerDeviceFrame) {
  fill16(100, 2000);
  std::vector<dsound::Voice>& voices =
      play_127([](size_t i) { return i == 0 ? 0xFFFFFFFFu : static_cast<DWORD>(400000 + i * 33816000u); });
  const uint64_t before = mixer.frames_read();
  mix(441);
  EXPECT_EQ(mixer.frames_read() - before, 127u * 2 * 441);
  EXPECT_EQ(mixer.sinc_cost(), 0);
  for (size_t i = 0; i < 441; ++i) ASSERT_NEAR(out[2 * i], 127 * 100, 127 * 2) << i;  // a constant stays constant
  for (auto& v : voices) mixer.remove(&v);
}

// 127 sounds at 127 distinct rates near the top: the sinc converters stay
// within their budget, the rest interpolate linearly, and every sound is heard.
TEST_F(Mixing, ManyDistinctRatesKeepTheConvertersWithinTheirBudget) {
  fill16(100, 2000);
  std::vector<dsound::Voice>& voices = play_127([](size_t i) { return static_cast<DWORD>(199873 + i); });
  mix(4410);
  EXPECT_LE(mixer.sinc_cost(), 64);
  EXPECT_GT(mixer.sinc_cost(), 0);
  for (size_t i = 1000; i < 4410; ++i) ASSERT_NEAR(out[2 * i], 127 * 100, 127 * 2) << i;  // a constant stays constant
  for (auto& v : voices) v.playing = false;
  for (int period = 0; period < 102; ++period) mix(441);  // idle converters are dropped
  EXPECT_EQ(mixer.sinc_cost(), 0);
  for (auto& v : voices) mixer.remove(&v);
}

// A sound of 300 frames is mixed for 1000: played once it fills 300 and leaves silence, looped it
// fills all of them.
TEST_F(Mixing, OnceEndsRewoundAndLoopWrapsWithoutAGap) {
  fill16(8192, 300);
  start(1, 16, 44100);
  voice.looping = false;
  mix(1000);
  EXPECT_FALSE(voice.playing);
  EXPECT_EQ(voice.position, 0u);
  for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(out[2 * i], i < 300 ? 8192 : 0) << i;
  voice.playing = voice.looping = true;
  mix(1000);
  EXPECT_TRUE(voice.playing);
  // The loop began at 0, and 1000 frames over a length of 300 leave 100, at 2 bytes each.
  EXPECT_EQ(voice.position, 100u * 2);
  for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(out[2 * i], 8192) << i;
}

}  // namespace
