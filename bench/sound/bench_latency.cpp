// Latency of the sdl output, from zorv_snd_play to the first sample handed to
// the device, measured through SDL's disk audio driver: the device's file
// shows at which sample a sound begins, and the file's length over the
// device's running time gives the device clock that maps samples to time.
#include <zorv_snd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

std::string u16(unsigned v) { return {char(v & 0xFF), char(v >> 8 & 0xFF)}; }
std::string u32(uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); }

void write(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::string tone_wav() {  // 50 ms of 1 kHz at 44100 Hz, mono 16-bit, starting at full swing
  std::string data;
  for (int i = 0; i < 2205; ++i)
    data +=
        u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(20000 * std::cos(2 * M_PI * 1000 * i / 44100)))));
  std::string fmt = u16(1) + u16(1) + u32(44100) + u32(88200) + u16(2) + u16(16);
  return "RIFF" + u32(uint32_t(36 + data.size())) + "WAVEfmt " + u32(16) + fmt + "data" + u32(uint32_t(data.size())) +
         data;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main() {
  const std::string dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
  const std::string device_file = dir + "/zorv_latency_device.raw", wav = dir + "/zorv_latency_tone.wav";
  write(wav, tone_wav());
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", device_file.c_str(), 1);
  setenv("ZORV_AUDIO", "sdl", 1);

  constexpr int kPlays = 20;
  Clock::time_point before_open = Clock::now();
  if (zorv_snd_init(nullptr) != ZORV_SND_DONE) return std::puts("no sdl output"), 1;
  Clock::time_point opened = Clock::now();
  int h = zorv_snd_load(wav.c_str());
  std::vector<Clock::time_point> plays;
  for (int i = 0; i < kPlays; ++i) {
    // Spread the plays over the mixer's period so every phase is seen.
    std::this_thread::sleep_for(std::chrono::microseconds(150000 + 1370 * i));
    plays.push_back(Clock::now());
    zorv_snd_play(h, 0);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  zorv_snd_kill();
  Clock::time_point closed = Clock::now();

  std::FILE* f = std::fopen(device_file.c_str(), "rb");
  std::vector<int16_t> samples;
  int16_t buf[4096];
  size_t n;
  while ((n = std::fread(buf, sizeof buf[0], 4096, f)) > 0) samples.insert(samples.end(), buf, buf + n);
  std::fclose(f);
  const size_t frames = samples.size() / 2;
  // The device's own clock: frames taken over the time it ran.
  const double rate = double(frames) / seconds(closed - opened);

  std::vector<size_t> onsets;
  bool quiet = true;
  size_t quiet_run = 0;
  for (size_t i = 0; i < frames; ++i) {
    bool loud = std::abs(samples[2 * i]) > 1000;
    if (loud && quiet) onsets.push_back(i);
    quiet_run = loud ? 0 : quiet_run + 1;
    quiet = quiet_run > 441;  // 10 ms of silence ends a sound
  }
  if (onsets.size() != plays.size()) return std::printf("found %zu onsets for %d plays\n", onsets.size(), kPlays), 1;
  std::vector<double> ms;
  for (size_t i = 0; i < onsets.size(); ++i)
    ms.push_back((seconds(opened - plays[i]) + double(onsets[i]) / rate) * 1000);
  std::sort(ms.begin(), ms.end());
  double mean = 0;
  for (double v : ms) mean += v / double(ms.size());
  std::printf("device clock %.0f Hz; start known within %.2f ms\n", rate, seconds(opened - before_open) * 1000);
  std::printf("latency over %d plays: min %.1f ms, mean %.1f ms, max %.1f ms\n", kPlays, ms.front(), mean, ms.back());
  return 0;
}
