// Writes the mix, in real time, to a 16-bit PCM stereo WAV file whose header
// is completed when the backend closes.
#include "audio_backend.h"

#include <cstdio>
#include <vector>

namespace winplat {
namespace audio {
namespace {

void put_u32(unsigned char* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}

void put_u16(unsigned char* at, uint16_t v) {
  at[0] = static_cast<unsigned char>(v);
  at[1] = static_cast<unsigned char>(v >> 8);
}

constexpr uint64_t kMaxData = 0xFFFFFFFFu - 36;

class WavBackend : public Backend {
 public:
  explicit WavBackend(std::FILE* file) : file_(file) { write_header(); }
  ~WavBackend() override {
    write_header();
    std::fclose(file_);
  }

  void write(const int16_t* frames, size_t count) override {
    bytes_.resize(count * kChannels * 2);
    // A WAV file holds under 4 GiB (6.7 hours): past that the mix is paced but not written.
    if (uint64_t{data_bytes_} + bytes_.size() <= kMaxData) {
      for (size_t i = 0; i < count * kChannels; ++i) put_u16(&bytes_[2 * i], static_cast<uint16_t>(frames[i]));
      std::fwrite(bytes_.data(), 1, bytes_.size(), file_);
      data_bytes_ += static_cast<uint32_t>(bytes_.size());
    }
    pacer_.wait(count);
  }
  int rate() const override { return kDefaultRate; }

 private:
  void write_header() {
    unsigned char h[44] = {'R', 'I', 'F', 'F', 0,  0, 0, 0, 'W', 'A', 'V',       'E',
                           'f', 'm', 't', ' ', 16, 0, 0, 0, 1,   0,   kChannels, 0};
    put_u32(h + 4, 36 + data_bytes_);
    put_u32(h + 24, kDefaultRate);
    put_u32(h + 28, kDefaultRate * kChannels * 2);
    put_u16(h + 32, kChannels * 2);
    put_u16(h + 34, 16);
    h[36] = 'd', h[37] = 'a', h[38] = 't', h[39] = 'a';
    put_u32(h + 40, data_bytes_);
    std::fseek(file_, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, file_);
    std::fseek(file_, 0, SEEK_END);
  }

  std::FILE* file_;
  std::vector<unsigned char> bytes_;
  uint32_t data_bytes_ = 0;
  RealTimePacer pacer_{kDefaultRate};
};

}  // namespace

std::unique_ptr<Backend> open_wav(const BackendRequest& request) {
  const std::string& path = request.argument;
  if (path.empty()) return nullptr;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return nullptr;
  return std::make_unique<WavBackend>(file);
}

}  // namespace audio
}  // namespace winplat
