// Plays the mix through the page's WebAudio. The mixer, on a worker, writes
// its periods into a ring in the program's shared memory; a ScriptProcessor
// on the page's main thread reads them out in blocks of kBlockFrames. Each
// side moves only its own index, with atomics. The mixer waits while more
// than kLeadFrames are queued, so the page's audio clock paces the mixer as
// a sound card does, and a new sound is heard after at most the lead plus
// one block plus the context's own output latency. An AnalyserNode after
// the processor measures what was played (Module.zorvAudio()).
#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "audio_backend.h"

namespace winplat {
namespace audio {
namespace {

constexpr uint32_t kRingFrames = 8192;  // a power of two: 186 ms
constexpr uint32_t kLeadFrames = 2 * kPeriodFrames;
constexpr int kBlockFrames = 1024;  // the ScriptProcessor's block: 23 ms

struct Ring {
  uint32_t read = 0;   // frames the page has taken; only the page moves it
  uint32_t write = 0;  // frames the mixer has given; only the mixer moves it
  int16_t samples[kRingFrames * kChannels] = {};
};

class WebAudioBackend : public Backend {
 public:
  explicit WebAudioBackend(Ring* ring) : ring_(ring) {}
  ~WebAudioBackend() override {
    MAIN_THREAD_EM_ASM({
      var a = Module.zorvAudioOut;
      if (!a) return;
      a.processor.onaudioprocess = null;
      clearInterval(a.meter);
      a.context.close();
      Module.zorvAudioOut = null;
    });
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

std::unique_ptr<Backend> open_webaudio(const std::string&) {
  Ring* ring = new Ring;
  const int opened = MAIN_THREAD_EM_ASM_INT(
      {
        var Context = typeof window != 'undefined' && (window.AudioContext || window.webkitAudioContext);
        if (!Context) return 0;
        var context;
        try {
          context = new Context({sampleRate : $3});
        } catch (e) {
          return 0;
        }
        var processor = context.createScriptProcessor($4, 0, 2);
        var analyser = context.createAnalyser();
        analyser.fftSize = 2048;
        var ring = $0 >> 2;  // read, then write
        var samples = ($0 + 8) >> 1;
        var mask = $1 - 1;
        processor.onaudioprocess = function(event) {
          var u32 = new Uint32Array(wasmMemory.buffer);
          var i16 = new Int16Array(wasmMemory.buffer);
          var left = event.outputBuffer.getChannelData(0);
          var right = event.outputBuffer.getChannelData(1);
          var read = Atomics.load(u32, ring);
          var have = (Atomics.load(u32, ring + 1) - read) >>> 0;
          var n = Math.min(have, left.length);
          // What was queued when the page came for it: the ring's share of the latency.
          a.blocks += 1;
          a.queued_sum += have;
          a.queued_max = Math.max(a.queued_max, have);
          for (var i = 0; i < n; ++i) {
            var at = samples + ((read + i) & mask) * 2;
            left[i] = i16[at] / 32768;
            right[i] = i16[at + 1] / 32768;
          }
          for (; i < left.length; ++i) left[i] = right[i] = 0;
          Atomics.store(u32, ring, (read + n) >>> 0);
        };
        processor.connect(analyser);
        analyser.connect(context.destination);
        var a = {};
        a.context = context;
        a.processor = processor;
        a.peak = 0;
        a.blocks = 0;
        a.queued_sum = 0;
        a.queued_max = 0;
        var wave = new Float32Array(analyser.fftSize);
        a.meter = setInterval(
            function() {
              analyser.getFloatTimeDomainData(wave);
              for (var i = 0; i < wave.length; ++i) a.peak = Math.max(a.peak, Math.abs(wave[i]));
            },
            20);
        Module.zorvAudioOut = a;
        Module.zorvAudio = function() {
          var o = {};
          o.peak = a.peak;
          o.rate = context.sampleRate;
          o.state = context.state;
          o.block_frames = $4;
          o.lead_frames = $2;
          o.base_latency = context.baseLatency || 0;
          o.output_latency = context.outputLatency || 0;
          o.queued_mean_frames = a.blocks ? a.queued_sum / a.blocks : 0;
          o.queued_max_frames = a.queued_max;
          return o;
        };
        // Without the autoplay switch a page starts silent until its first click or key.
        if (context.state != 'running') {
          var wake = function() { context.resume(); };
          window.addEventListener('pointerdown', wake, {once : true});
          window.addEventListener('keydown', wake, {once : true});
        }
        return 1;
      },
      ring, kRingFrames, kLeadFrames, kDefaultRate, kBlockFrames);
  if (!opened) {
    delete ring;
    return nullptr;
  }
  return std::make_unique<WebAudioBackend>(ring);
}

}  // namespace audio
}  // namespace winplat
