// DirectSound over the software mixer: the device object, static sound
// buffers, and the checks and answers of the platform.
#include <zorvplat/dsound.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <vector>

#include "mixer.h"
#include "page_memory.h"

namespace winplat {
namespace dsound {
namespace {

constexpr WORD kFormatFloat = 3;
// With samples of at most 32 bits this bounds a frame at 8 * 4 = 32 bytes, so rounding a size up
// to whole frames adds at most 31 bytes.
constexpr WORD kMaxChannels = 8;
constexpr DWORD kFullDescription = sizeof(DSBUFFERDESC) + sizeof(GUID);  // the later form, with a 3D algorithm

// Why a format is refused, as the platform refuses it; DS_OK when it plays.
HRESULT check_format(const WAVEFORMATEX& f) {
  if (f.wFormatTag != WAVE_FORMAT_PCM && f.wFormatTag != kFormatFloat) {
    return f.wFormatTag == 0xFFFE ? DSERR_INVALIDPARAM : DSERR_UNSUPPORTED;
  }
  if (f.nChannels == 0 || f.nChannels > kMaxChannels) return DSERR_INVALIDPARAM;
  // Zero needs its own test because 0 % 8 is 0. What passes is 8, 16, 24 or 32 bits; 12 fails, and
  // the next check leaves float only 32.
  if (f.wBitsPerSample == 0 || f.wBitsPerSample % 8 || f.wBitsPerSample > 32) return DSERR_INVALIDPARAM;
  if (f.wFormatTag == kFormatFloat && f.wBitsPerSample != 32) return DSERR_INVALIDPARAM;
  if (f.nSamplesPerSec == 0 || f.nAvgBytesPerSec == 0) return DSERR_INVALIDPARAM;
  // Two channels of 16 bits need a block of 2 * 16 / 8 = 4 bytes. Since channels and bits are
  // nonzero by now, a block that passes is at least 1, and the later divisions by it never meet
  // zero.
  if (f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8) return DSERR_INVALIDPARAM;
  return DS_OK;
}

// The stand-in's refusal of a format, on the sound area of the debug channel.
void report_format(const WAVEFORMATEX& f) {
  char text[200];
  // The casts fit the DWORDs to %lu whatever type the platform header gives them. Even with every
  // number at its widest the line stays under 150 characters, so it is never cut.
  std::snprintf(text, sizeof text,
                "sound: the DirectSound stand-in refused the format: tag %u, %u channels, %u bits, %lu Hz, "
                "%lu bytes a second, block %u",
                f.wFormatTag, f.nChannels, f.wBitsPerSample, static_cast<unsigned long>(f.nSamplesPerSec),
                static_cast<unsigned long>(f.nAvgBytesPerSec), f.nBlockAlign);
  OutputDebugStringA(text);
}

// One secondary buffer: its sample memory, the voice through which the mixer plays it, and the
// caller's controls. The mixer's lock guards what changes in the voice (position, remainder,
// playing, looping, frequency, gains). Its block and size are set in the constructor and then read
// here without the lock, as are flags_ and format_.
class SoundBuffer final : public IDirectSoundBuffer {
 public:
  // Expects a description that passed CreateSoundBuffer's checks and memory of rounded_size(desc)
  // bytes; the voice's size below comes from the same rounding.
  SoundBuffer(std::shared_ptr<Mixer> mixer, const DSBUFFERDESC& desc, std::unique_ptr<PageMemory> data)
      : mixer_(std::move(mixer)), flags_(desc.dwFlags | DSBCAPS_LOCSOFTWARE), data_(std::move(data)) {
    std::memcpy(&format_, desc.lpwfxFormat, sizeof format_);
    // Only the fixed structure is copied, not bytes that may follow it, so the kept format must
    // not announce extra ones.
    format_.cbSize = 0;
    // The voice borrows this memory, so it has to leave the mixer before data_ is freed. Release
    // sees to that order.
    voice_.data = data_->get();
    voice_.channels = format_.nChannels;
    voice_.bits = format_.wBitsPerSample;
    voice_.is_float = format_.wFormatTag == kFormatFloat;
    voice_.block = format_.nBlockAlign;
    voice_.rate = format_.nSamplesPerSec;
    voice_.size = (desc.dwBufferBytes + voice_.block - 1) / voice_.block * voice_.block;
    // Joining comes last, and under the lock: once added, the voice may be read by the mixer, so
    // its fields must be complete. If add runs out of memory, the exception unwinds the
    // constructor and data_ is freed with it.
    std::lock_guard<std::mutex> hold(mixer_->lock());
    mixer_->add(&voice_);
  }

  // Rounds up to whole frames: 1000 bytes of 24-bit mono, block 3, become 1002. The sum is taken
  // in 64 bits so that adding block - 1 cannot wrap a DWORD.
  static DWORD rounded_size(const DSBUFFERDESC& desc) {
    DWORD block = desc.lpwfxFormat->nBlockAlign;
    return static_cast<DWORD>((uint64_t{desc.dwBufferBytes} + block - 1) / block * block);
  }

  HRESULT QueryInterface(REFIID, LPVOID* out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    ULONG left = --references_;
    if (left == 0) {
      {
        // Under the mixer's lock, so the mixer is never inside this buffer.
        std::lock_guard<std::mutex> hold(mixer_->lock());
        mixer_->remove(&voice_);
      }
      // The lock is given up before the delete because destroying the buffer drops its hold on the
      // mixer. Were that the last hold, the mixer would be destroyed with its mutex still locked.
      delete this;
    }
    return left;
  }

  // The caller sets dwSize beforehand. The size reported is the rounded one, which can exceed what
  // was asked for at creation.
  HRESULT GetCaps(LPDSBCAPS caps) override {
    if (!caps || caps->dwSize < sizeof(DSBCAPS)) return DSERR_INVALIDPARAM;
    caps->dwFlags = flags_;
    caps->dwBufferBytes = voice_.size;
    caps->dwUnlockTransferRate = 0;
    caps->dwPlayCpuOverhead = 0;
    return DS_OK;
  }
  HRESULT GetCurrentPosition(LPDWORD play_cursor, LPDWORD write_cursor) override {
    std::lock_guard<std::mutex> hold(mixer_->lock());
    DWORD play = voice_.position;
    // A playing buffer may be written one mixer period ahead of the play cursor.
    DWORD write = play;
    if (voice_.playing) {
      // At 44100 Hz with 4-byte blocks this is 44100 / 100 * 4 = 1764 bytes. Dividing first keeps
      // the distance a whole number of blocks. The modulo wraps it: from 9000 in a buffer of 10000
      // bytes the write cursor is 764.
      const uint64_t ahead = uint64_t{voice_.play_rate()} / 100 * voice_.block;
      write = static_cast<DWORD>((uint64_t{play} + ahead) % voice_.size);
    }
    if (play_cursor) *play_cursor = play;
    if (write_cursor) *write_cursor = write;
    return DS_OK;
  }
  // A null format with size_written set asks only for the size needed. A destination that is too
  // small is refused outright, never filled in part.
  HRESULT GetFormat(LPWAVEFORMATEX format, DWORD size_allocated, LPDWORD size_written) override {
    if (!format && !size_written) return DSERR_INVALIDPARAM;
    if (format) {
      if (size_allocated < sizeof format_) return DSERR_INVALIDPARAM;
      std::memcpy(format, &format_, sizeof format_);
    }
    if (size_written) *size_written = sizeof format_;
    return DS_OK;
  }
  HRESULT GetVolume(LPLONG volume) override {
    if (!volume) return DSERR_INVALIDPARAM;
    // Volume, pan and frequency can be read or set only if the buffer was created with the
    // matching DSBCAPS_CTRL flag, which is fixed for its life.
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    *volume = volume_.load();
    return DS_OK;
  }
  HRESULT GetPan(LPLONG pan) override {
    if (!pan) return DSERR_INVALIDPARAM;
    if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    *pan = pan_.load();
    return DS_OK;
  }
  HRESULT GetFrequency(LPDWORD frequency) override {
    if (!frequency) return DSERR_INVALIDPARAM;
    if (!(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
    std::lock_guard<std::mutex> hold(mixer_->lock());
    *frequency = voice_.play_rate();
    return DS_OK;
  }
  HRESULT GetStatus(LPDWORD status) override {
    if (!status) return DSERR_INVALIDPARAM;
    // Looping is reported only together with playing, because Stop leaves voice_.looping as it
    // was.
    std::lock_guard<std::mutex> hold(mixer_->lock());
    *status = voice_.playing ? DSBSTATUS_PLAYING | (voice_.looping ? DSBSTATUS_LOOPING : 0) : 0;
    return DS_OK;
  }
  HRESULT Initialize(IDirectSound*, LPCDSBUFFERDESC) override { return DSERR_ALREADYINITIALIZED; }

  // Hands out pointers straight into the memory the voice plays from, so what the caller writes
  // needs no copying back. The mixer's lock is not held while the caller writes.
  HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* audio1, LPDWORD bytes1, LPVOID* audio2, LPDWORD bytes2,
               DWORD flags) override {
    if (!audio1 || !bytes1) return DSERR_INVALIDPARAM;
    // Replaces the caller's offset. GetCurrentPosition takes the mixer's lock itself, so this
    // method must not hold it here: std::mutex is not recursive.
    if (flags & DSBLOCK_FROMWRITECURSOR) GetCurrentPosition(nullptr, &offset);
    if (flags & DSBLOCK_ENTIREBUFFER) bytes = voice_.size;
    if (offset >= voice_.size || bytes > voice_.size) return DSERR_INVALIDPARAM;
    // A range running past the end is split. With 1000 bytes, offset 900 and length 300, the first
    // region is 100 bytes at 900 and the second 200 bytes from the start. A caller that passes no
    // audio2 is refused such a range.
    DWORD first = bytes <= voice_.size - offset ? bytes : voice_.size - offset;
    if (first < bytes && !audio2) return DSERR_INVALIDPARAM;
    *audio1 = data_->get() + offset;
    *bytes1 = first;
    if (audio2) *audio2 = first < bytes ? data_->get() : nullptr;
    if (bytes2) *bytes2 = bytes - first;
    return DS_OK;
  }
  // Resumes from the present position, since neither Stop nor this rewinds. On a buffer already
  // playing it changes only whether it loops.
  HRESULT Play(DWORD, DWORD, DWORD flags) override {
    std::lock_guard<std::mutex> hold(mixer_->lock());
    voice_.playing = true;
    voice_.looping = (flags & DSBPLAY_LOOPING) != 0;
    return DS_OK;
  }
  HRESULT SetCurrentPosition(DWORD position) override {
    if (position >= voice_.size) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> hold(mixer_->lock());
    // Rounds down to a frame boundary: with 4-byte blocks, 1003 becomes 1000. The remainder, the
    // part of a frame carried between mixes, belongs to the old position and is cleared.
    voice_.position = position / voice_.block * voice_.block;
    voice_.remainder = 0;
    return DS_OK;
  }
  HRESULT SetFormat(LPCWAVEFORMATEX) override { return DSERR_INVALIDCALL; }
  HRESULT SetVolume(LONG volume) override {
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    volume_ = volume;
    update_gains();
    return DS_OK;
  }
  HRESULT SetPan(LONG pan) override {
    if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
    pan_ = pan;
    update_gains();
    return DS_OK;
  }
  HRESULT SetFrequency(DWORD frequency) override {
    if (!(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
    // DSBFREQUENCY_ORIGINAL is 0, below DSBFREQUENCY_MIN, so it has to be let through separately.
    if (frequency != DSBFREQUENCY_ORIGINAL && (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX))
      return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> hold(mixer_->lock());
    voice_.frequency = frequency;
    return DS_OK;
  }
  HRESULT Stop() override {
    std::lock_guard<std::mutex> hold(mixer_->lock());
    voice_.playing = false;
    return DS_OK;
  }
  // Only checks that the regions lie within the buffer; the data is already in place.
  HRESULT Unlock(LPVOID audio1, DWORD bytes1, LPVOID audio2, DWORD bytes2) override {
    auto* base = data_->get();
    auto inside = [&](LPVOID p, DWORD n) {
      auto* b = static_cast<unsigned char*>(p);
      // A null pointer passes whatever its count, which suits an unused second region. The 64-bit
      // sum keeps a huge count from wrapping round to a small one.
      return !p || (b >= base && uint64_t(b - base) + n <= voice_.size);
    };
    if (!inside(audio1, bytes1) || !inside(audio2, bytes2)) return DSERR_INVALIDPARAM;
    return DS_OK;
  }
  // Software buffers are never lost.
  HRESULT Restore() override { return DS_OK; }

 private:
  ~SoundBuffer() = default;

  // Volume and pan are read inside the lock, after the setter has stored its own. If two threads
  // set one each, the last to enter applies both.
  void update_gains() {
    std::lock_guard<std::mutex> hold(mixer_->lock());
    set_gains(&voice_, volume_, pan_);
  }

  std::shared_ptr<Mixer> mixer_;
  DWORD flags_;
  std::unique_ptr<PageMemory> data_;
  WAVEFORMATEX format_;
  Voice voice_;
  std::atomic<ULONG> references_{1};
  std::atomic<LONG> volume_{0}, pan_{0};
};

// Creates buffers and shares its mixer with them. It keeps no list of its buffers.
class Device final : public IDirectSound {
 public:
  explicit Device(std::shared_ptr<Mixer> mixer) : mixer_(std::move(mixer)) {}

  HRESULT QueryInterface(REFIID, LPVOID* out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references_; }
  // Buffers hold the mixer themselves and outlive the device if released later.
  ULONG Release() override {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* out, LPUNKNOWN outer) override {
    if (!out) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (outer) return DSERR_NOAGGREGATION;
    // Both accepted sizes share the leading fields used here; the GUID of the longer form is not
    // read.
    if (!desc || (desc->dwSize != sizeof(DSBUFFERDESC) && desc->dwSize != kFullDescription)) return DSERR_INVALIDPARAM;
    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) return DSERR_UNSUPPORTED;  // only secondary buffers are mixed
    if (!desc->lpwfxFormat) return DSERR_INVALIDPARAM;
    // DS_OK is 0, so the branch is taken only for a refusal.
    if (HRESULT refused = check_format(*desc->lpwfxFormat)) {
      report_format(*desc->lpwfxFormat);
      return refused;
    }
    // The asked size is checked; rounding up to whole blocks may then pass DSBSIZE_MAX.
    if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
    // 8-bit samples are unsigned with their midpoint at 0x80; the wider ones are signed or float,
    // where zero bytes are silence.
    const unsigned char silence = desc->lpwfxFormat->wBitsPerSample == 8 ? 0x80 : 0;
    try {
      // Failure shows in two ways, a null get() or bad_alloc. In both, the unique_ptr frees what
      // was allocated and the caller's pointer stays null.
      auto data = std::make_unique<PageMemory>(SoundBuffer::rounded_size(*desc), silence);
      if (!data->get()) return DSERR_OUTOFMEMORY;
      *out = new SoundBuffer(mixer_, *desc, std::move(data));
    } catch (const std::bad_alloc&) {
      return DSERR_OUTOFMEMORY;  // the buffer, or the mixer's room for its voice
    }
    return DS_OK;
  }
  HRESULT GetCaps(LPDSCAPS) override { return DSERR_UNSUPPORTED; }
  HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER, LPDIRECTSOUNDBUFFER* duplicate) override {
    if (duplicate) *duplicate = nullptr;
    return DSERR_UNSUPPORTED;
  }
  // Any window and level: there are no other applications to share the device with.
  HRESULT SetCooperativeLevel(HWND, DWORD) override { return DS_OK; }
  HRESULT Compact() override { return DS_OK; }
  HRESULT GetSpeakerConfig(LPDWORD config) override {
    if (!config) return DSERR_INVALIDPARAM;
    *config = DSSPEAKER_STEREO;
    return DS_OK;
  }
  HRESULT SetSpeakerConfig(DWORD) override { return DS_OK; }
  HRESULT Initialize(LPCGUID) override { return DSERR_ALREADYINITIALIZED; }

 private:
  ~Device() = default;
  std::shared_ptr<Mixer> mixer_;
  std::atomic<ULONG> references_{1};
};

}  // namespace
}  // namespace dsound

HRESULT DirectSoundCreate(LPCGUID device, LPDIRECTSOUND* out, LPUNKNOWN outer) {
  if (!out) return DSERR_INVALIDPARAM;
  *out = nullptr;
  if (outer) return DSERR_NOAGGREGATION;
  if (device) return DSERR_NODRIVER;  // only the default device exists
  // Callers expect an HRESULT, so the exceptions of the mixer's start and of the allocation are
  // turned into codes here.
  try {
    auto mixer = dsound::Mixer::acquire();
    if (!mixer) return DSERR_NODRIVER;
    *out = new dsound::Device(std::move(mixer));
  } catch (const std::bad_alloc&) {
    return DSERR_OUTOFMEMORY;
  } catch (const std::system_error&) {
    return DSERR_OUTOFMEMORY;  // no thread for the mixer
  }
  return DS_OK;
}

}  // namespace winplat
