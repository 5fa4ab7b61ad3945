// Plays the mix through the page's WebAudio. The mixer, on a worker, writes
// its periods into a ring in the program's shared memory; an AudioWorklet
// node reads them out on the browser's audio thread, 128 frames at a time,
// so a busy page (its main thread held by a long task) does not stop the
// sound. Where a browser has no AudioWorklet a ScriptProcessor on the page's
// main thread reads the same ring in blocks of kBlockFrames. Each side moves
// only its own index, with atomics. The mixer waits while more than
// kLeadFrames are queued, so the page's audio clock paces the mixer as a
// sound card does, and a new sound is heard after about the lead plus one
// block plus the context's own output latency. The reader keeps its counts
// in the ring too (Module.zorvAudio()), and an AnalyserNode after it
// measures what was played.
#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "audio_backend.h"

// The page's side (webaudio_page.js): each runs on the page's main thread while
// the caller waits.
extern "C" {
void zorv_webaudio_close();
int zorv_webaudio_open(void* ring, uint32_t ring_frames, uint32_t lead_frames, int rate, int block_frames);
}

namespace winplat {
namespace audio {
namespace {

constexpr uint32_t kRingFrames = 8192;  // a power of two: 186 ms
// One period ahead on top of the one being written: time enough for the
// mixer's thread to come back, little enough to keep the latency low.
constexpr uint32_t kLeadFrames = kPeriodFrames;
constexpr int kBlockFrames = 1024;  // the ScriptProcessor's block: 23 ms

// What the reader counts, in the ring, for the page to read at any time.
enum Count { kBlocks, kQueuedSum, kQueuedMax, kShortFrames, kLongestGap, kGap, kCounts };

struct Ring {
  uint32_t read = 0;            // frames the page has taken; only the page moves it
  uint32_t write = 0;           // frames the mixer has given; only the mixer moves it
  double counts[kCounts] = {};  // only the reader writes them
  int16_t samples[kRingFrames * kChannels] = {};
};
static_assert(offsetof(Ring, counts) == 8 && offsetof(Ring, samples) == 8 + 8 * kCounts,
              "the page's script reads the ring at these offsets");

class WebAudioBackend : public Backend {
 public:
  explicit WebAudioBackend(Ring* ring) : ring_(ring) {}
  ~WebAudioBackend() override {
    zorv_webaudio_close();
    delete ring_;
  }

  void write(const int16_t* frames, size_t count) override {
    // A page whose audio does not run (a tab in the background) must not hang the mixer.
    for (int waited = 0; queued() > kLeadFrames && waited < 200; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const uint32_t room = kRingFrames - std::min(queued(), kRingFrames);
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(count, room));
    uint32_t at = ring_->write;
    for (uint32_t i = 0; i < n; ++i, ++at)
      for (int c = 0; c < kChannels; ++c)
        ring_->samples[(at % kRingFrames) * kChannels + c] = frames[i * kChannels + c];
    __atomic_store_n(&ring_->write, at, __ATOMIC_RELEASE);
  }
  int rate() const override { return kDefaultRate; }

 private:
  uint32_t queued() const { return ring_->write - __atomic_load_n(&ring_->read, __ATOMIC_ACQUIRE); }

  Ring* ring_;
};

}  // namespace

std::unique_ptr<Backend> open_webaudio(const BackendRequest&) {
  Ring* ring = new Ring;
  const int opened = zorv_webaudio_open(ring, kRingFrames, kLeadFrames, kDefaultRate, kBlockFrames);
  if (!opened) {
    delete ring;
    return nullptr;
  }
  return std::make_unique<WebAudioBackend>(ring);
}

}  // namespace audio
}  // namespace winplat
