// The sound device, the sound table and every export but load.
#include <zorv_snd.h>

#include "sound_table.h"

namespace zorv {

// Holds the one device and three arrays indexed by handle, which the exports below share with the
// WAV loader. A non-null device means initialised, and a non-null buffer means its slot is taken.
// Init fills in the device, kill returns everything to null, and the calls that take a handle pass
// check_handle before they touch a buffer. The recorded arrays answer the getters without asking
// the platform.
LPDIRECTSOUND device = nullptr;
LPDIRECTSOUNDBUFFER buffers[kSlotCount];
int recorded_volumes[kSlotCount];
int recorded_pans[kSlotCount];

using namespace sound_status;

// The order matters: the range test must come before the handle indexes buffers. Handle 0 is in
// range but ends at kNoSound, because the loader hands out slots from 1.
int check_handle(const char* where, int handle) {
  if (!device) return fail(where, kNotInitialised, "not initialised");
  if (handle < 0 || handle >= kSlotCount)
    return fail(where, kBadHandle, "handle %d outside 0..%d", handle, kSlotCount - 1);
  if (!buffers[handle]) return fail(where, kNoSound, "handle %d holds no sound", handle);
  return kDone;
}

namespace {

// A refused buffer call: the platform's code by name.
int refused(const char* where, const char* call, int handle, HRESULT hr) {
  // The temporary from dsound_error lives until the whole return expression ends, so its text is
  // still valid while fail formats it.
  return fail(where, kPlatformFailed, "%s on handle %d refused: %s", call, handle, dsound_error(hr).text);
}

}  // namespace

// zorvcore exports the same two samples. Linked statically, as in the
// browser, a game holds both libraries in one program: zorvcore's copies win.
#ifdef __EMSCRIPTEN__
#define ZORVSND_SAMPLE __attribute__((weak))
#else
#define ZORVSND_SAMPLE
#endif

extern "C" {

ZORVSND_SAMPLE ZORVSND_API int nCore = 0;

ZORVSND_SAMPLE ZORVSND_API int fnCore(void) noexcept { return 42; }

ZORVSND_API int zorv_snd_init(zorv_window window) noexcept {
  if (device) return fail(__func__, kAlreadyInitialised, "already initialised");
  // Cleared before the device is opened, so a refused open still leaves an empty table.
  for (int i = 0; i < kSlotCount; ++i) {
    recorded_pans[i] = 0;
    recorded_volumes[i] = 0;
    buffers[i] = nullptr;
  }
  HRESULT hr = DirectSoundCreate(nullptr, &device, nullptr);
  if (FAILED(hr)) {
    device = nullptr;
    return fail(__func__, kPlatformFailed, "DirectSoundCreate refused: %s", dsound_error(hr).text);
  }
  // A refused level keeps the device: the library counts as initialised.
  hr = device->SetCooperativeLevel(reinterpret_cast<HWND>(window), DSSCL_NORMAL);
  if (FAILED(hr))
    return fail(__func__, kPlatformFailed, "SetCooperativeLevel DSSCL_NORMAL refused, the device kept: %s",
                dsound_error(hr).text);
  return kDone;
}

ZORVSND_API void zorv_snd_kill(void) noexcept {
  // Buffers go before the device that created them. Both null tests make a second call, or one
  // before init, do nothing.
  for (int i = 0; i < kSlotCount; ++i) {
    if (buffers[i]) {
      buffers[i]->Release();
      buffers[i] = nullptr;
    }
  }
  if (device) {
    device->Release();
    device = nullptr;
  }
}

ZORVSND_API int zorv_snd_play(int handle, int loop) noexcept {
  // kDone is 0, so this branch is taken only for a failure code.
  if (int status = check_handle(__func__, handle)) return status;
  // The result of Stop is ignored; only Play decides the status.
  buffers[handle]->Stop();
  if (HRESULT hr = buffers[handle]->Play(0, 0, loop == 1 ? DSBPLAY_LOOPING : 0); FAILED(hr))
    return refused(__func__, "Play", handle, hr);
  return kDone;
}

ZORVSND_API int zorv_snd_stop(int handle) noexcept {
  if (int status = check_handle(__func__, handle)) return status;
  if (HRESULT hr = buffers[handle]->Stop(); FAILED(hr)) return refused(__func__, "Stop", handle, hr);
  return kDone;
}

ZORVSND_API int zorv_snd_unload(int handle) noexcept {
  if (int status = check_handle(__func__, handle)) return status;
  buffers[handle]->Stop();
  buffers[handle]->Release();
  // The null pointer is what lets find_free_slot hand this slot out again.
  buffers[handle] = nullptr;
  recorded_volumes[handle] = 0;
  recorded_pans[handle] = 0;
  return kDone;
}

ZORVSND_API int zorv_snd_set_volume(int handle, int volume) noexcept {
  if (int status = check_handle(__func__, handle)) return status;
  if (volume < 0 || volume > 100) return fail(__func__, kBadVolume, "volume %d outside 0..100", volume);
  // In hundredths of a decibel: 100 gives 0, 50 gives -1500 and 0 gives -3000.
  if (HRESULT hr = buffers[handle]->SetVolume(volume * 30 - 3000); FAILED(hr))
    return refused(__func__, "SetVolume", handle, hr);
  // Reached only after the platform accepted the value, so a refusal keeps the old record.
  recorded_volumes[handle] = volume;
  return kDone;
}

ZORVSND_API int zorv_snd_get_volume(int handle, int* volume_out) noexcept {
  if (int status = check_handle(__func__, handle)) return status;
  if (volume_out) *volume_out = recorded_volumes[handle];
  return kDone;
}

ZORVSND_API int zorv_snd_set_pan(int handle, int pan) noexcept {
  if (int status = check_handle(__func__, handle)) return status;
  if (pan < -100 || pan > 100) return fail(__func__, kBadPan, "pan %d outside -100..100", pan);
  // A pan of -100 gives -10000, and 25 gives 2500, which turns the left side down by 25 dB.
  if (HRESULT hr = buffers[handle]->SetPan(pan * 100); FAILED(hr)) return refused(__func__, "SetPan", handle, hr);
  recorded_pans[handle] = pan;
  return kDone;
}

ZORVSND_API int zorv_snd_get_pan(int handle, int* pan_out) noexcept {
  if (int status = check_handle(__func__, handle)) return status;
  if (pan_out) *pan_out = recorded_pans[handle];
  return kDone;
}

}  // extern "C"
}  // namespace zorv
