// Builds RIFF files byte by byte for the loader tests, writes them into a
// per-test temporary folder, and reads back 16-bit stereo WAV output.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "zorv_test_support.h"

namespace wavetest {

constexpr double kPi = 3.14159265358979323846;

inline std::string u16(unsigned v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }
inline std::string u32(uint32_t v) { return u16(v & 0xFFFF) + u16(v >> 16); }

// A chunk with its pad byte when the size is odd.
inline std::string chunk(const std::string& id, const std::string& data) {
  std::string c = id + u32(static_cast<uint32_t>(data.size())) + data;
  if (data.size() % 2) c += '\0';
  return c;
}
// A chunk header declaring size bytes, followed by the given data only.
inline std::string chunk_declaring(const std::string& id, uint32_t size, const std::string& data) {
  return id + u32(size) + data;
}
inline std::string riff(const std::string& form, const std::string& body) { return chunk("RIFF", form + body); }

// The 16 bytes of a format chunk.
inline std::string format16(unsigned tag, unsigned channels, uint32_t rate, unsigned bits) {
  unsigned block = channels * bits / 8;
  return u16(tag) + u16(channels) + u32(rate) + u32(rate * block) + u16(block) + u16(bits);
}
inline std::string pcm(unsigned channels, uint32_t rate, unsigned bits) { return format16(1, channels, rate, bits); }

// A sine of the given frequency, amplitude (full scale 1) and length in frames, 16-bit.
inline std::string sine16(unsigned channels, uint32_t rate, double hz, double amplitude, size_t frames) {
  std::string s;
  for (size_t i = 0; i < frames; ++i) {
    auto v = static_cast<int16_t>(std::lround(32767 * amplitude * std::sin(2 * kPi * hz * double(i) / rate)));
    for (unsigned c = 0; c < channels; ++c) s += u16(static_cast<uint16_t>(v));
  }
  return s;
}
inline std::string wav(unsigned channels, uint32_t rate, unsigned bits, const std::string& samples) {
  return riff("WAVE", chunk("fmt ", pcm(channels, rate, bits)) + chunk("data", samples));
}

// Measuring what the stand-in played: 10 ms windows at its 44100 Hz.
constexpr int kRate = 44100;
constexpr size_t kWindow = 441;
constexpr double kTone = 0.5;  // amplitude of the test tone
const double kToneDb = 20 * std::log10(kTone / std::sqrt(2.0));

// 882 Hz at 22050 Hz: 25 samples a period, so whole periods loop seamlessly.
inline std::string tone(int periods) { return wav(1, 22050, 16, sine16(1, 22050, 882, kTone, size_t(periods) * 25)); }
constexpr int kPeriodsPer100ms = 88;  // 99.8 ms

struct Burst {
  size_t begin, end;  // in windows of 10 ms
  double ms() const { return double(end - begin) * 10; }
};

// What the device played: interleaved 16-bit stereo samples.
struct Played {
  std::vector<int16_t> samples;
  static Played from(const std::string& bytes) {
    Played p;
    p.samples.resize(bytes.size() / 2);
    for (size_t i = 0; i < p.samples.size(); ++i)
      p.samples[i] = int16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8);
    return p;
  }
  size_t frames() const { return samples.size() / 2; }
  double window_db(size_t w, int channel) const {
    double sum = 0;
    for (size_t i = w * kWindow; i < (w + 1) * kWindow; ++i)
      sum += double(samples[2 * i + channel]) * samples[2 * i + channel];
    double rms = std::sqrt(sum / kWindow) / 32768;
    return rms > 0 ? 20 * std::log10(rms) : -200;
  }
  // Runs of windows louder than -40 dBFS on either channel.
  std::vector<Burst> bursts() const {
    std::vector<Burst> found;
    size_t windows = frames() / kWindow;
    for (size_t w = 0; w < windows; ++w) {
      bool loud = window_db(w, 0) > -40 || window_db(w, 1) > -40;
      if (loud && (found.empty() || found.back().end != w))
        found.push_back({w, w + 1});
      else if (loud)
        found.back().end = w + 1;
    }
    return found;
  }
  // The level of a channel over a burst, leaving out its edge windows.
  double burst_db(const Burst& b, int channel) const {
    double sum = 0;
    size_t n = 0;
    for (size_t i = (b.begin + 1) * kWindow; i < (b.end - 1) * kWindow; ++i, ++n)
      sum += double(samples[2 * i + channel]) * samples[2 * i + channel];
    double rms = n ? std::sqrt(sum / double(n)) / 32768 : 0;
    return rms > 0 ? 20 * std::log10(rms) : -200;
  }
  // The largest step between neighbouring samples of a channel inside a burst.
  int largest_step(const Burst& b, int channel) const {
    int most = 0;
    for (size_t i = (b.begin + 1) * kWindow; i + 1 < (b.end - 1) * kWindow; ++i)
      most = std::max(most, std::abs(samples[2 * i + 2 + channel] - samples[2 * i + channel]));
    return most;
  }
};

// A temporary folder of the current test, removed with the fixture.
class TempDir {
 public:
  TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name =
        std::string("zorv_snd_") + (info ? info->name() : "test") + "_" + std::to_string(std::random_device{}());
    for (char& c : name)
      if (c == '/') c = '_';
    path_ = zorvtest::scratch_dir(name);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  std::string write(const std::string& name, const std::string& bytes) const {
    std::string p = file(name);
    zorvtest::write_file(p, bytes);
    return p;
  }

 private:
  std::filesystem::path path_;
};

inline std::string read_file(const std::string& path) { return zorvtest::read_file(path); }

}  // namespace wavetest
