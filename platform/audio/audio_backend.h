// Where the mixer's output goes: one small interface, a backend per file,
// picked at device creation by ZORV_AUDIO (auto, null, sdl, wav:PATH).
#pragma once

#include <zorvplat/backend_choice.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace winplat {
namespace audio {

constexpr int kChannels = 2;

class Backend {
 public:
  virtual ~Backend() = default;
  // Takes count interleaved 16-bit stereo frames and returns when the device
  // wants the next ones: the backend paces the mixer.
  virtual void write(const int16_t* frames, size_t count) = 0;
  // The device rate, fixed at open.
  virtual int rate() const = 0;
};

// Opens the backend that ZORV_AUDIO names (auto when unset); null when it cannot.
std::unique_ptr<Backend> open_backend();

// One opener per backend; the request's argument is what follows "name:" in ZORV_AUDIO.
std::unique_ptr<Backend> open_null(const BackendRequest& request);
// Writes to the file the argument names.
std::unique_ptr<Backend> open_wav(const BackendRequest& request);
std::unique_ptr<Backend> open_sdl(const BackendRequest& request);
// A browser page's AudioContext, fed from a ring in shared memory; null under node.
std::unique_ptr<Backend> open_webaudio(const BackendRequest& request);

constexpr int kDefaultRate = 44100;
// The mixer hands a backend 10 ms at a time.
constexpr size_t kPeriodFrames = kDefaultRate / 100;

// Sleeps so that frames leave at the device rate, as a sound card takes them.
class RealTimePacer {
 public:
  explicit RealTimePacer(int rate) : rate_(rate) {}
  void wait(size_t frames);

 private:
  int rate_;
  uint64_t frames_ = 0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace audio
}  // namespace winplat
