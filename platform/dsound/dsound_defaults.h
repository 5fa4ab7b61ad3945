// The DirectSound methods nothing in Zorv calls, answered once for both the
// stand-in and the fake as the platform answers a software device, over the
// shared reference count; each derives from these and overrides what it
// provides.
#pragma once

#include <zorvplat/dsound.h>

#include "ref_counted.h"

namespace winplat {

struct DirectSoundDefaults : RefCounted<IDirectSound> {
  HRESULT GetCaps(LPDSCAPS) override { return DSERR_UNSUPPORTED; }
  HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER, LPDIRECTSOUNDBUFFER* duplicate) override {
    if (duplicate) *duplicate = nullptr;
    return DSERR_UNSUPPORTED;
  }
  HRESULT Compact() override { return DS_OK; }
  HRESULT GetSpeakerConfig(LPDWORD config) override {
    if (!config) return DSERR_INVALIDPARAM;
    *config = DSSPEAKER_STEREO;
    return DS_OK;
  }
  HRESULT SetSpeakerConfig(DWORD) override { return DS_OK; }
  HRESULT Initialize(LPCGUID) override { return DSERR_ALREADYINITIALIZED; }

 protected:
  ~DirectSoundDefaults() override = default;
};

struct SoundBufferDefaults : RefCounted<IDirectSoundBuffer> {
  HRESULT Initialize(IDirectSound*, LPCDSBUFFERDESC) override { return DSERR_ALREADYINITIALIZED; }
  // A secondary buffer keeps the format it was made with.
  HRESULT SetFormat(LPCWAVEFORMATEX) override { return DSERR_INVALIDCALL; }
  HRESULT Restore() override { return DS_OK; }

 protected:
  ~SoundBufferDefaults() override = default;
};

}  // namespace winplat
