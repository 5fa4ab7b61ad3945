// The mixer's cost for 32 voices, in isolation and in real time, loading a
// 10 MB WAV beside its floor (one read, one copy) and SDL_LoadWAV, and
// refusing 64 MiB of empty chunks against reading that file.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zorv_snd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "mixer.h"

namespace {

constexpr int kVoices = 32;
constexpr size_t kPeriod = 441;  // 10 ms of the device's 44100 Hz

std::vector<unsigned char> tone(size_t frames, double hz) {
  std::vector<unsigned char> d;
  for (size_t i = 0; i < frames; ++i) {
    auto v = static_cast<int16_t>(std::lround(8000 * std::sin(2 * M_PI * hz * double(i) / 22050)));
    d.push_back(static_cast<unsigned char>(v & 0xFF));
    d.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
  }
  return d;
}

// One 10 ms period of 32 playing 22050 Hz mono 16-bit voices, without the thread.
void BM_Mix32Voices(benchmark::State& state) {
  winplat::dsound::Mixer mixer(nullptr, false);
  std::vector<std::vector<unsigned char>> data;
  std::vector<winplat::dsound::Voice> voices(kVoices);
  for (int i = 0; i < kVoices; ++i) {
    data.push_back(tone(22050, 200 + 37 * i));
    auto& v = voices[i];
    v.data = data.back().data();
    v.size = static_cast<winplat::DWORD>(data.back().size());
    v.channels = 1, v.bits = 16, v.block = 2, v.rate = 22050;
    v.playing = v.looping = true;
    winplat::dsound::set_gains(&v, -600 - 50 * i, (i - 16) * 500);
    mixer.add(&v);
  }
  std::vector<int16_t> out(kPeriod * 2);
  for (auto _ : state) {
    mixer.mix(out.data(), kPeriod);
    benchmark::DoNotOptimize(out.data());
  }
  // Share of one core at real time: the time of a period over its 10 ms.
  state.counters["periods_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mix32Voices);

// Periods of looping voices of a 22050-frame tone, one per rate given.
void mix_voices_at(benchmark::State& state, const std::vector<winplat::DWORD>& rates) {
  winplat::dsound::Mixer mixer(nullptr, false);
  std::vector<unsigned char> data = tone(22050, 440);
  std::vector<winplat::dsound::Voice> voices(rates.size());
  for (size_t i = 0; i < voices.size(); ++i) {
    auto& v = voices[i];
    v.data = data.data();
    v.size = static_cast<winplat::DWORD>(data.size());
    v.rate = rates[i];
    v.playing = v.looping = true;
    mixer.add(&v);
  }
  std::vector<int16_t> out(kPeriod * 2);
  for (auto _ : state) {
    mixer.mix(out.data(), kPeriod);
    benchmark::DoNotOptimize(out.data());
  }
}

// One 10 ms period of one voice at the rate given: a rate past the top of the
// frequency range is stepped through, at a cost that does not grow with it.
void BM_MixOneVoiceAtRate(benchmark::State& state) {
  mix_voices_at(state, {static_cast<winplat::DWORD>(state.range(0))});
}
BENCHMARK(BM_MixOneVoiceAtRate)->Arg(22050)->Arg(200000)->Arg(400000)->Arg(0xFFFFFFFF);

// One period of 127 voices, all at 22050 Hz (0) or each at its own rate
// counting up from the one given.
void BM_Mix127Voices(benchmark::State& state) {
  std::vector<winplat::DWORD> rates;
  for (int64_t i = 0; i < 127; ++i)
    rates.push_back(static_cast<winplat::DWORD>(state.range(0) ? state.range(0) + i : 22050));
  mix_voices_at(state, rates);
}
BENCHMARK(BM_Mix127Voices)->Arg(0)->Arg(22050)->Arg(199873)->Arg(400000)->Arg(0xFFFFFFFF - 126);

double process_seconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::string write_file(const std::string& name, const std::string& bytes) {
  std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return path;
}

std::string wav_bytes(unsigned channels, unsigned rate, const std::vector<unsigned char>& samples) {
  auto u16 = [](unsigned v) { return std::string{char(v & 0xFF), char(v >> 8 & 0xFF)}; };
  auto u32 = [&](uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); };
  std::string fmt = u16(1) + u16(channels) + u32(rate) + u32(rate * channels * 2) + u16(channels * 2) + u16(16);
  std::string data(samples.begin(), samples.end());
  return "RIFF" + u32(uint32_t(4 + 24 + 8 + data.size())) + "WAVE" + "fmt " + u32(16) + fmt + "data" +
         u32(uint32_t(data.size())) + data;
}

// The whole stand-in in real time: 32 looping sounds through the library and
// the null output; the process's CPU time over the wall time.
void BM_RealTime32Voices(benchmark::State& state) {
  setenv("ZORV_AUDIO", "null", 1);
  zorv_snd_init(nullptr);
  std::string path = write_file("zorv_bench_voice.wav", wav_bytes(1, 22050, tone(22050, 440)));
  std::vector<int> handles;
  for (int i = 0; i < kVoices; ++i) {
    handles.push_back(zorv_snd_load(path.c_str()));
    zorv_snd_set_volume(handles.back(), 60);
    zorv_snd_set_pan(handles.back(), (i - 16) * 5);
    zorv_snd_play(handles.back(), 1);
  }
  double share = 0;
  for (auto _ : state) {
    double cpu = process_seconds();
    auto wall = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    share = (process_seconds() - cpu) / seconds * 100;
  }
  state.counters["core_share_%"] = share;
  zorv_snd_kill();
}
BENCHMARK(BM_RealTime32Voices)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string ten_megabytes() {
  static std::string path;
  if (path.empty()) {
    std::vector<unsigned char> samples(10 * 1024 * 1024);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<unsigned char>(i * 7919 >> 3);
    path = write_file("zorv_bench_10mb.wav", wav_bytes(2, 44100, samples));
  }
  return path;
}

// Loads are registered as "wav load 10 MB:contender", interleaved when run
// with random interleaving; bench/ratios.py compares them with zorv.
void load_zorv(benchmark::State& state) {
  std::string path = ten_megabytes();
  setenv("ZORV_AUDIO", "null", 1);
  zorv_snd_init(nullptr);
  for (auto _ : state) {
    int h = zorv_snd_load(path.c_str());
    if (h < 0) state.SkipWithError("load failed");
    zorv_snd_unload(h);
  }
  zorv_snd_kill();
  state.SetBytesProcessed(int64_t(state.iterations()) * 10 * 1024 * 1024);
}

// The floor of a load that reads the samples into a block before the buffer
// exists: one read of the file, one copy of its samples; both blocks reused.
void load_floor(benchmark::State& state) {
  std::string path = ten_megabytes();
  std::vector<unsigned char> file(44 + 10 * 1024 * 1024), buffer(10 * 1024 * 1024);
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f || std::fread(file.data(), 1, file.size(), f) != file.size()) state.SkipWithError("read failed");
    if (f) std::fclose(f);
    std::memcpy(buffer.data(), file.data() + 44, buffer.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 10 * 1024 * 1024);
}

// SDL_LoadWAV makes no device buffer: a reference, not a goal.
void load_sdl(benchmark::State& state) {
  std::string path = ten_megabytes();
  for (auto _ : state) {
    SDL_AudioSpec format;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &format, &buffer, &length)) state.SkipWithError(SDL_GetError());
    SDL_FreeWAV(buffer);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 10 * 1024 * 1024);
}

// 64 MiB of zero bytes: 8 Mi empty chunks the loader's form search walks before
// it answers -203, against reading the same file once in 8 KiB blocks.
constexpr long kZeroBytes = 64L << 20;

std::string zero_file() {
  static std::string path;
  if (path.empty()) {
    path = write_file("zorv_bench_zeros.wav", "");
    if (truncate(path.c_str(), kZeroBytes) != 0) path.clear();
  }
  return path;
}

void BM_RefuseEmptyChunks(benchmark::State& state) {
  std::string path = zero_file();
  setenv("ZORV_AUDIO", "null", 1);
  zorv_snd_init(nullptr);
  for (auto _ : state)
    if (zorv_snd_load(path.c_str()) != ZORV_SND_NOT_PCM_WAVE) state.SkipWithError("not refused with -203");
  zorv_snd_kill();
  state.SetBytesProcessed(int64_t(state.iterations()) * kZeroBytes);
}
BENCHMARK(BM_RefuseEmptyChunks)->Unit(benchmark::kMillisecond);

void BM_ReadZeroFile(benchmark::State& state) {
  std::string path = zero_file();
  std::vector<char> block(8192);
  for (auto _ : state) {
    int fd = open(path.c_str(), O_RDONLY);
    while (read(fd, block.data(), block.size()) > 0) benchmark::DoNotOptimize(block.data());
    close(fd);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kZeroBytes);
}
BENCHMARK(BM_ReadZeroFile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("wav load 10 MB:zorv", load_zorv)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("wav load 10 MB:floor", load_floor)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("wav load 10 MB:sdl", load_sdl)->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
