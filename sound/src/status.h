// The sound library's results under the names the library's code uses; the
// values are zorv_snd.h's.
#pragma once

#include <zorv_snd.h>

namespace zorv {
namespace sound_status {

constexpr int kDone = ZORV_SND_DONE;
constexpr int kBadHandle = ZORV_SND_BAD_HANDLE;  // outside the table
constexpr int kNoSound = ZORV_SND_NO_SOUND;      // the slot holds no sound
constexpr int kNoFreeSlot = ZORV_SND_NO_FREE_SLOT;
constexpr int kNotInitialised = ZORV_SND_NOT_INITIALISED;
constexpr int kAlreadyInitialised = ZORV_SND_ALREADY_INITIALISED;
constexpr int kBadVolume = ZORV_SND_BAD_VOLUME;
constexpr int kBadPan = ZORV_SND_BAD_PAN;
constexpr int kPlatformFailed = ZORV_SND_PLATFORM_FAILED;
constexpr int kCannotOpen = ZORV_SND_CANNOT_OPEN;
constexpr int kCannotRead = ZORV_SND_CANNOT_READ;
constexpr int kNotPcmWave = ZORV_SND_NOT_PCM_WAVE;  // no RIFF WAVE form, fmt or data chunk, or a format other than PCM
constexpr int kNoMemory = ZORV_SND_NO_MEMORY;

}  // namespace sound_status
}  // namespace zorv
