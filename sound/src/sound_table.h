// The device object and the sound table, shared by the device and wave code.
#pragma once

#include <zorvplat/dsound.h>

#include "report.h"
#include "status.h"

namespace zorv {

constexpr int kSlotCount = 128;

// Null while the library is not initialised.
extern LPDIRECTSOUND device;
extern LPDIRECTSOUNDBUFFER buffers[kSlotCount];
extern int recorded_volumes[kSlotCount];
extern int recorded_pans[kSlotCount];

// 0 when the library is initialised and handle names a loaded sound, else the
// code (not initialised, bad handle, no sound), reported for where.
int check_handle(const char* where, int handle);

}  // namespace zorv
