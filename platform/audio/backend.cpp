// Picks the output backend by name, in the manner of SDL's audio drivers.
#include "audio_backend.h"

#include <zorvplat/win32.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace winplat {
namespace audio {
namespace {

struct Entry {
  const char* name;
  Opener open;
};

// Add a backend here: its name and its opener.
const Entry kBackends[] = {
    {"null", open_null},
    {"wav", open_wav},
#ifdef ZORV_WEB
    {"webaudio", open_webaudio},
#else
    {"sdl", open_sdl},
#endif
};

// What auto tries, in order: the first that opens wins, so a machine without
// sound runs silent.
#ifdef ZORV_WEB
const Opener kAutoOrder[] = {open_webaudio, open_null};
#else
const Opener kAutoOrder[] = {open_sdl, open_null};
#endif

// The stand-in's refusal, on the sound area of the debug channel.
void report(const std::string& value, const std::string& cause) {
  char text[256];
  std::snprintf(text, sizeof text, "sound: the audio stand-in refused ZORV_AUDIO=%.64s: %s", value.c_str(),
                cause.c_str());
  OutputDebugStringA(text);
}

}  // namespace

std::unique_ptr<Backend> open_backend() {
  const char* setting = std::getenv("ZORV_AUDIO");
  std::string value = setting ? setting : "";
  if (value.empty() || value == "auto") {
    for (Opener open : kAutoOrder)
      if (auto backend = open("")) return backend;
    return nullptr;
  }
  std::string name = value.substr(0, value.find(':'));
  std::string argument = name.size() < value.size() ? value.substr(name.size() + 1) : "";
  std::string accepted = "auto";
  for (const Entry& entry : kBackends) {
    if (name == entry.name) {
      auto backend = entry.open(argument);
      if (!backend) report(value, "that output did not open");
      return backend;
    }
    accepted = accepted + ", " + entry.name + (std::strcmp(entry.name, "wav") == 0 ? ":PATH" : "");
  }
  report(value, "an unknown value; accepted: " + accepted);
  return nullptr;
}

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
