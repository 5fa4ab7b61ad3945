// Plays the mix on an SDL2 audio device. The mixer's periods are queued on
// the device and the backend waits while more than a short lead is queued,
// so the device's clock paces the mixer and a new sound is heard within a
// few periods.
#include <SDL.h>
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "audio_backend.h"

namespace winplat {
namespace audio {
namespace {

constexpr int kDeviceFrames = 256;                                              // the device's own buffer: 5.8 ms
constexpr Uint32 kLeadBytes = 2 * kPeriodFrames * kChannels * sizeof(int16_t);  // two periods queued ahead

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

// ALSA reports a missing card on stderr through a handler of its own; while
// a device is probed that handler says nothing, then the one before is put back.
class QuietAlsa {
 public:
  QuietAlsa() : library_(dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL)) {
    if (!library_) return;
    set_ = reinterpret_cast<Setter>(dlsym(library_, "snd_lib_error_set_handler"));
    auto* current = static_cast<Handler*>(dlsym(library_, "snd_lib_error"));
    if (!set_ || !current) return;
    saved_ = *current;
    set_(silent);
  }
  ~QuietAlsa() {
    if (set_) set_(saved_);
    if (library_) dlclose(library_);
  }
  QuietAlsa(const QuietAlsa&) = delete;
  QuietAlsa& operator=(const QuietAlsa&) = delete;

 private:
  typedef void (*Handler)(const char* file, int line, const char* function, int err, const char* format, ...);
  typedef int (*Setter)(Handler);
  static void silent(const char*, int, const char*, int, const char*, ...) {}

  void* library_;
  Setter set_ = nullptr;
  Handler saved_ = nullptr;
};

// A sound card with a PCM device: /dev/snd/pcmC0D0p and the like.
bool has_pcm_device() {
  DIR* dir = opendir("/dev/snd");
  if (!dir) return false;
  bool found = false;
  while (const dirent* entry = readdir(dir))
    if (std::strncmp(entry->d_name, "pcm", 3) == 0) found = true;
  closedir(dir);
  return found;
}

// SDL's drivers that can play here. Some print their failure on stderr, so
// each goes only where its device is: ALSA over a PCM device, sndio over
// that (its fallback is ALSA's) or a running sndiod, OSS over /dev/dsp.
// SDL's disk and dummy drivers play nothing.
bool worth_trying(const char* driver) {
  if (std::strcmp(driver, "alsa") == 0) return has_pcm_device();
  if (std::strcmp(driver, "sndio") == 0) return has_pcm_device() || access("/tmp/sndio", F_OK) == 0;
  if (std::strcmp(driver, "dsp") == 0) return access("/dev/dsp", F_OK) == 0;
  return std::strcmp(driver, "disk") != 0 && std::strcmp(driver, "dummy") != 0;
}

// Starts SDL's audio on driver (null: SDL's own choice) and opens its
// default device; 0 when either fails, with the subsystem stopped again.
SDL_AudioDeviceID open_device(const char* driver) {
  QuietAlsa quiet;
  if (driver) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
  const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (!started) return 0;
  SDL_AudioSpec want{}, have{};
  want.freq = kDefaultRate;
  want.format = AUDIO_S16SYS;
  want.channels = kChannels;
  want.samples = kDeviceFrames;
  // No changes allowed: SDL converts to whatever the device really plays.
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return device;
}

}  // namespace

std::unique_ptr<Backend> open_sdl(const BackendRequest&) {
  SDL_AudioDeviceID device = 0;
  const char* chosen = std::getenv("SDL_AUDIODRIVER");
  if (chosen && *chosen) {
    device = open_device(nullptr);
  } else {
    // SDL would settle on the first driver that starts, even one whose device
    // then fails to open: each is tried through to its device.
    for (int i = 0; i < SDL_GetNumAudioDrivers() && device == 0; ++i)
      if (worth_trying(SDL_GetAudioDriver(i))) device = open_device(SDL_GetAudioDriver(i));
  }
  if (device == 0) return nullptr;
  return std::make_unique<SdlBackend>(device);
}

}  // namespace audio
}  // namespace winplat
