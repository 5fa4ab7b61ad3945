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
    MAIN_THREAD_EM_ASM({
      var a = Module.zorvAudioOut;
      if (!a) return;
      a.stop();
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

std::unique_ptr<Backend> open_webaudio(const BackendRequest&) {
  Ring* ring = new Ring;
  const int opened = MAIN_THREAD_EM_ASM_INT(
      {
        var Context = typeof window != 'undefined' && (window.AudioContext || window.webkitAudioContext);
        if (!Context) return 0;
        // The audio thread reads the ring in 128-frame quanta whatever the
        // page does, so it can ask for the shortest output buffer; the main
        // thread's reader needs the usual one.
        var worklet = typeof AudioWorkletNode != 'undefined';
        var context;
        try {
          context = new Context({sampleRate : $3, latencyHint : worklet ? 0 : 'interactive'});
        } catch (e) {
          return 0;
        }
        // The reader, the same code on either thread: takes n frames from the
        // ring into left and right, silence for what is missing, and counts.
        // A gap is a run of missing frames once the sound has begun.
        var reader = function(memory, at, frames, left, right) {
          var u32 = new Uint32Array(memory, at, 2);
          var counts = new Float64Array(memory, at + 8, 6);
          var i16 = new Int16Array(memory, at + 56, frames * 2);
          var mask = frames - 1;
          var n = left.length;
          var read = Atomics.load(u32, 0);
          var have = (Atomics.load(u32, 1) - read) >>> 0;
          var take = Math.min(have, n);
          counts[0] += 1;
          counts[1] += have;
          counts[2] = Math.max(counts[2], have);
          for (var i = 0; i < take; ++i) {
            var s = ((read + i) & mask) * 2;
            left[i] = i16[s] / 32768;
            right[i] = i16[s + 1] / 32768;
          }
          for (; i < n; ++i) left[i] = right[i] = 0;
          if (read + have > 0) {
            if (take < n) {
              counts[3] += n - take;
              counts[5] += n - take;
              counts[4] = Math.max(counts[4], counts[5]);
            } else {
              counts[5] = 0;
            }
          }
          Atomics.store(u32, 0, (read + take) >>> 0);
        };
        var analyser = context.createAnalyser();
        analyser.fftSize = 2048;
        analyser.connect(context.destination);
        var a = {};
        a.context = context;
        a.kind = 'starting';
        a.peak = 0;
        var wave = new Float32Array(analyser.fftSize);
        a.meter = setInterval(
            function() {
              analyser.getFloatTimeDomainData(wave);
              for (var i = 0; i < wave.length; ++i) a.peak = Math.max(a.peak, Math.abs(wave[i]));
            },
            20);
        a.stop = function() {
          a.stopped = true;
          if (a.node) {
            a.node.onaudioprocess = null;
            a.node.disconnect();
          }
          clearInterval(a.meter);
          context.close();
        };
        var fallback = function() {
          if (a.stopped) return;
          var node = context.createScriptProcessor($4, 0, 2);
          node.onaudioprocess = function(event) {
            reader(wasmMemory.buffer, $0, $1, event.outputBuffer.getChannelData(0),
                   event.outputBuffer.getChannelData(1));
          };
          node.connect(analyser);
          a.node = node;
          a.kind = 'scriptprocessor';
          a.block = $4;
        };
        if (worklet && context.audioWorklet) {
          // The worklet's module: the same reader, called for each 128-frame quantum.
          var processor = function() {
            class ZorvRing extends AudioWorkletProcessor {
              constructor(options) {
                super();
                this.o = options.processorOptions;
              }
              process(inputs, outputs) {
                reader(this.o.memory, this.o.at, this.o.frames, outputs[0][0], outputs[0][1]);
                return true;
              }
            };
            registerProcessor('zorv-ring', ZorvRing);
          };
          var code = 'var reader = ' + reader.toString() + ';\n(' + processor.toString() + ')();\n';
          var kind = {};
          kind.type = 'text/javascript';
          var url = URL.createObjectURL(new Blob([code], kind));
          context.audioWorklet.addModule(url)
              .then(function() {
                if (a.stopped) return;
                var node = new AudioWorkletNode(context, 'zorv-ring', {
                  numberOfInputs : 0,
                  numberOfOutputs : 1,
                  outputChannelCount : [2],
                  processorOptions : {memory : wasmMemory.buffer, at : $0, frames : $1}
                });
                node.connect(analyser);
                a.node = node;
                a.kind = 'audioworklet';
                a.block = 128;
              })
              .catch(function(e) {
                console.warn('zorv: no AudioWorklet (' + e + '): the sound is read on the main thread');
                fallback();
              });
        } else {
          fallback();
        }
        Module.zorvAudioOut = a;
        Module.zorvAudio = function() {
          var counts = new Float64Array(wasmMemory.buffer, $0 + 8, 6);
          var o = {};
          o.reader = a.kind;
          o.peak = a.peak;
          o.rate = context.sampleRate;
          o.state = context.state;
          o.block_frames = a.block || 0;
          o.lead_frames = $2;
          o.base_latency = context.baseLatency || 0;
          o.output_latency = context.outputLatency || 0;
          o.queued_mean_frames = counts[0] ? counts[1] / counts[0] : 0;
          o.queued_max_frames = counts[2];
          o.short_frames = counts[3];
          o.longest_gap_frames = counts[4];
          return o;
        };
        // Without the autoplay switch a page starts silent until its first
        // click or key; the page's sound line says so meanwhile.
        var held = function() {
          if (Module.zorvSoundHeld) Module.zorvSoundHeld(context.state != 'running' && context.state != 'closed');
        };
        context.addEventListener('statechange', held);
        held();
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
