// Loading a PCM WAV file into a static sound buffer in the lowest free slot.
#include <zorv_heap_block.h>
#include <zorv_records.h>
#include <zorv_snd.h>
#include <zorvplat/dsound.h>
#include <zorvplat/mmio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sound_table.h"

namespace zorv {

#ifdef _WIN32
// The SDK's sizes, 32-bit : 64-bit; the format pointer widens the description.
constexpr bool kWin64 = sizeof(void*) == 8;
static_assert(sizeof(DSBUFFERDESC) == (kWin64 ? 24 : 20), "the first buffer description is 20 bytes (24 on 64-bit)");
static_assert(sizeof(WAVEFORMATEX) == 18, "the wave format is read as 18 bytes");
static_assert(sizeof(MMCKINFO) == 20, "a chunk record is 20 bytes");
#endif

namespace {

using namespace sound_status;

constexpr DWORD kBufferFlags =
    DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY | DSBCAPS_LOCSOFTWARE | DSBCAPS_STATIC;
static_assert(kBufferFlags == 0xEA, "buffer flags");

int find_free_slot() {
  for (int slot = 1; slot < kSlotCount; ++slot)
    if (!buffers[slot]) return slot;
  return -1;
}

// Locks the new buffer, restoring it once if it was lost.
HRESULT lock_buffer(LPDIRECTSOUNDBUFFER buffer, DWORD size, LPVOID* first, DWORD* first_size, LPVOID* second,
                    DWORD* second_size) {
  HRESULT locked = buffer->Lock(0, size, first, first_size, second, second_size, 0);
  if (locked != DSERR_BUFFERLOST) return locked;
  buffer->Restore();
  return buffer->Lock(0, size, first, first_size, second, second_size, 0);
}

// Copies in pieces: a C library's memcpy of megabytes may go around the cache
// with streaming stores (glibc's does), while the new buffer's lines, just
// filled with silence, are in it. Pieces of 256 KiB took a tenth off loading
// a 10 MB file.
void copy_in_pieces(void* to, const unsigned char* from, size_t size) {
  constexpr size_t kPiece = size_t{256} << 10;
  auto* into = static_cast<unsigned char*>(to);
  for (size_t at = 0; at < size; at += kPiece)
    std::memcpy(into + at, from + at, size - at < kPiece ? size - at : kPiece);
}

// Copies the block into the locked regions, never more than the block holds.
void copy_samples(const unsigned char* samples, DWORD size, LPVOID first, DWORD first_size, LPVOID second,
                  DWORD second_size) {
  DWORD copied = first_size < size ? first_size : size;
  if (first && copied) copy_in_pieces(first, samples, copied);
  if (!second) return;
  DWORD rest = size - copied;
  if (second_size < rest) rest = second_size;
  if (rest) copy_in_pieces(second, samples + copied, rest);
}

// A wave file's format and its samples, in a block the load gives back.
struct Wave {
  WAVEFORMATEX format;
  HeapBlock block;
  unsigned char* samples = nullptr;
  DWORD size = 0;
};

// Reads the chunks of an open file: kDone with the wave, or the code with
// its cause. The samples are the wave's only when the read is done.
int read_chunks(HMMIO file, Wave* wave, Cause* cause) {
  MMCKINFO form, chunk;
  std::memset(&form, 0, sizeof form);
  std::memset(&chunk, 0, sizeof chunk);
  form.fccType = mmioFOURCC('W', 'A', 'V', 'E');
  if (mmioDescend(file, &form, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR) {
    describe(cause, "no RIFF WAVE form");
    return kNotPcmWave;
  }
  chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
  if (mmioDescend(file, &chunk, &form, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) {
    describe(cause, "no fmt chunk in the WAVE form");
    return kNotPcmWave;
  }
  WAVEFORMATEX& format = wave->format;
  std::memset(&format, 0, sizeof format);
  if (mmioRead(file, reinterpret_cast<HPSTR>(&format), sizeof format) != static_cast<LONG>(sizeof format)) {
    describe(cause, "reading the %u bytes of the format failed", static_cast<unsigned>(sizeof format));
    return kCannotRead;
  }
  if (format.wFormatTag != WAVE_FORMAT_PCM) {
    // sox and other tools write WAVE_FORMAT_EXTENSIBLE (0xFFFE) for more than
    // two channels or 16 bits unless told otherwise.
    describe(cause, "format tag %u%s, only %u (PCM) loads: sox in.wav -t wavpcm out.wav makes one", format.wFormatTag,
             format.wFormatTag == 0xFFFE ? " (WAVE_FORMAT_EXTENSIBLE)" : "", WAVE_FORMAT_PCM);
    return kNotPcmWave;
  }
  if (mmioAscend(file, &chunk, 0) != MMSYSERR_NOERROR) {
    describe(cause, "leaving the fmt chunk failed");
    return kNotPcmWave;
  }
  chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
  if (mmioDescend(file, &chunk, &form, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) {
    describe(cause, "no data chunk in the WAVE form");
    return kNotPcmWave;
  }

  const DWORD size = chunk.cksize;
  // The file must hold the whole block before it is allocated: a short file
  // declaring 4 GiB would otherwise cost 4 GiB to find out.
  const LONG end = mmioSeek(file, 0, SEEK_END);
  if (end < 0 || static_cast<DWORD>(end) < chunk.dwDataOffset || static_cast<DWORD>(end) - chunk.dwDataOffset < size ||
      mmioSeek(file, static_cast<LONG>(chunk.dwDataOffset), SEEK_SET) != static_cast<LONG>(chunk.dwDataOffset)) {
    describe(cause, "the data chunk declares %lu bytes at offset %lu, the file ends at %ld",
             static_cast<unsigned long>(size), static_cast<unsigned long>(chunk.dwDataOffset), static_cast<long>(end));
    return kCannotRead;
  }
  // An empty data chunk is no allocation failure: the block gives one byte.
  unsigned char* samples = wave->block.take(size);
  if (!samples) {
    describe(cause, "no memory for the %lu data bytes", static_cast<unsigned long>(size));
    return kNoMemory;
  }
  // A size past LONG's range reaches mmioRead as a negative count, which it
  // refuses with -1: that is a short read, not the whole block.
  const LONG got = mmioRead(file, reinterpret_cast<HPSTR>(samples), static_cast<LONG>(size));
  if (got < 0 || static_cast<DWORD>(got) != size) {
    describe(cause, "read %ld of the %lu data bytes", static_cast<long>(got), static_cast<unsigned long>(size));
    return kCannotRead;
  }
  wave->samples = samples;
  wave->size = size;
  return kDone;
}

// Why mmioOpenA refused a name, in the file system's words: mmioOpenA itself
// leaves no reason (Wine leaves ERROR_INVALID_HANDLE whatever the cause), so
// on Windows the failure path asks what the name is. The stand-in's mmioOpenA
// tells the channel the system's reason itself.
struct OpenFault {
  char text[96];
};
OpenFault why_not_opened(const char* file_name) {
  OpenFault fault{};
#ifdef _WIN32
  const DWORD attributes = GetFileAttributesA(file_name);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    const char* name = error == ERROR_FILE_NOT_FOUND   ? "ERROR_FILE_NOT_FOUND"
                       : error == ERROR_PATH_NOT_FOUND ? "ERROR_PATH_NOT_FOUND"
                       : error == ERROR_ACCESS_DENIED  ? "ERROR_ACCESS_DENIED"
                                                       : nullptr;
    if (name)
      std::snprintf(fault.text, sizeof fault.text, ": %s", name);
    else
      std::snprintf(fault.text, sizeof fault.text, ": system error %lu", static_cast<unsigned long>(error));
  } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    std::snprintf(fault.text, sizeof fault.text, ": it is a folder");
  } else {
    std::snprintf(fault.text, sizeof fault.text, ": it exists but cannot be read (access or sharing)");
  }
#else
  (void)file_name;
#endif
  return fault;
}

// Reads the wave of a file: kDone, or its code, reported for where.
int read_wave(const char* where, const char* file_name, Wave* wave) {
  if (!file_name) return fail(where, kCannotOpen, "file name is null");
  HMMIO file = mmioOpenA(const_cast<char*>(file_name), nullptr, MMIO_ALLOCBUF);
  if (!file) return fail(where, kCannotOpen, "cannot open %s%s", file_name, why_not_opened(file_name).text);
  Cause cause;
  const int status = read_chunks(file, wave, &cause);
  mmioClose(file, 0);
  if (status != kDone) return fail(where, status, "%s: %s", file_name, cause.text);
  return kDone;
}

// Puts the wave in a new buffer in slot: the slot, or the platform-failure
// code, reported for where, with the slot left empty.
int fill_buffer(const char* where, int slot, Wave* wave) {
  DSBUFFERDESC description = sized_record<DSBUFFERDESC>();
  description.dwFlags = kBufferFlags;
  description.dwBufferBytes = wave->size;
  description.lpwfxFormat = &wave->format;
  const char* step = "CreateSoundBuffer";
  HRESULT hr = device->CreateSoundBuffer(&description, &buffers[slot], nullptr);
  const bool created = SUCCEEDED(hr);
  if (created) {
    LPVOID first = nullptr, second = nullptr;
    DWORD first_size = 0, second_size = 0;
    step = "Lock";
    hr = lock_buffer(buffers[slot], wave->size, &first, &first_size, &second, &second_size);
    if (SUCCEEDED(hr)) {
      copy_samples(wave->samples, wave->size, first, first_size, second, second_size);
      step = "Unlock";
      hr = buffers[slot]->Unlock(first, first_size, second, second_size);
    }
  }
  if (SUCCEEDED(hr)) return slot;
  if (created) buffers[slot]->Release();
  buffers[slot] = nullptr;
  return fail(where, kPlatformFailed, "%s of a %lu-byte buffer refused: %s", step,
              static_cast<unsigned long>(wave->size), dsound_error(hr).text);
}

}  // namespace

extern "C" ZORVSND_API int zorv_snd_load(const char* file_name) noexcept {
  if (!device) return fail(__func__, kNotInitialised, "not initialised");
  const int slot = find_free_slot();
  if (slot < 0) return fail(__func__, kNoFreeSlot, "all %d sound handles are in use", kSlotCount - 1);
  Wave wave;
  int status = read_wave(__func__, file_name, &wave);
  if (status == kDone) status = fill_buffer(__func__, slot, &wave);
  return status;  // the wave's block goes back here, whatever the status
}

}  // namespace zorv
