// WAV files as an attacker writes them, loaded with the mixer running
// (ZORV_AUDIO=null). A loaded sound is played looping, its volume and pan
// set and read back, stopped and unloaded, so every load finds slot 1 free.
//
// The mixer's thread may not reach a sound in the moment it plays, so the
// harness also mixes a period itself, through the stand-in's mixer.
//
// Files this harness can read plainly (a RIFF WAVE form whose chunks lie
// inside it up to the data chunk's header) get the exact result the loader
// owes them; any other file may get any of the loader's failures or a sound.
#include <zorv_snd.h>

#include <cstring>

#include "fuzz_support.h"
#include "mixer.h"

namespace {

constexpr int kNoVerdict = 1000;

bool is_id(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// What the stand-in's CreateSoundBuffer accepts of a PCM format: any rate but 0, as the platform.
bool format_accepted(const uint8_t* fmt, uint32_t data_size) {
  const uint32_t channels = fuzz::u16(fmt + 2), rate = fuzz::u32(fmt + 4), byte_rate = fuzz::u32(fmt + 8);
  const uint32_t align = fuzz::u16(fmt + 12), bits = fuzz::u16(fmt + 14);
  if (channels == 0 || channels > 8 || bits == 0 || bits % 8 != 0 || bits > 32) return false;
  if (rate == 0 || byte_rate == 0 || align != channels * bits / 8) return false;
  return data_size >= 4 && data_size <= 0x0FFFFFFF;
}

// The loader's result for a plainly readable file (a handle is slot 1), or kNoVerdict.
int expected_result(const uint8_t* data, size_t size) {
  if (size < 12 || !is_id(data, "RIFF") || !is_id(data + 8, "WAVE")) return kNoVerdict;
  const uint64_t end = std::min<uint64_t>(8 + static_cast<uint64_t>(fuzz::u32(data + 4)), size);
  uint64_t pos = 12, fmt_at = 0;
  while (pos + 8 <= end) {
    const uint32_t chunk = fuzz::u32(data + pos + 4);
    const uint64_t body = pos + 8;
    if (fmt_at == 0 && is_id(data + pos, "fmt ")) {
      // The loader reads 18 bytes of format, past the chunk's end if need be.
      if (body + 18 > size) return ZORV_SND_CANNOT_READ;
      if (fuzz::u16(data + body) != 1) return ZORV_SND_NOT_PCM_WAVE;
      fmt_at = body;
    } else if (fmt_at != 0 && is_id(data + pos, "data")) {
      if (body + chunk > size) return ZORV_SND_CANNOT_READ;
      return format_accepted(data + fmt_at, chunk) ? 1 : ZORV_SND_PLATFORM_FAILED;
    }
    const uint64_t next = body + chunk + (chunk & 1);
    if (next > end) return kNoVerdict;  // a chunk running past its form: left to the platform
    pos = next;
  }
  return ZORV_SND_NOT_PCM_WAVE;  // no format, or no data after it
}

// Mixes 10 ms of every playing sound on this thread, as the mixer's own thread does.
void mix_a_period() {
  std::shared_ptr<winplat::dsound::Mixer> mixer = winplat::dsound::Mixer::acquire();
  FUZZ_CHECK(mixer != nullptr);
  std::vector<int16_t> out(2 * static_cast<size_t>(mixer->rate() / 100));
  std::lock_guard<std::mutex> hold(mixer->lock());
  mixer->mix(out.data(), out.size() / 2);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zorvtest::set_env("ZORV_AUDIO", "null");
  FUZZ_CHECK(zorv_snd_init(nullptr) == ZORV_SND_DONE);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::scratch("input.wav");
  fuzz::write_file(path, data, size);
  const int want = expected_result(data, size);
  const int handle = zorv_snd_load(path.c_str());
  if (want == kNoVerdict) {
    FUZZ_CHECK(handle == 1 || handle == ZORV_SND_PLATFORM_FAILED || handle == ZORV_SND_CANNOT_READ ||
               handle == ZORV_SND_NOT_PCM_WAVE || handle == ZORV_SND_NO_MEMORY);
  } else {
    if (handle != want) std::fprintf(stderr, "load gave %d, want %d\n", handle, want);
    FUZZ_CHECK(handle == want);
  }
  if (handle != 1) return 0;

  // The last bytes of the input pick the volume and the pan.
  const int volume = size ? data[size - 1] % 101 : 50;
  const int pan = size > 1 ? data[size - 2] % 201 - 100 : 0;
  FUZZ_CHECK(zorv_snd_play(handle, 1) == ZORV_SND_DONE);
  FUZZ_CHECK(zorv_snd_set_volume(handle, volume) == ZORV_SND_DONE);
  FUZZ_CHECK(zorv_snd_set_pan(handle, pan) == ZORV_SND_DONE);
  FUZZ_CHECK(zorv_snd_set_volume(handle, 101) == ZORV_SND_BAD_VOLUME);
  FUZZ_CHECK(zorv_snd_set_pan(handle, -101) == ZORV_SND_BAD_PAN);
  int got_volume = -1, got_pan = -1000;
  FUZZ_CHECK(zorv_snd_get_volume(handle, &got_volume) == ZORV_SND_DONE && got_volume == volume);
  FUZZ_CHECK(zorv_snd_get_pan(handle, &got_pan) == ZORV_SND_DONE && got_pan == pan);
  for (int period = 0; period < 3; ++period) mix_a_period();
  FUZZ_CHECK(zorv_snd_play(handle, 0) == ZORV_SND_DONE);  // a playing sound only stops looping
  mix_a_period();
  FUZZ_CHECK(zorv_snd_stop(handle) == ZORV_SND_DONE);
  FUZZ_CHECK(zorv_snd_unload(handle) == ZORV_SND_DONE);
  return 0;
}
