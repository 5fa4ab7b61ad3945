// 127 looping sounds for ZORV_SOAK_SECONDS, written by the stand-in's wav
// output while the game's thread keeps changing their volume, pan and play
// state (the library takes one call at a time; the mixer runs on its own
// thread meanwhile): every call succeeds, and the output is as long as the
// time it ran (the mixer kept up with real time throughout). Under the
// sanitizers the mixer runs several times slower than it ships, so there the
// output only has to fit the time it ran; what it kept up is printed.
#include <zorv_snd.h>

#include <random>
#include <thread>
#include <vector>

#include "soak_support.h"
#include "wave_file.h"

namespace {

using namespace wavetest;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kInstrumented = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kInstrumented = true;
#else
constexpr bool kInstrumented = false;
#endif
#else
constexpr bool kInstrumented = false;
#endif

const bool watched = soak::install_watchdog();

TEST(SoakSound, LoopingSoundsKeepTheOutputInRealTime) {
  TempDir dir;
  const std::string out = dir.file("out.wav");
  setenv("ZORV_AUDIO", ("wav:" + out).c_str(), 1);
  struct Kind {
    unsigned channels, rate, bits;
  };
  // Rates of every kind the mixer meets, one far past the frequency range.
  const Kind kinds[] = {{1, 22050, 16}, {2, 44100, 16}, {1, 11025, 8}, {2, 48000, 16},
                        {1, 8000, 16},  {2, 96000, 24}, {1, 44100, 8}, {1, 0xFFFFFFFFu, 16}};
  std::vector<std::string> files;
  for (const Kind& k : kinds) {
    size_t frames = 2000;
    std::string samples(frames * k.channels * (k.bits / 8), '\0');
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<char>((i * 37) % 64 + (k.bits == 8 ? 96 : 0));
    files.push_back(dir.write("k" + std::to_string(files.size()) + ".wav", wav(k.channels, k.rate, k.bits, samples)));
  }
  const auto started = soak::Clock::now();
  ASSERT_EQ(zorv_snd_init(nullptr), ZORV_SND_DONE);
  for (int h = 1; h <= 127; ++h) {
    ASSERT_EQ(zorv_snd_load(files[static_cast<size_t>(h) % files.size()].c_str()), h);
    ASSERT_EQ(zorv_snd_set_volume(h, 30), ZORV_SND_DONE);
    ASSERT_EQ(zorv_snd_play(h, 1), ZORV_SND_DONE);
  }
  EXPECT_EQ(zorv_snd_load(files[0].c_str()), ZORV_SND_NO_FREE_SLOT) << "a 128th sound";

  const auto until = soak::deadline();
  long calls = 0, failed = 0;
  {
    std::mt19937 random(1);
    for (long i = 0; i < 10000000 && soak::Clock::now() < until; ++i) {
      int h = std::uniform_int_distribution<int>(1, 127)(random);
      int what = std::uniform_int_distribution<int>(0, 4)(random);
      int r = what == 0   ? zorv_snd_set_volume(h, std::uniform_int_distribution<int>(0, 100)(random))
              : what == 1 ? zorv_snd_set_pan(h, std::uniform_int_distribution<int>(-100, 100)(random))
              : what == 2 ? zorv_snd_stop(h)
                          : zorv_snd_play(h, 1);
      failed += r != 0;
      ++calls;
      if (i % 64 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  zorv_snd_kill();
  const double ran = std::chrono::duration<double>(soak::Clock::now() - started).count();

  EXPECT_EQ(failed, 0) << "of " << calls << " calls";
  std::string bytes = read_file(out);
  ASSERT_GE(bytes.size(), 44u);
  const double played = double(bytes.size() - 44) / 4 / 44100;
  // The mixer starts with the device and stops with it; loading took a moment before play.
  if (!kInstrumented) EXPECT_GE(played, 0.95 * ran - 0.5) << "the mixer fell behind real time";
  EXPECT_GT(played, 0.0);
  EXPECT_LE(played, ran + 0.1);
  Played mix = Played::from(bytes.substr(44));
  size_t loud = 0;
  for (int16_t s : mix.samples) loud += s != 0;
  EXPECT_GT(loud, mix.samples.size() / 2) << "mostly silent";
  std::printf("%.1f s played in %.1f s, %ld calls\n", played, ran, calls);
}

}  // namespace
