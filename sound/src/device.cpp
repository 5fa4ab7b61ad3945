// The sound device, the sound table and every export but load.
#include <zorv_snd.h>

#include "sound_table.h"

namespace zorv {

LPDIRECTSOUND device = nullptr;
LPDIRECTSOUNDBUFFER buffers[kSlotCount];
int recorded_volumes[kSlotCount];
int recorded_pans[kSlotCount];

namespace {

// Status code of the handle check, 0 when the handle names a loaded sound.
int check_handle(int handle) {
  if (!device) return -4;
  if (handle < 0 || handle >= kSlotCount) return -1;
  if (!buffers[handle]) return -2;
  return 0;
}

}  // namespace

extern "C" {

ZORVSND_API int nCore = 0;

ZORVSND_API int fnCore(void) { return 42; }

ZORVSND_API int zorv_snd_init(zorv_window window) {
  if (device) return -5;
  for (int i = 0; i < kSlotCount; ++i) {
    recorded_pans[i] = 0;
    recorded_volumes[i] = 0;
    buffers[i] = nullptr;
  }
  if (FAILED(DirectSoundCreate(nullptr, &device, nullptr))) {
    device = nullptr;
    return -101;
  }
  // A refused level keeps the device: the library counts as initialised.
  if (FAILED(device->SetCooperativeLevel(reinterpret_cast<HWND>(window), DSSCL_NORMAL))) return -101;
  return 0;
}

ZORVSND_API void zorv_snd_kill(void) {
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

ZORVSND_API int zorv_snd_play(int handle, int loop) {
  if (int status = check_handle(handle)) return status;
  buffers[handle]->Stop();
  if (FAILED(buffers[handle]->Play(0, 0, loop == 1 ? DSBPLAY_LOOPING : 0))) return -101;
  return 0;
}

ZORVSND_API int zorv_snd_stop(int handle) {
  if (int status = check_handle(handle)) return status;
  if (FAILED(buffers[handle]->Stop())) return -101;
  return 0;
}

ZORVSND_API int zorv_snd_unload(int handle) {
  if (int status = check_handle(handle)) return status;
  buffers[handle]->Stop();
  buffers[handle]->Release();
  buffers[handle] = nullptr;
  recorded_volumes[handle] = 0;
  recorded_pans[handle] = 0;
  return 0;
}

ZORVSND_API int zorv_snd_set_volume(int handle, int volume) {
  if (int status = check_handle(handle)) return status;
  if (volume < 0 || volume > 100) return -6;
  if (FAILED(buffers[handle]->SetVolume(volume * 30 - 3000))) return -101;
  recorded_volumes[handle] = volume;
  return 0;
}

ZORVSND_API int zorv_snd_get_volume(int handle, int* volume_out) {
  if (int status = check_handle(handle)) return status;
  if (volume_out) *volume_out = recorded_volumes[handle];
  return 0;
}

ZORVSND_API int zorv_snd_set_pan(int handle, int pan) {
  if (int status = check_handle(handle)) return status;
  if (pan < -100 || pan > 100) return -7;
  if (FAILED(buffers[handle]->SetPan(pan * 100))) return -101;
  recorded_pans[handle] = pan;
  return 0;
}

ZORVSND_API int zorv_snd_get_pan(int handle, int* pan_out) {
  if (int status = check_handle(handle)) return status;
  if (pan_out) *pan_out = recorded_pans[handle];
  return 0;
}

}  // extern "C"
}  // namespace zorv
