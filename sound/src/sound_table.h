// The device object and the sound table, shared by the device and wave code.
#pragma once

#include <zorvplat/dsound.h>

namespace zorv {

constexpr int kSlotCount = 128;

// Null while the library is not initialised.
extern LPDIRECTSOUND device;
extern LPDIRECTSOUNDBUFFER buffers[kSlotCount];
extern int recorded_volumes[kSlotCount];
extern int recorded_pans[kSlotCount];

}  // namespace zorv
