// What DirectSound accepts and refuses, its locks, ranges and play positions
// (in real time): the platform's own answers, and the stand-in's over its null
// output on Linux.
#include <gtest/gtest.h>
#include <zorvplat/dsound.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "zorv_test_support.h"
#include "zorv_wine.h"

#ifndef _WIN32
using namespace winplat;  // the stand-in's names; on Windows the SDK's are global
#endif

namespace {
using std::chrono::milliseconds;

// Block align and byte rate are derived here, so a case that needs a contradictory format must
// change a field afterwards. The division truncates: one channel of 12 bits gives a block of 1,
// and one of 4 bits gives 0 and so a byte rate of 0 too.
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

class DirectSoundBuffers : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the device is created, so that the variable is already in place when an output is
    // chosen.
    zorvtest::set_env("ZORV_AUDIO", "null");
    ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
    ASSERT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
  }
  void TearDown() override { device->Release(); }

  // 0xEA: DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY | DSBCAPS_LOCSOFTWARE | DSBCAPS_STATIC
  HRESULT create(WAVEFORMATEX f, DWORD bytes, LPDIRECTSOUNDBUFFER* out, DWORD flags = 0xEA) {
    DSBUFFERDESC d{};
    d.dwSize = sizeof d;
    d.dwFlags = flags;
    d.dwBufferBytes = bytes;
    // Points at the by-value parameter, which lives only until create returns.
    d.lpwfxFormat = &f;
    *out = nullptr;
    return device->CreateSoundBuffer(&d, out, nullptr);
  }
  // Uses EXPECT because a gtest ASSERT can't stand in a function that returns a value.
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
    // Starts at a value no test expects, so a GetStatus that succeeds without writing can't pass
    // for a stopped buffer's 0.
    DWORD s = 99;
    EXPECT_EQ(b->GetStatus(&s), DS_OK);
    return s;
  }

  // One reference per test, given up in TearDown; a test that releases it early has to put a live
  // device back.
  LPDIRECTSOUND device = nullptr;
};

TEST_F(DirectSoundBuffers, RefusesWhatThePlatformRefuses) {
  struct Case {
    const char* name;
    WAVEFORMATEX f;
    DWORD bytes;
    HRESULT result;
  };
  // Changes a copy after format() has filled in the derived fields, so a single field is at odds
  // with the rest: with channels set to 0, the block align stays 4 and the byte rate 88200.
  auto with = [](WAVEFORMATEX f, auto change) {
    change(f);
    return f;
  };
  const WAVEFORMATEX s16 = format(2, 22050, 16);
  // Apart from the size cases, each byte count is a whole number of blocks wherever the block
  // align isn't zero, so the format alone decides the result. The adpcm case also has a block
  // align of 0, yet expects DSERR_UNSUPPORTED: the tag's answer wins. Three bytes of 8-bit mono
  // are whole blocks and still too few, while 4 bytes pass.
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
    // create clears the pointer first, so this also checks that a refused call hands back no
    // buffer.
    EXPECT_EQ(b != nullptr, c.result == DS_OK) << c.name;
    if (b) b->Release();
  }
}

TEST_F(DirectSoundBuffers, RoundsTheSizeUpToWholeBlocks) {
  // With 4-byte blocks, 4001 is 1000 blocks and one byte over, hence 1001 blocks or 4004. The last
  // pair shows that the size limit applies to the size asked: 0x0FFFFFFF is accepted and rounds up
  // to 0x10000000, which is refused when asked for directly.
  const std::pair<DWORD, DWORD> sizes[] = {{4, 4}, {5, 8}, {6, 8}, {4001, 4004}, {0x0FFFFFFF, 0x10000000}};
  for (auto [asked, given] : sizes) {
    LPDIRECTSOUNDBUFFER b = make(format(2, 22050, 16), asked);
    DSBCAPS caps{};
    caps.dwSize = sizeof caps;
    ASSERT_EQ(b->GetCaps(&caps), DS_OK);
    EXPECT_EQ(caps.dwBufferBytes, given) << asked;
    EXPECT_EQ(caps.dwFlags, 0xEAu);  // the flags asked, which hold DSBCAPS_LOCSOFTWARE already
    b->Release();
  }
}

TEST_F(DirectSoundBuffers, FreshBuffersHoldSilenceAndLockInTwoRegions) {
  for (WORD bits : {8, 16}) {
    LPDIRECTSOUNDBUFFER b = make(format(1, 22050, bits), 4000);
    // The second region starts with junk in its pointer and length, so the checks below prove that
    // Lock clears both when the range doesn't wrap.
    LPVOID p1 = nullptr, p2 = reinterpret_cast<LPVOID>(1);
    DWORD l1 = 0, l2 = 9;
    ASSERT_EQ(b->Lock(0, 4000, &p1, &l1, &p2, &l2, 0), DS_OK);
    EXPECT_EQ(l1, 4000u);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(l2, 0u);
    auto* bytes = static_cast<unsigned char*>(p1);
    // 8-bit samples are unsigned with their midpoint at 0x80; 16-bit ones are signed, so their
    // silence is zero bytes.
    for (DWORD i = 0; i < l1; ++i) ASSERT_EQ(bytes[i], bits == 8 ? 0x80 : 0) << bits;
    EXPECT_EQ(b->Unlock(p1, l1, p2, l2), DS_OK);

    LPVOID q1 = nullptr, q2 = nullptr;
    // 3000 + 2000 runs 1000 bytes past the end of 4000, so the lock splits into the last 1000
    // bytes and the first 1000.
    ASSERT_EQ(b->Lock(3000, 2000, &q1, &l1, &q2, &l2, 0), DS_OK);
    EXPECT_EQ(q1, bytes + 3000);
    EXPECT_EQ(l1, 1000u);
    EXPECT_EQ(q2, p1);
    EXPECT_EQ(l2, 1000u);
    EXPECT_EQ(b->Unlock(q1, l1, q2, l2), DS_OK);
    // A range may wrap but not exceed the buffer: one byte more than its size is refused rather
    // than cut short.
    EXPECT_EQ(b->Lock(0, 4001, &q1, &l1, &q2, &l2, 0), DSERR_INVALIDPARAM);
    // An empty lock succeeds, and the second region's outputs may be null.
    ASSERT_EQ(b->Lock(0, 0, &q1, &l1, nullptr, nullptr, 0), DS_OK);
    EXPECT_EQ(l1, 0u);
    b->Release();
  }
}

// Large buffers reuse the memory of released ones: it must come back as silence.
TEST_F(DirectSoundBuffers, BufferAfterAReleasedOneHoldsSilence) {
  constexpr DWORD kLarge = 5u << 20;  // past the size where huge pages are used
  // Both widths in both orders, because the silent byte differs: memory that is merely zeroed
  // would be wrong for an 8-bit buffer.
  const std::pair<WORD, WORD> widths[] = {{16, 16}, {16, 8}, {8, 16}, {8, 8}};
  for (auto [first, second] : widths) {
    LPDIRECTSOUNDBUFFER b = make(format(1, 22050, first), kLarge);
    LPVOID p1 = nullptr;
    DWORD l1 = 0;
    ASSERT_EQ(b->Lock(0, kLarge, &p1, &l1, nullptr, nullptr, 0), DS_OK);
    // 0x55 is neither width's silence, so any byte left over from the first buffer lowers the
    // count below.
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

TEST_F(DirectSoundBuffers, VolumeAndPanRanges) {
  LPDIRECTSOUNDBUFFER b = make(format(1, 22050, 16), 400);
  LONG v = 1;
  EXPECT_EQ(b->GetVolume(&v), DS_OK);
  EXPECT_EQ(v, 0);
  // Ends on -2970, which the refused values after it must leave in place; the pan loops do the
  // same with 3700.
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

  // Created without the volume and pan flags, so even 0, a valid setting, is refused.
  LPDIRECTSOUNDBUFFER plain = make(format(1, 22050, 16), 400, DSBCAPS_STATIC);
  EXPECT_EQ(plain->SetVolume(0), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(plain->SetPan(0), DSERR_CONTROLUNAVAIL);
  plain->Release();
}

// 50 ms at 22050 Hz, mono 16-bit.
constexpr DWORD kShort = 1102 * 2;

TEST_F(DirectSoundBuffers, OncePlayedStopsAtItsEndRewound) {
  LPDIRECTSOUNDBUFFER b = make(format(1, 22050, 16), kShort);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(status(b), DSBSTATUS_PLAYING);
  std::this_thread::sleep_for(milliseconds(200));
  EXPECT_EQ(status(b), 0u);
  EXPECT_EQ(position(b), 0u);
  b->Release();
}

// After about four lengths a looping buffer must still be playing. A second Play without the flag
// then drops looping with no Stop in between.
TEST_F(DirectSoundBuffers, LoopingWrapsAndPlayOnAPlayingBufferSwitchesMode) {
  LPDIRECTSOUNDBUFFER b = make(format(1, 22050, 16), kShort);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  std::this_thread::sleep_for(milliseconds(200));
  EXPECT_EQ(status(b), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(status(b), DSBSTATUS_PLAYING);
  b->Release();  // while playing
}

TEST_F(DirectSoundBuffers, StopKeepsThePositionAndPlayResumesThere) {
  // Far longer than the waits below add up to, so the buffer doesn't reach its end, where it would
  // rewind and spoil the position checks.
  LPDIRECTSOUNDBUFFER b = make(format(1, 22050, 16), 22050 * 2);  // one second
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  std::this_thread::sleep_for(milliseconds(100));
  ASSERT_EQ(b->Stop(), DS_OK);
  DWORD stopped = position(b);
  EXPECT_GT(stopped, 0u);
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_EQ(position(b), stopped);
  // Stopping a stopped buffer succeeds and moves nothing.
  EXPECT_EQ(b->Stop(), DS_OK);
  EXPECT_EQ(position(b), stopped);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_GT(position(b), stopped);
  ASSERT_EQ(b->Stop(), DS_OK);
  // An offset inside a frame is rounded down to the frame's start: 2001 / 2 = 1000 frames, or byte
  // 2000.
  ASSERT_EQ(b->SetCurrentPosition(2001), DS_OK);
  EXPECT_EQ(position(b), 2000u);
  b->Release();
}

TEST_F(DirectSoundBuffers, BufferOutlivesItsDevice) {
  LPDIRECTSOUNDBUFFER b = make(format(1, 22050, 16), kShort);
  // Looping, so that the status checked after the device is gone can't change merely because the
  // sound ended.
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  if (zorvtest::running_under_wine()) {
    b->Release();
    GTEST_SKIP() << "Wine frees every buffer with the DirectSound object: one used afterwards faults";
  }
  device->Release();
  ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);  // for TearDown
  EXPECT_EQ(status(b), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  // The test holds the sole reference, so the count must drop to zero even though the device went
  // first.
  EXPECT_EQ(b->Release(), 0u);
}

// Calls from two threads while the mixer runs: for the thread sanitizer.
TEST_F(DirectSoundBuffers, CallsRaceNothingWithTheMixer) {
  // Each pass adds a looping voice and removes it about a millisecond later, so the set of voices
  // changes while the main thread alters its own buffer.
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
    // Odd passes loop, as DSBPLAY_LOOPING is 1, and even ones play once. Volume runs from 0 to
    // -1990 and pan from -1000 to 990, both within range.
    b->Play(0, 0, i % 2);
    b->SetVolume(-(i * 10));
    b->SetPan(i * 10 - 1000);
    b->SetFrequency(i % 3 ? 22050 : 0);
    if (i % 7 == 0) b->Stop();
    position(b);
  }
  // The thread uses the fixture's device through this, so it has to finish before TearDown;
  // destroying a joinable std::thread would also end the program.
  other.join();
  b->Release();
}

}  // namespace
