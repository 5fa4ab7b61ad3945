// DirectSound, first interface version, as the sound library calls it, and
// the wave format record it shares with the multimedia file functions.
#pragma once

#include <zorvplat/win32.h>

#ifdef _WIN32
// The first interface version: a 20-byte buffer description.
#ifndef DIRECTSOUND_VERSION
#define DIRECTSOUND_VERSION 0x0300
#endif
#include <mmsystem.h>  // WAVEFORMATEX, before dsound.h uses it

#include <dsound.h>
#else
namespace winplat {

#pragma pack(push, 1)
// 18 bytes, packed, as in the file.
struct WAVEFORMATEX {
  // The fields add up to 2+2+4+4+2+2+2 = 18 bytes. Without the one-byte packing, DWORD alignment
  // would round the record up to 20, and a read sized by sizeof would run two bytes past the
  // record in a file.
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  // For PCM this equals nSamplesPerSec times nBlockAlign: 22050 frames of 4 bytes make 88200.
  DWORD nAvgBytesPerSec;
  // Bytes in one frame across all channels. For PCM it is nChannels * wBitsPerSample / 8, so
  // 16-bit stereo gives 4; buffer offsets should stay on multiples of it.
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};
#pragma pack(pop)
typedef WAVEFORMATEX* LPWAVEFORMATEX;
typedef const WAVEFORMATEX* LPCWAVEFORMATEX;

constexpr WORD WAVE_FORMAT_PCM = 1;

typedef const GUID* LPCGUID;

struct DSBUFFERDESC {
  // The caller sets this to sizeof the structure before the call. Four DWORDs and a pointer make
  // 20 bytes with 4-byte pointers but 24 with 8-byte ones, so a literal 20 is not portable.
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwBufferBytes;
  DWORD dwReserved;
  // Must be null for a primary buffer, whose format is set through SetFormat instead.
  LPWAVEFORMATEX lpwfxFormat;
};
typedef DSBUFFERDESC* LPDSBUFFERDESC;
typedef const DSBUFFERDESC* LPCDSBUFFERDESC;

struct DSBCAPS {
  // Filled in by the caller before GetCaps; the other fields are the answer.
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwBufferBytes;
  DWORD dwUnlockTransferRate;
  DWORD dwPlayCpuOverhead;
};
typedef DSBCAPS* LPDSBCAPS;

struct DSCAPS;  // device capabilities: not provided by the stand-in
typedef DSCAPS* LPDSCAPS;

// Sets the failure bit and the DirectSound facility above a decimal code: 30 is 0x1E, giving
// 0x8878001E. The cast makes the result negative, which is what FAILED tests.
constexpr HRESULT MAKE_DSHRESULT(unsigned code) { return static_cast<HRESULT>(0x88780000u | code); }
constexpr HRESULT DS_OK = S_OK;
constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DSERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DSERR_NOAGGREGATION = CLASS_E_NOAGGREGATION;
constexpr HRESULT DSERR_GENERIC = E_FAIL;
constexpr HRESULT DSERR_ALLOCATED = MAKE_DSHRESULT(10);
constexpr HRESULT DSERR_CONTROLUNAVAIL = MAKE_DSHRESULT(30);
constexpr HRESULT DSERR_INVALIDCALL = MAKE_DSHRESULT(50);
constexpr HRESULT DSERR_PRIOLEVELNEEDED = MAKE_DSHRESULT(70);
constexpr HRESULT DSERR_NODRIVER = MAKE_DSHRESULT(120);
constexpr HRESULT DSERR_ALREADYINITIALIZED = MAKE_DSHRESULT(130);
constexpr HRESULT DSERR_BUFFERLOST = MAKE_DSHRESULT(150);

constexpr DWORD DSSPEAKER_STEREO = 4;

// The cooperative levels are alternatives, not bits: 3 is a level of its own and not 1 combined
// with 2.
constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_PRIORITY = 2;
constexpr DWORD DSSCL_EXCLUSIVE = 3;
constexpr DWORD DSSCL_WRITEPRIMARY = 4;

// These are bits to be combined: frequency, pan and volume control together are 0x20 | 0x40 | 0x80
// = 0xE0.
constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x01;
constexpr DWORD DSBCAPS_STATIC = 0x02;
constexpr DWORD DSBCAPS_LOCHARDWARE = 0x04;
constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x08;
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x20;
constexpr DWORD DSBCAPS_CTRLPAN = 0x40;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x80;

constexpr DWORD DSBPLAY_LOOPING = 1;
// Status bits can be set together: a looping buffer reports 1 | 4 = 5, so test with a mask, not
// for equality.
constexpr DWORD DSBSTATUS_PLAYING = 1;
constexpr DWORD DSBSTATUS_BUFFERLOST = 2;
constexpr DWORD DSBSTATUS_LOOPING = 4;

constexpr DWORD DSBLOCK_FROMWRITECURSOR = 1;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 2;

// Volume is in hundredths of a decibel of attenuation: -10000 is -100 dB and 0 is the unchanged
// sample, so nothing can be amplified.
constexpr LONG DSBVOLUME_MIN = -10000;
constexpr LONG DSBVOLUME_MAX = 0;
constexpr LONG DSBPAN_LEFT = -10000;
constexpr LONG DSBPAN_CENTER = 0;
constexpr LONG DSBPAN_RIGHT = 10000;
// Zero lies below DSBFREQUENCY_MIN, so it cannot be mistaken for a rate; it restores the rate of
// the buffer's format.
constexpr DWORD DSBFREQUENCY_ORIGINAL = 0;
constexpr DWORD DSBFREQUENCY_MIN = 100;
constexpr DWORD DSBFREQUENCY_MAX = 200000;
constexpr DWORD DSBSIZE_MIN = 4;
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

// Declared ahead because the two interfaces name each other: the buffer's Initialize takes a
// device, and the device creates buffers.
struct IDirectSound;

// Methods in the platform's vtable order.
struct IDirectSoundBuffer : IUnknown {
  virtual HRESULT GetCaps(LPDSBCAPS caps) = 0;
  virtual HRESULT GetCurrentPosition(LPDWORD play_cursor, LPDWORD write_cursor) = 0;
  virtual HRESULT GetFormat(LPWAVEFORMATEX format, DWORD size_allocated, LPDWORD size_written) = 0;
  virtual HRESULT GetVolume(LPLONG volume) = 0;
  virtual HRESULT GetPan(LPLONG pan) = 0;
  virtual HRESULT GetFrequency(LPDWORD frequency) = 0;
  virtual HRESULT GetStatus(LPDWORD status) = 0;
  virtual HRESULT Initialize(IDirectSound* device, LPCDSBUFFERDESC description) = 0;
  // The buffer is circular, so a range may come back in two parts. With 1000 bytes, offset 800 and
  // length 300, audio1 covers 200 bytes at the end and audio2 100 at the start; without a wrap
  // audio2 is null and bytes2 is 0.
  virtual HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* audio1, LPDWORD bytes1, LPVOID* audio2, LPDWORD bytes2,
                       DWORD flags) = 0;
  virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
  virtual HRESULT SetCurrentPosition(DWORD position) = 0;
  virtual HRESULT SetFormat(LPCWAVEFORMATEX format) = 0;
  virtual HRESULT SetVolume(LONG volume) = 0;
  virtual HRESULT SetPan(LONG pan) = 0;
  virtual HRESULT SetFrequency(DWORD frequency) = 0;
  virtual HRESULT Stop() = 0;
  // Takes the two pointers Lock returned, with the byte counts actually written to each part.
  virtual HRESULT Unlock(LPVOID audio1, DWORD bytes1, LPVOID audio2, DWORD bytes2) = 0;
  // Regains the memory of a lost buffer, but not its contents: the samples must be written again
  // afterwards.
  virtual HRESULT Restore() = 0;

 protected:
  // Protected, so deleting through the interface does not compile and Release is the way to let
  // go. It is also non-virtual, so it adds no slot to the vtable order.
  ~IDirectSoundBuffer() = default;
};
typedef IDirectSoundBuffer* LPDIRECTSOUNDBUFFER;

struct IDirectSound : IUnknown {
  virtual HRESULT CreateSoundBuffer(LPCDSBUFFERDESC description, LPDIRECTSOUNDBUFFER* buffer, LPUNKNOWN outer) = 0;
  virtual HRESULT GetCaps(LPDSCAPS caps) = 0;
  // The duplicate shares the original's sample memory, so writing to one changes both, while
  // position, volume and pan are separate.
  virtual HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* duplicate) = 0;
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
  virtual HRESULT Compact() = 0;
  virtual HRESULT GetSpeakerConfig(LPDWORD config) = 0;
  virtual HRESULT SetSpeakerConfig(DWORD config) = 0;
  virtual HRESULT Initialize(LPCGUID device) = 0;

 protected:
  ~IDirectSound() = default;
};
typedef IDirectSound* LPDIRECTSOUND;

HRESULT DirectSoundCreate(LPCGUID device, LPDIRECTSOUND* out, LPUNKNOWN outer);

}  // namespace winplat

namespace zorv {
using winplat::DirectSoundCreate;
using winplat::DS_OK;
using winplat::DSBCAPS_CTRLFREQUENCY;
using winplat::DSBCAPS_CTRLPAN;
using winplat::DSBCAPS_CTRLVOLUME;
using winplat::DSBCAPS_LOCSOFTWARE;
using winplat::DSBCAPS_STATIC;
using winplat::DSBPLAY_LOOPING;
using winplat::DSBUFFERDESC;
using winplat::DSERR_ALLOCATED;
using winplat::DSERR_ALREADYINITIALIZED;
using winplat::DSERR_BUFFERLOST;
using winplat::DSERR_CONTROLUNAVAIL;
using winplat::DSERR_GENERIC;
using winplat::DSERR_INVALIDCALL;
using winplat::DSERR_INVALIDPARAM;
using winplat::DSERR_NOAGGREGATION;
using winplat::DSERR_NODRIVER;
using winplat::DSERR_OUTOFMEMORY;
using winplat::DSERR_PRIOLEVELNEEDED;
using winplat::DSERR_UNSUPPORTED;
using winplat::DSSCL_NORMAL;
using winplat::IDirectSound;
using winplat::IDirectSoundBuffer;
using winplat::LPDIRECTSOUND;
using winplat::LPDIRECTSOUNDBUFFER;
using winplat::LPUNKNOWN;
using winplat::LPWAVEFORMATEX;
using winplat::WAVE_FORMAT_PCM;
using winplat::WAVEFORMATEX;
}  // namespace zorv
#endif
