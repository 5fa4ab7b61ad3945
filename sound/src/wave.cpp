// Loading a PCM WAV file into a static sound buffer in the lowest free slot.
#include <zorv_snd.h>
#include <zorvplat/dsound.h>
#include <zorvplat/mmio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sound_table.h"

namespace zorv {

#ifdef _WIN32
static_assert(sizeof(DSBUFFERDESC) == 20, "the first buffer description is 20 bytes");
static_assert(sizeof(WAVEFORMATEX) == 18, "the wave format is read as 18 bytes");
static_assert(sizeof(MMCKINFO) == 20, "a chunk record is 20 bytes");
#endif

namespace {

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

// Copies the block into the locked regions, never more than the block holds.
void copy_samples(const unsigned char* samples, DWORD size, LPVOID first, DWORD first_size, LPVOID second,
                  DWORD second_size) {
  DWORD copied = first_size < size ? first_size : size;
  if (first && copied) std::memcpy(first, samples, copied);
  if (!second) return;
  DWORD rest = size - copied;
  if (second_size < rest) rest = second_size;
  if (rest) std::memcpy(second, samples + copied, rest);
}

}  // namespace

extern "C" ZORVSND_API int zorv_snd_load(const char* file_name) {
  if (!device) return -4;
  int slot = find_free_slot();
  if (slot < 0) return -3;

  MMCKINFO form, chunk;
  std::memset(&form, 0, sizeof form);
  std::memset(&chunk, 0, sizeof chunk);

  if (!file_name) return -201;
  HMMIO file = mmioOpenA(const_cast<char*>(file_name), nullptr, MMIO_ALLOCBUF);
  if (!file) return -201;

  form.fccType = mmioFOURCC('W', 'A', 'V', 'E');
  if (mmioDescend(file, &form, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR) {
    mmioClose(file, 0);
    return -203;
  }
  chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
  if (mmioDescend(file, &chunk, &form, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) {
    mmioClose(file, 0);
    return -203;
  }
  WAVEFORMATEX format;
  std::memset(&format, 0, sizeof format);
  if (mmioRead(file, reinterpret_cast<HPSTR>(&format), sizeof format) != static_cast<LONG>(sizeof format)) {
    mmioClose(file, 0);
    return -202;
  }
  if (format.wFormatTag != WAVE_FORMAT_PCM || mmioAscend(file, &chunk, 0) != MMSYSERR_NOERROR) {
    mmioClose(file, 0);
    return -203;
  }
  chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
  if (mmioDescend(file, &chunk, &form, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) {
    mmioClose(file, 0);
    return -203;
  }

  const DWORD size = chunk.cksize;
  // The file must hold the whole block before it is allocated: a short file
  // declaring 4 GiB would otherwise cost 4 GiB to find out.
  const LONG end = mmioSeek(file, 0, SEEK_END);
  if (end < 0 || static_cast<DWORD>(end) < chunk.dwDataOffset || static_cast<DWORD>(end) - chunk.dwDataOffset < size ||
      mmioSeek(file, static_cast<LONG>(chunk.dwDataOffset), SEEK_SET) != static_cast<LONG>(chunk.dwDataOffset)) {
    mmioClose(file, 0);
    return -202;
  }
  // An empty data chunk is no allocation failure: ask for one byte.
  auto* samples = static_cast<unsigned char*>(std::malloc(size ? size : 1));
  if (!samples) {
    mmioClose(file, 0);
    return -204;
  }
  // A size past LONG's range reaches mmioRead as a negative count, which it
  // refuses with -1: that is a short read, not the whole block.
  const LONG got = mmioRead(file, reinterpret_cast<HPSTR>(samples), static_cast<LONG>(size));
  if (got < 0 || static_cast<DWORD>(got) != size) {
    std::free(samples);
    mmioClose(file, 0);
    return -202;
  }
  mmioClose(file, 0);

  DSBUFFERDESC description;
  std::memset(&description, 0, sizeof description);
  description.dwSize = sizeof description;
  description.dwFlags = kBufferFlags;
  description.dwBufferBytes = size;
  description.dwReserved = 0;
  description.lpwfxFormat = &format;
  if (FAILED(device->CreateSoundBuffer(&description, &buffers[slot], nullptr))) {
    buffers[slot] = nullptr;
    std::free(samples);
    return -101;
  }
  LPVOID first = nullptr, second = nullptr;
  DWORD first_size = 0, second_size = 0;
  if (FAILED(lock_buffer(buffers[slot], size, &first, &first_size, &second, &second_size))) {
    std::free(samples);
    buffers[slot]->Release();
    buffers[slot] = nullptr;
    return -101;
  }
  copy_samples(samples, size, first, first_size, second, second_size);
  std::free(samples);
  if (FAILED(buffers[slot]->Unlock(first, first_size, second, second_size))) {
    buffers[slot]->Release();
    buffers[slot] = nullptr;
    return -101;
  }
  return slot;
}

}  // namespace zorv
