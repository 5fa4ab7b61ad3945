// Builds RIFF files byte by byte for the loader tests, writes them into a
// per-test temporary folder, and reads back 16-bit stereo WAV output.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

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

// A temporary folder of the current test, removed with the fixture.
class TempDir {
 public:
  TempDir() {
    namespace fs = std::filesystem;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("zorv_snd_") + (info ? info->name() : "test") + "_" +
                       std::to_string(std::random_device{}());
    for (char& c : name)
      if (c == '/') c = '_';
    path_ = fs::temp_directory_path() / name;
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  std::string write(const std::string& name, const std::string& bytes) const {
    std::string p = file(name);
    if (std::FILE* f = std::fopen(p.c_str(), "wb")) {
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    return p;
  }

 private:
  std::filesystem::path path_;
};

inline std::string read_file(const std::string& path) {
  std::string bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    std::fclose(f);
  }
  return bytes;
}

}  // namespace wavetest
