// The sound library's results, as zorv_snd.h documents them.
#pragma once

namespace zorv {
namespace sound_status {

constexpr int kDone = 0;
constexpr int kBadHandle = -1;  // outside the table
constexpr int kNoSound = -2;    // the slot holds no sound
constexpr int kNoFreeSlot = -3;
constexpr int kNotInitialised = -4;
constexpr int kAlreadyInitialised = -5;
constexpr int kBadVolume = -6;
constexpr int kBadPan = -7;
constexpr int kPlatformFailed = -101;
constexpr int kCannotOpen = -201;
constexpr int kCannotRead = -202;
constexpr int kNotPcmWave = -203;  // no RIFF WAVE form, fmt or data chunk, or a format other than PCM
constexpr int kNoMemory = -204;

}  // namespace sound_status
}  // namespace zorv
