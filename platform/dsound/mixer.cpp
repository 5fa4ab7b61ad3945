// Mixing: each voice is read in its own width and channel count, scaled by
// its gains and summed, per source rate, into a stereo float stream; each
// rate's stream goes through one libsamplerate converter to the device rate
// (sinc while the budget lasts, then linear). A voice of a rate past the
// frequency range (or below what a converter reaches) is stepped through at
// its true ratio instead, two frames read per device frame whatever the rate.
// The total is saturated to 16 bits.
#include "mixer.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace winplat {
namespace dsound {

namespace {

constexpr size_t kChunkFrames = 128;  // what a converter asks for at a time
constexpr int kIdlePeriods = 100;     // a rate's converter outlives its voices by a second
constexpr float kSideGain = 0.70710678f;
// What the sinc converters may cost per period, in units of one converter fed
// at the device's rate (about 0.05 ms here): a group costs its rate over the
// device's, at least 1. Groups beyond it get linear interpolation, which costs
// little more than reading the frames, so that many distinct rates keep the
// mixer in real time and its lock free for the calls.
constexpr int kSincBudget = 64;

// One sample as a float in [-1, 1).
inline float sample_at(const unsigned char* p, WORD bits, bool is_float) {
  switch (bits) {
    case 8:
      return (static_cast<int>(p[0]) - 128) * (1.0f / 128);
    case 16:
      return static_cast<int16_t>(p[0] | p[1] << 8) * (1.0f / 32768);
    case 24:
      return static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                  static_cast<uint32_t>(p[2]) << 24) *
             (1.0f / 2147483648.0f);
    default: {
      uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
                   static_cast<uint32_t>(p[3]) << 24;
      if (is_float) {
        float f;
        std::memcpy(&f, &v, sizeof f);
        return std::isfinite(f) ? f : 0.0f;
      }
      return static_cast<int32_t>(v) * (1.0f / 2147483648.0f);
    }
  }
}

// One frame of a voice as stereo: further channels join the side of their
// parity, 3 dB down.
inline void frame_at(const Voice* v, const unsigned char* p, float* l, float* r) {
  if (v->channels == 1) {
    *l = *r = sample_at(p, v->bits, v->is_float);
    return;
  }
  const WORD bytes = v->bits / 8;
  *l = sample_at(p, v->bits, v->is_float);
  *r = sample_at(p + bytes, v->bits, v->is_float);
  for (WORD c = 2; c < v->channels; ++c) {
    float s = sample_at(p + c * bytes, v->bits, v->is_float) * kSideGain;
    (c % 2 ? *r : *l) += s;
  }
}

// Adds the next count frames of a voice into out (stereo) and advances it:
// a looping voice wraps, a voice played once stops at its end, rewound.
// Counts the frames it reads into read.
void mix_voice(Voice* v, float* out, size_t count, uint64_t* read) {
  size_t done = 0;
  while (done < count && v->playing) {
    size_t left_in_buffer = (v->size - v->position) / v->block;
    size_t n = std::min(count - done, left_in_buffer);
    const unsigned char* p = v->data + v->position;
    float* o = out + 2 * done;
    if (v->channels == 1 && v->bits == 16) {
      for (size_t i = 0; i < n; ++i, p += 2) {
        float s = static_cast<int16_t>(p[0] | p[1] << 8) * (1.0f / 32768);
        o[2 * i] += s * v->left;
        o[2 * i + 1] += s * v->right;
      }
    } else {
      for (size_t i = 0; i < n; ++i, p += v->block) {
        float l, r;
        frame_at(v, p, &l, &r);
        o[2 * i] += l * v->left;
        o[2 * i + 1] += r * v->right;
      }
    }
    done += n;
    *read += n;
    v->position += static_cast<DWORD>(n * v->block);
    if (v->position >= v->size) {
      v->position = 0;
      if (!v->looping) v->playing = false;
    }
  }
}

// Adds the next count device frames of a voice into out by stepping through
// it at its rate over device's, exactly (the remainder kept in whole units),
// each frame between its two nearest source frames; wraps or stops as
// mix_voice does. Two frames read per device frame, whatever the ratio.
void step_voice(Voice* v, float* out, size_t count, DWORD device, uint64_t* read) {
  const uint64_t frames = v->size / v->block;
  if (frames == 0) return;
  const uint64_t rate = v->play_rate();
  const uint64_t whole = rate / device, part = rate % device;
  uint64_t at = v->position / v->block, remainder = v->remainder;
  const float per_unit = 1.0f / static_cast<float>(device);
  size_t i = 0;
  for (; i < count && v->playing; ++i) {
    const uint64_t next = at + 1 < frames ? at + 1 : (v->looping ? 0 : at);
    float l0, r0, l1, r1;
    frame_at(v, v->data + at * v->block, &l0, &r0);
    frame_at(v, v->data + next * v->block, &l1, &r1);
    const float t = static_cast<float>(remainder) * per_unit;
    out[2 * i] += (l0 + (l1 - l0) * t) * v->left;
    out[2 * i + 1] += (r0 + (r1 - r0) * t) * v->right;
    remainder += part;
    at += whole;
    if (remainder >= device) {
      remainder -= device;
      ++at;
    }
    if (at >= frames) {
      if (v->looping) {
        at %= frames;
      } else {
        v->playing = false;
        at = remainder = 0;
      }
    }
  }
  *read += 2 * i;
  v->position = static_cast<DWORD>(at * v->block);
  v->remainder = static_cast<DWORD>(remainder);
}

}  // namespace

// The voices of one source rate, mixed at that rate and converted once.
struct RateGroup {
  std::vector<Voice*>* voices = nullptr;
  DWORD rate = 0;
  double ratio = 1.0;
  uint64_t* frames_read = nullptr;
  SRC_STATE* converter = nullptr;  // null when the rate is the device's
  int sinc_cost = 0;               // its share of the budget; 0 for a linear or no converter
  int idle = 0;
  float chunk[kChunkFrames * 2];

  ~RateGroup() {
    if (converter) src_delete(converter);
  }

  void mix_voices(float* out, size_t count) {
    for (Voice* v : *voices)
      if (v->playing && v->play_rate() == rate) mix_voice(v, out, count, frames_read);
  }

  static long feed(void* self, float** data) {
    auto* group = static_cast<RateGroup*>(self);
    std::fill(std::begin(group->chunk), std::end(group->chunk), 0.0f);
    group->mix_voices(group->chunk, kChunkFrames);
    *data = group->chunk;
    return kChunkFrames;
  }
};

Mixer::Mixer(std::unique_ptr<audio::Backend> backend, bool run_thread)
    : backend_(std::move(backend)), rate_(backend_ ? backend_->rate() : audio::kDefaultRate) {
  if (run_thread && backend_) {
    running_ = true;
    thread_ = std::thread(&Mixer::run, this);
  }
}

Mixer::~Mixer() {
  running_ = false;
  if (thread_.joinable()) thread_.join();
}

std::shared_ptr<Mixer> Mixer::acquire() {
  static std::mutex creation;
  static std::weak_ptr<Mixer> current;
  std::lock_guard<std::mutex> hold(creation);
  if (auto mixer = current.lock()) return mixer;
  auto backend = audio::open_backend();
  if (!backend) return nullptr;
  auto mixer = std::make_shared<Mixer>(std::move(backend));
  current = mixer;
  return mixer;
}

void Mixer::add(Voice* voice) { voices_.push_back(voice); }

void Mixer::remove(Voice* voice) { voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end()); }

bool Mixer::stepped(DWORD rate) const {
  return rate > DSBFREQUENCY_MAX || uint64_t{rate} * 256 < static_cast<uint64_t>(rate_);
}

RateGroup* Mixer::group_for(DWORD rate) {
  for (auto& g : groups_)
    if (g->rate == rate) return g.get();
  std::unique_ptr<RateGroup> g(new (std::nothrow) RateGroup);
  if (!g) return nullptr;  // unmixed this period; tried again at the next
  g->voices = &voices_;
  g->frames_read = &frames_read_;
  g->rate = rate;
  g->ratio = double(rate_) / rate;  // within the converter's 1/256 to 256: other rates are stepped
  if (rate != static_cast<DWORD>(rate_)) {
    const DWORD device = static_cast<DWORD>(rate_);
    int cost = std::max(1, static_cast<int>((rate + device - 1) / device));
    bool sinc = sinc_cost_ + cost <= kSincBudget;
    int error = 0;
    g->converter =
        src_callback_new(&RateGroup::feed, sinc ? SRC_SINC_FASTEST : SRC_LINEAR, audio::kChannels, &error, g.get());
    if (!g->converter) return nullptr;
    g->sinc_cost = sinc ? cost : 0;
    sinc_cost_ += g->sinc_cost;
  }
  try {
    groups_.push_back(std::move(g));
  } catch (const std::bad_alloc&) {
    sinc_cost_ -= g->sinc_cost;  // g still holds the group and frees it
    return nullptr;
  }
  return groups_.back().get();
}

void Mixer::mix(int16_t* out, size_t count) {
  // The mixer's thread must not throw: a period with no memory for its sums
  // is silent, and the next one tries again.
  try {
    sum_.assign(count * 2, 0.0f);
    scratch_.resize(count * 2);
  } catch (const std::bad_alloc&) {
    std::fill(out, out + count * 2, int16_t{0});
    return;
  }
  for (Voice* v : voices_)
    if (v->playing && !stepped(v->play_rate())) group_for(v->play_rate());
  for (auto& g : groups_) {
    bool active =
        std::any_of(voices_.begin(), voices_.end(), [&](Voice* v) { return v->playing && v->play_rate() == g->rate; });
    g->idle = active ? 0 : g->idle + 1;
    if (!g->converter) {
      g->mix_voices(sum_.data(), count);
      continue;
    }
    long made = src_callback_read(g->converter, g->ratio, static_cast<long>(count), scratch_.data());
    for (long i = 0; i < made * 2; ++i) sum_[i] += scratch_[i];
  }
  for (Voice* v : voices_)
    if (v->playing && stepped(v->play_rate()))
      step_voice(v, sum_.data(), count, static_cast<DWORD>(rate_), &frames_read_);
  groups_.erase(std::remove_if(groups_.begin(), groups_.end(),
                               [&](auto& g) {
                                 if (g->idle <= kIdlePeriods) return false;
                                 sinc_cost_ -= g->sinc_cost;
                                 return true;
                               }),
                groups_.end());
  // Saturate, never wrap.
  for (size_t i = 0; i < count * 2; ++i) {
    float s = std::nearbyint(sum_[i] * 32768.0f);
    out[i] = static_cast<int16_t>(std::clamp(s, -32768.0f, 32767.0f));
  }
}

void Mixer::run() {
  std::vector<int16_t> block(audio::kPeriodFrames * audio::kChannels);
  while (running_) {
    {
      std::lock_guard<std::mutex> hold(lock_);
      mix(block.data(), audio::kPeriodFrames);
    }
    backend_->write(block.data(), audio::kPeriodFrames);
  }
}

void set_gains(Voice* voice, LONG volume, LONG pan) {
  if (volume <= DSBVOLUME_MIN) {
    voice->left = voice->right = 0.0f;
    return;
  }
  float level = std::pow(10.0f, volume / 2000.0f);
  voice->left = level * (pan > 0 ? std::pow(10.0f, -pan / 2000.0f) : 1.0f);
  voice->right = level * (pan < 0 ? std::pow(10.0f, pan / 2000.0f) : 1.0f);
  if (pan >= DSBPAN_RIGHT) voice->left = 0.0f;
  if (pan <= DSBPAN_LEFT) voice->right = 0.0f;
}

}  // namespace dsound
}  // namespace winplat
