// The stand-in DirectSound: what it accepts and refuses, its locks, ranges and
// play positions (in real time over the null output), and the mixer's levels.
#include <gtest/gtest.h>
#include <zorvplat/dsound.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "mixer.h"

namespace {
using namespace winplat;
using std::chrono::milliseconds;

WAVEFORMATEX format(WORD channels, DWORD rate, WORD bits, WORD tag = WAVE_FORMAT_PCM) {
  WAVEFORMATEX f{};
  f.wFormatTag = tag;
  f.nChannels = channels;
  f.nSamplesPerSec = rate;
  f.wBitsPerSample = bits;
  f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  f.nAvgBytesPerSec = rate * f.nBlockAlign;
  return f;
}

class StandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("ZORV_AUDIO", "null", 1);
    ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
    ASSERT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
  }
  void TearDown() override { device->Release(); }

  HRESULT create(WAVEFORMATEX f, DWORD bytes, LPDIRECTSOUNDBUFFER* out, DWORD flags = 0xEA) {
    DSBUFFERDESC d{};
    d.dwSize = sizeof d;
    d.dwFlags = flags;
    d.dwBufferBytes = bytes;
    d.lpwfxFormat = &f;
    *out = nullptr;
    return device->CreateSoundBuffer(&d, out, nullptr);
  }
  LPDIRECTSOUNDBUFFER make(WAVEFORMATEX f, DWORD bytes, DWORD flags = 0xEA) {
    LPDIRECTSOUNDBUFFER b = nullptr;
    EXPECT_EQ(create(f, bytes, &b, flags), DS_OK);
    return b;
  }
  static DWORD position(LPDIRECTSOUNDBUFFER b) {
    DWORD play = 0, write = 0;
    EXPECT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
    return play;
  }
  static DWORD status(LPDIRECTSOUNDBUFFER b) {
    DWORD s = 99;
    EXPECT_EQ(b->GetStatus(&s), DS_OK);
    return s;
  }

  LPDIRECTSOUND device = nullptr;
};

TEST_F(StandIn, RefusesWhatThePlatformRefuses) {
  struct Case {
    const char* name;
    WAVEFORMATEX f;
    DWORD bytes;
    HRESULT result;
  };
  auto with = [](WAVEFORMATEX f, auto change) {
    change(f);
    return f;
  };
  const WAVEFORMATEX s16 = format(2, 22050, 16);
  const Case cases[] = {
      {"channels 0", with(s16, [](auto& f) { f.nChannels = 0; }), 400, DSERR_INVALIDPARAM},
      {"bits 0", with(s16, [](auto& f) { f.wBitsPerSample = 0; }), 400, DSERR_INVALIDPARAM},
      {"bits 12", format(1, 22050, 12), 400, DSERR_INVALIDPARAM},
      {"rate 0", format(1, 0, 16), 400, DSERR_INVALIDPARAM},
      {"block align 0", with(s16, [](auto& f) { f.nBlockAlign = 0; }), 400, DSERR_INVALIDPARAM},
      {"block align 2", with(s16, [](auto& f) { f.nBlockAlign = 2; }), 400, DSERR_INVALIDPARAM},
      {"block align 8", with(s16, [](auto& f) { f.nBlockAlign = 8; }), 400, DSERR_INVALIDPARAM},
      {"byte rate 0", with(s16, [](auto& f) { f.nAvgBytesPerSec = 0; }), 400, DSERR_INVALIDPARAM},
      {"0 bytes", s16, 0, DSERR_INVALIDPARAM},
      {"1 byte", s16, 1, DSERR_INVALIDPARAM},
      {"3 bytes", format(1, 22050, 8), 3, DSERR_INVALIDPARAM},
      {"adpcm", format(1, 22050, 4, 2), 400, DSERR_UNSUPPORTED},
      {"extensible", format(1, 22050, 16, 0xFFFE), 400, DSERR_INVALIDPARAM},
      {"0x10000000 bytes", s16, 0x10000000, DSERR_INVALIDPARAM},
      {"4 bytes", s16, 4, DS_OK},
      {"wrong but nonzero byte rate", with(s16, [](auto& f) { f.nAvgBytesPerSec = 12345; }), 400, DS_OK},
      {"3 channels", format(3, 22050, 16), 600, DS_OK},
      {"8 channels", format(8, 22050, 16), 1600, DS_OK},
      {"24 bits", format(1, 22050, 24), 300, DS_OK},
      {"32 bits", format(2, 22050, 32), 800, DS_OK},
      {"float", format(2, 22050, 32, 3), 800, DS_OK},
      {"rate 50", format(1, 50, 16), 400, DS_OK},
      {"rate 200001", format(1, 200001, 16), 400, DS_OK},
  };
  for (const Case& c : cases) {
    LPDIRECTSOUNDBUFFER b = nullptr;
    EXPECT_EQ(create(c.f, c.bytes, &b), c.result) << c.name;
    EXPECT_EQ(b != nullptr, c.result == DS_OK) << c.name;
    if (b) b->Release();
  }
}

TEST_F(StandIn, RoundsTheSizeUpToWholeBlocks) {
  const std::pair<DWORD, DWORD> sizes[] = {{4, 4}, {5, 8}, {6, 8}, {4001, 4004}, {0x0FFFFFFF, 0x10000000}};
  for (auto [asked, given] : sizes) {
    LPDIRECTSOUNDBUFFER b = make(format(2, 22050, 16), asked);
    DSBCAPS caps{};
    caps.dwSize = sizeof caps;
    ASSERT_EQ(b->GetCaps(&caps), DS_OK);
    EXPECT_EQ(caps.dwBufferBytes, given) << asked;
    EXPECT_EQ(caps.dwFlags, 0xEAu);
    b->Release();
  }
}

TEST_F(StandIn, FreshBuffersHoldSilenceAndLockInTwoRegions) {
  for (WORD bits : {8, 16}) {
    LPDIRECTSOUNDBUFFER b = make(format(1, 22050, bits), 4000);
    LPVOID p1 = nullptr, p2 = reinterpret_cast<LPVOID>(1);
    DWORD l1 = 0, l2 = 9;
    ASSERT_EQ(b->Lock(0, 4000, &p1, &l1, &p2, &l2, 0), DS_OK);
    EXPECT_EQ(l1, 4000u);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(l2, 0u);
    auto* bytes = static_cast<unsigned char*>(p1);
    for (DWORD i = 0; i < l1; ++i) ASSERT_EQ(bytes[i], bits == 8 ? 0x80 : 0) << bits;
    EXPECT_EQ(b->Unlock(p1, l1, p2, l2), DS_OK);

    LPVOID q1 = nullptr, q2 = nullptr;
    ASSERT_EQ(b->Lock(3000, 2000, &q1, &l1, &q2, &l2, 0), DS_OK);
    EXPECT_EQ(q1, bytes + 3000);
    EXPECT_EQ(l1, 1000u);
    EXPECT_EQ(q2, p1);
    EXPECT_EQ(l2, 1000u);
    EXPECT_EQ(b->Unlock(q1, l1, q2, l2), DS_OK);
    EXPECT_EQ(b->Lock(0, 4001, &q1, &l1, &q2, &l2, 0), DSERR_INVALIDPARAM);
    ASSERT_EQ(b->Lock(0, 0, &q1, &l1, nullptr, nullptr, 0), DS_OK);
    EXPECT_EQ(l1, 0u);
    b->Release();
  }
}

// Large buffers reuse the memory of released ones: it must come back as silence.
TEST_F(StandIn, BufferAfterAReleasedOneHoldsSilence) {
  constexpr DWORD kLarge = 5u << 20;  // past the size where huge pages are used
  const std::pair<WORD, WORD> widths[] = {{16, 16}, {16, 8}, {8, 16}, {8, 8}};
  for (auto [first, second] : widths) {
    LPDIRECTSOUNDBUFFER b = make(format(1, 22050, first), kLarge);
    LPVOID p1 = nullptr;
    DWORD l1 = 0;
    ASSERT_EQ(b->Lock(0, kLarge, &p1, &l1, nullptr, nullptr, 0), DS_OK);
    std::memset(p1, 0x55, l1);
    ASSERT_EQ(b->Unlock(p1, l1, nullptr, 0), DS_OK);
    b->Release();
    b = make(format(1, 22050, second), kLarge);
    ASSERT_EQ(b->Lock(0, kLarge, &p1, &l1, nullptr, nullptr, 0), DS_OK);
    ASSERT_EQ(l1, kLarge);
    const unsigned char silence = second == 8 ? 0x80 : 0;
    auto* bytes = static_cast<unsigned char*>(p1);
    EXPECT_EQ(std::count(bytes, bytes + l1, silence), static_cast<long>(l1)) << first << " then " << second;
    b->Release();
  }
}

TEST_F(StandIn, VolumeAndPanRanges) {
  LPDIRECTSOUNDBUFFER b = make(format(1, 22050, 16), 400);
  LONG v = 1;
  EXPECT_EQ(b->GetVolume(&v), DS_OK);
  EXPECT_EQ(v, 0);
  for (LONG ok : {-3000L, 0L, -10000L, -2970L}) {
    EXPECT_EQ(b->SetVolume(ok), DS_OK);
    EXPECT_EQ(b->GetVolume(&v), DS_OK);
    EXPECT_EQ(v, ok);
  }
  for (LONG bad : {1L, 100L, -10001L}) EXPECT_EQ(b->SetVolume(bad), DSERR_INVALIDPARAM) << bad;
  EXPECT_EQ(b->GetVolume(&v), DS_OK);
  EXPECT_EQ(v, -2970);
  for (LONG ok : {10000L, -10000L, 0L, 3700L}) EXPECT_EQ(b->SetPan(ok), DS_OK) << ok;
  for (LONG bad : {10001L, -10001L}) EXPECT_EQ(b->SetPan(bad), DSERR_INVALIDPARAM) << bad;
  EXPECT_EQ(b->GetPan(&v), DS_OK);
  EXPECT_EQ(v, 3700);
  b->Release();

  LPDIRECTSOUNDBUFFER plain = make(format(1, 22050, 16), 400, DSBCAPS_STATIC);
  EXPECT_EQ(plain->SetVolume(0), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(plain->SetPan(0), DSERR_CONTROLUNAVAIL);
  plain->Release();
}

// 50 ms at 22050 Hz, mono 16-bit.
constexpr DWORD kShort = 1102 * 2;

TEST_F(StandIn, OncePlayedStopsAtItsEndRewound) {
  LPDIRECTSOUNDBUFFER b = make(format(1, 22050, 16), kShort);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(status(b), DSBSTATUS_PLAYING);
  std::this_thread::sleep_for(milliseconds(200));
  EXPECT_EQ(status(b), 0u);
  EXPECT_EQ(position(b), 0u);
  b->Release();
}

TEST_F(StandIn, LoopingWrapsAndPlayOnAPlayingBufferSwitchesMode) {
  LPDIRECTSOUNDBUFFER b = make(format(1, 22050, 16), kShort);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  std::this_thread::sleep_for(milliseconds(200));
  EXPECT_EQ(status(b), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(status(b), DSBSTATUS_PLAYING);
  b->Release();  // while playing
}

TEST_F(StandIn, StopKeepsThePositionAndPlayResumesThere) {
  LPDIRECTSOUNDBUFFER b = make(format(1, 22050, 16), 22050 * 2);  // one second
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  std::this_thread::sleep_for(milliseconds(100));
  ASSERT_EQ(b->Stop(), DS_OK);
  DWORD stopped = position(b);
  EXPECT_GT(stopped, 0u);
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_EQ(position(b), stopped);
  EXPECT_EQ(b->Stop(), DS_OK);
  EXPECT_EQ(position(b), stopped);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_GT(position(b), stopped);
  ASSERT_EQ(b->Stop(), DS_OK);
  ASSERT_EQ(b->SetCurrentPosition(2001), DS_OK);
  EXPECT_EQ(position(b), 2000u);
  b->Release();
}

TEST_F(StandIn, BufferOutlivesItsDevice) {
  LPDIRECTSOUNDBUFFER b = make(format(1, 22050, 16), kShort);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  device->Release();
  ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);  // for TearDown
  EXPECT_EQ(status(b), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  EXPECT_EQ(b->Release(), 0u);
}

// Calls from two threads while the mixer runs: for the thread sanitizer.
TEST_F(StandIn, CallsRaceNothingWithTheMixer) {
  std::thread other([this] {
    for (int i = 0; i < 50; ++i) {
      LPDIRECTSOUNDBUFFER b = make(format(1, 11025, 8), 400);
      b->Play(0, 0, DSBPLAY_LOOPING);
      std::this_thread::sleep_for(milliseconds(1));
      b->Release();
    }
  });
  LPDIRECTSOUNDBUFFER b = make(format(2, 48000, 16), 4000);
  for (int i = 0; i < 200; ++i) {
    b->Play(0, 0, i % 2);
    b->SetVolume(-(i * 10));
    b->SetPan(i * 10 - 1000);
    b->SetFrequency(i % 3 ? 22050 : 0);
    if (i % 7 == 0) b->Stop();
    position(b);
  }
  other.join();
  b->Release();
}

TEST(StandInOutput, UnknownOrUnopenableOutputMeansNoDriverAndSaysWhy) {
  const struct {
    const char* setting;
    const char* said;  // on stderr, with ZORV_DEBUG=sound
  } cases[] = {
      {"bogus",
       "zorv: sound: the audio stand-in refused ZORV_AUDIO=bogus: an unknown value; accepted: auto, null, "
       "wav:PATH, sdl\n"},
      {"wav:", "zorv: sound: the audio stand-in refused ZORV_AUDIO=wav:: that output did not open\n"},
      {"wav:/nonexistent-folder/x.wav",
       "zorv: sound: the audio stand-in refused ZORV_AUDIO=wav:/nonexistent-folder/x.wav: that output did not open\n"},
  };
  setenv("ZORV_DEBUG", "sound", 1);
  for (const auto& c : cases) {
    setenv("ZORV_AUDIO", c.setting, 1);
    LPDIRECTSOUND d = reinterpret_cast<LPDIRECTSOUND>(1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(DirectSoundCreate(nullptr, &d, nullptr), DSERR_NODRIVER) << c.setting;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
    EXPECT_EQ(d, nullptr);
  }
  unsetenv("ZORV_DEBUG");
  unsetenv("ZORV_AUDIO");
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  LPDIRECTSOUND d = nullptr;
  ASSERT_EQ(DirectSoundCreate(nullptr, &d, nullptr), DS_OK);  // auto without a device: null output
  d->Release();
}

// The mixer itself, without its thread: levels, saturation, widths, rates.
class Mixing : public ::testing::Test {
 protected:
  static constexpr size_t kFrames = 4410;
  dsound::Mixer mixer{nullptr, false};
  std::vector<unsigned char> data;
  dsound::Voice voice;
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

double db(double ratio) { return 20 * std::log10(ratio); }

TEST_F(Mixing, VolumeAndPanFollowTheDecibelLaw) {
  struct Case {
    LONG volume, pan;
    double left_db, right_db;
  };
  const Case cases[] = {
      {0, 0, 0, 0},      {-600, 0, -6, -6},  {-1500, 0, -15, -15},
      {0, 1000, -10, 0}, {0, -2500, 0, -25}, {-3000, 3000, -60, -30},
  };
  sine16(44100, 441, 0.5, 4410);  // whole periods: the loop is seamless
  start(1, 16, 44100);
  mix();
  const double reference = rms(0);
  for (const Case& c : cases) {
    dsound::set_gains(&voice, c.volume, c.pan);
    mix();
    EXPECT_NEAR(db(rms(0) / reference), c.left_db, 0.2) << c.volume << " " << c.pan;
    EXPECT_NEAR(db(rms(1) / reference), c.right_db, 0.2) << c.volume << " " << c.pan;
  }
  for (LONG pan : {-10000L, 10000L}) {
    dsound::set_gains(&voice, 0, pan);
    mix();
    EXPECT_EQ(rms(pan < 0 ? 1 : 0), 0.0) << pan;
    EXPECT_NEAR(rms(pan < 0 ? 0 : 1), reference, 1e-3);
  }
  dsound::set_gains(&voice, -10000, 0);
  mix();
  EXPECT_EQ(rms(0), 0.0);
}

TEST_F(Mixing, SumSaturatesInsteadOfWrapping) {
  for (int16_t value : {int16_t(30000), int16_t(-30000)}) {
    fill16(value, 100);
    start(1, 16, 44100);
    dsound::Voice second = voice;
    mixer.add(&second);
    mix(100);
    for (int16_t s : out) ASSERT_EQ(s, value > 0 ? 32767 : -32768);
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
  for (DWORD rate : {11025u, 22050u, 48000u, 96000u}) {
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
  EXPECT_EQ(voice.position, 100u * 2);
  for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(out[2 * i], 8192) << i;
}

}  // namespace
