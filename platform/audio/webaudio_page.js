mergeInto(LibraryManager.library, {
  zorv_webaudio_close__proxy: 'sync',
  zorv_webaudio_close__sig: 'v',
  zorv_webaudio_close: function() {
    var a = Module.zorvAudioOut;
    if (!a) return;
    a.stop();
    Module.zorvAudioOut = null;
  },
  zorv_webaudio_open__proxy: 'sync',
  zorv_webaudio_open__sig: 'iiiiii',
  zorv_webaudio_open: function(ring, ringFrames, leadFrames, rate, blockFrames) {
    var Context = typeof window != 'undefined' && (window.AudioContext || window.webkitAudioContext);
    if (!Context) return 0;
    // The audio thread reads the ring in 128-frame quanta whatever the
    // page does, so it can ask for the shortest output buffer; the main
    // thread's reader needs the usual one.
    var worklet = typeof AudioWorkletNode != 'undefined';
    var context;
    try {
      context = new Context({sampleRate: rate, latencyHint: worklet ? 0 : 'interactive'});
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
    a.meter = setInterval(function() {
      analyser.getFloatTimeDomainData(wave);
      for (var i = 0; i < wave.length; ++i) a.peak = Math.max(a.peak, Math.abs(wave[i]));
    }, 20);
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
      var node = context.createScriptProcessor(blockFrames, 0, 2);
      node.onaudioprocess = function(event) {
        reader(
            wasmMemory.buffer, ring, ringFrames, event.outputBuffer.getChannelData(0),
            event.outputBuffer.getChannelData(1));
      };
      node.connect(analyser);
      a.node = node;
      a.kind = 'scriptprocessor';
      a.block = blockFrames;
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
              numberOfInputs: 0,
              numberOfOutputs: 1,
              outputChannelCount: [2],
              processorOptions: {memory: wasmMemory.buffer, at: ring, frames: ringFrames}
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
      var counts = new Float64Array(wasmMemory.buffer, ring + 8, 6);
      var o = {};
      o.reader = a.kind;
      o.peak = a.peak;
      o.rate = context.sampleRate;
      o.state = context.state;
      o.block_frames = a.block || 0;
      o.lead_frames = leadFrames;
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
      var wake = function() {
        context.resume();
      };
      window.addEventListener('pointerdown', wake, {once: true});
      window.addEventListener('keydown', wake, {once: true});
    }
    return 1;
  },
});
