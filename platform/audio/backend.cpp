// Picks the output backend by name, in the manner of SDL's audio drivers.
#include "audio_backend.h"

#include <zorvplat/backend_choice.h>
#include <zorvplat/win32.h>

#include <thread>

namespace winplat {
namespace audio {
namespace {

void say(const char* line) { OutputDebugStringA(line); }

// Add a backend here: its name, its opener, its turn under auto and the
// argument it takes. Auto takes the first that opens, so a machine without
// sound runs silent.
const BackendEntry<std::unique_ptr<Backend>> kBackends[] = {
    {"null", open_null, 2, nullptr},
    {"wav", open_wav, 0, "PATH"},
#ifdef __EMSCRIPTEN__
    {"webaudio", open_webaudio, 1, nullptr},
#else
    {"sdl", open_sdl, 1, nullptr},
#endif
};

// ZORV_AUDIO=NAME:ARGUMENT; refusals go to the sound area of the debug channel.
const BackendSetting kSetting{"ZORV_AUDIO", ':', "sound: the audio stand-in", "that output did not open", say};

}  // namespace

std::unique_ptr<Backend> open_backend() { return choose_backend(kBackends, kSetting); }

void RealTimePacer::wait(size_t frames) {
  using namespace std::chrono;
  frames_ += frames;
  auto due = start_ + duration_cast<steady_clock::duration>(duration<double>(double(frames_) / rate_));
  auto now = steady_clock::now();
  // After a long stall (a stopped debugger), start again from now rather than race to catch up.
  if (now - due > milliseconds(200)) {
    start_ = now;
    frames_ = 0;
    return;
  }
  std::this_thread::sleep_until(due);
}

}  // namespace audio
}  // namespace winplat
