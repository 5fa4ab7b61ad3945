// Plays the mix on an SDL2 audio device. The mixer's periods are queued on
// the device and the backend waits while more than a short lead is queued,
// so the device's clock paces the mixer and a new sound is heard within a
// few periods.
#include <SDL.h>

#include <thread>

#include "audio_backend.h"

namespace winplat {
namespace audio {
namespace {

constexpr int kDeviceFrames = 256;                      // the device's own buffer: 5.8 ms
constexpr Uint32 kLeadBytes = 441 * 2 * kChannels * 2;  // 20 ms queued ahead

class SdlBackend : public Backend {
 public:
  explicit SdlBackend(SDL_AudioDeviceID device) : device_(device) { SDL_PauseAudioDevice(device_, 0); }
  ~SdlBackend() override {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void write(const int16_t* frames, size_t count) override {
    SDL_QueueAudio(device_, frames, static_cast<Uint32>(count * kChannels * sizeof(int16_t)));
    // A device that stops taking data (unplugged) must not hang the mixer.
    for (int waited = 0; SDL_GetQueuedAudioSize(device_) > kLeadBytes && waited < 200; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  int rate() const override { return kDefaultRate; }

 private:
  SDL_AudioDeviceID device_;
};

}  // namespace

std::unique_ptr<Backend> open_sdl(const std::string&) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  SDL_AudioSpec want{}, have{};
  want.freq = kDefaultRate;
  want.format = AUDIO_S16SYS;
  want.channels = kChannels;
  want.samples = kDeviceFrames;
  // No changes allowed: SDL converts to whatever the device really plays.
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  return std::make_unique<SdlBackend>(device);
}

}  // namespace audio
}  // namespace winplat
