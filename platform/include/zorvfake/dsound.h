// A scripted DirectSound for tests: journals every call with its arguments
// and answers with the results a test queued (DS_OK when none is queued).
#pragma once

#include <zorvplat/dsound.h>

#include <string>
#include <vector>

namespace zorvfake {

// The calls of both sound fakes, DirectSound and mmio, in the order made,
// e.g. "b1.Play(0,0,1)" or "mmioClose(0)".
inline std::vector<std::string>& journal() {
  static std::vector<std::string> entries;
  return entries;
}

namespace dsound {

// Clears the journal, the queues and the buffers' records.
void reset();
// Queues the result of the next call of the named function ("DirectSoundCreate",
// "SetCooperativeLevel", "CreateSoundBuffer", "Lock", "Unlock", "Play", ...).
void queue_result(const std::string& function, winplat::HRESULT result);
// Lock answers with a first region of at most this many bytes and the rest
// in a second region (default: everything in the first).
void set_lock_split(winplat::DWORD first_region);
// Devices and buffers created and not yet released.
int live_devices();
int live_buffers();
// The last buffer description passed (lpwfxFormat cleared) and the 18 format bytes it pointed to.
winplat::DSBUFFERDESC last_description();
winplat::WAVEFORMATEX last_format();
// The bytes of the n-th buffer created since reset (1-based), as last written.
std::vector<unsigned char> contents(int n);

}  // namespace dsound
}  // namespace zorvfake
