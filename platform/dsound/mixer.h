// The software mixer behind every sound buffer: one device format (the
// backend's rate, stereo, 16-bit), fed on a thread of its own.
#pragma once

#include <zorvplat/dsound.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "audio_backend.h"

namespace winplat {
namespace dsound {

// What the mixer reads of a buffer. The format and data are fixed at
// creation; the play state is guarded by the mixer's lock.
struct Voice {
  const unsigned char* data = nullptr;
  DWORD size = 0;  // whole blocks
  WORD channels = 1;
  WORD bits = 16;
  bool is_float = false;
  DWORD block = 2;
  DWORD rate = 22050;

  bool playing = false;
  bool looping = false;
  DWORD position = 0;   // bytes, a whole number of blocks
  DWORD remainder = 0;  // a stepped voice: how far past position it is, in 1/device-rate frames
  DWORD frequency = 0;  // 0: the format's rate
  float left = 1.0f, right = 1.0f;

  DWORD play_rate() const { return frequency ? frequency : rate; }
};

struct RateGroup;

class Mixer {
 public:
  // The one mixer of the process, started with its backend on first use;
  // null when the backend does not open.
  static std::shared_ptr<Mixer> acquire();
  // A mixer over the given backend without its thread, for measuring mix().
  explicit Mixer(std::unique_ptr<audio::Backend> backend, bool run_thread = true);
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  std::mutex& lock() { return lock_; }
  int rate() const { return rate_; }
  // Caller holds lock().
  void add(Voice* voice);
  void remove(Voice* voice);
  // Mixes count frames of every playing voice into out (interleaved stereo);
  // caller holds lock().
  void mix(int16_t* out, size_t count);
  // The sinc converters' share of their budget per period; caller holds lock().
  int sinc_cost() const { return sinc_cost_; }
  // The source frames read since the mixer was made, the mixer's work;
  // caller holds lock().
  uint64_t frames_read() const { return frames_read_; }
  // Whether a rate is stepped through rather than converted: past the top of
  // the frequency range a converter's work would grow with the rate, and
  // below 1/256 of the device's rate libsamplerate does not reach.
  bool stepped(DWORD rate) const;

 private:
  void run();
  RateGroup* group_for(DWORD rate);

  std::unique_ptr<audio::Backend> backend_;
  int rate_;
  std::mutex lock_;
  std::vector<Voice*> voices_;
  std::vector<std::unique_ptr<RateGroup>> groups_;
  int sinc_cost_ = 0;
  uint64_t frames_read_ = 0;
  std::vector<float> sum_, scratch_;
  std::atomic<bool> running_{false};
  std::thread thread_;
};

// Sets the voice's gains from a volume and a pan in hundredths of a decibel.
void set_gains(Voice* voice, LONG volume, LONG pan);

}  // namespace dsound
}  // namespace winplat
