// RIFF walking over a file read through a buffer of its own, within the bounds
// the chunk sizes give and never past the end of the file. Seeking only moves
// the position: a search that skips empty chunks reads the file once, block by
// block, instead of a system call per chunk.
#include <zorvplat/mmio.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace winplat {
namespace {

constexpr FOURCC kRiff = mmioFOURCC('R', 'I', 'F', 'F');
constexpr FOURCC kList = mmioFOURCC('L', 'I', 'S', 'T');
constexpr size_t kDefaultBuffer = 8192;

struct MmioFile {
  int fd = -1;
  uint64_t size = 0;                        // of the file, taken at open
  uint64_t at = 0;                          // the position reads start from
  std::unique_ptr<unsigned char[]> buffer;  // null: unbuffered
  size_t capacity = 0;
  uint64_t held_from = 0;  // the file's bytes the buffer holds: [held_from, held_from + held)
  size_t held = 0;
};

MmioFile* from_handle(HMMIO handle) { return reinterpret_cast<MmioFile*>(handle); }

bool seek(MmioFile* file, uint64_t offset) {
  if (offset > INT64_MAX) return false;
  file->at = offset;
  return true;
}

uint64_t tell(MmioFile* file) { return file->at; }

// Reads at an offset, retrying interrupted and partial reads; the count read.
size_t read_at(int fd, unsigned char* into, size_t count, uint64_t offset) {
  size_t done = 0;
  while (done < count) {
    ssize_t got = ::pread(fd, into + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

// Copies up to count bytes from the position onward, from the buffer where it
// holds them; a request the buffer cannot hold goes straight into the caller's memory.
size_t read_bytes(MmioFile* file, unsigned char* into, size_t count) {
  size_t done = 0;
  while (done < count && file->at < file->size) {
    if (file->at >= file->held_from && file->at < file->held_from + file->held) {
      size_t offset = static_cast<size_t>(file->at - file->held_from);
      size_t n = file->held - offset < count - done ? file->held - offset : count - done;
      std::memcpy(into + done, file->buffer.get() + offset, n);
      done += n;
      file->at += n;
      continue;
    }
    if (!file->buffer || count - done >= file->capacity) {
      size_t got = read_at(file->fd, into + done, count - done, file->at);
      done += got;
      file->at += got;
      break;
    }
    file->held_from = file->at;
    file->held = read_at(file->fd, file->buffer.get(), file->capacity, file->at);
    if (file->held == 0) break;
  }
  return done;
}

// Reads exactly four little-endian bytes; false at the end of the file.
bool read_dword(MmioFile* file, DWORD* value) {
  unsigned char b[4];
  if (read_bytes(file, b, 4) != 4) return false;
  *value = static_cast<DWORD>(b[0]) | static_cast<DWORD>(b[1]) << 8 | static_cast<DWORD>(b[2]) << 16 |
           static_cast<DWORD>(b[3]) << 24;
  return true;
}

bool matches(const MMCKINFO& wanted, FOURCC id, FOURCC type, UINT flags) {
  if (flags & MMIO_FINDCHUNK) return id == wanted.ckid;
  if (flags & MMIO_FINDRIFF) return id == kRiff && type == wanted.fccType;
  if (flags & MMIO_FINDLIST) return id == kList && type == wanted.fccType;
  return true;  // no search flag: the chunk at the current position
}

// The stand-in's refusal of a file, on the sound area of the debug channel.
void report_open(const char* file_name, const char* cause) {
  char text[512];
  std::snprintf(text, sizeof text, "sound: the mmio stand-in cannot open %.400s: %s", file_name, cause);
  OutputDebugStringA(text);
}

}  // namespace

HMMIO mmioOpenA(LPSTR file_name, LPMMIOINFO info, DWORD flags) {
  // Reading only; a null name is refused rather than opening nothing.
  if (!file_name || info || (flags & (MMIO_WRITE | MMIO_READWRITE))) return nullptr;
  // Opened without blocking, so that a named pipe is refused instead of waiting for a writer.
  int fd = ::open(file_name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    report_open(file_name, std::strerror(errno));
    return nullptr;
  }
  struct ::stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    report_open(file_name, "not a regular file");
    ::close(fd);
    return nullptr;
  }
  auto* file = new (std::nothrow) MmioFile;
  if (file && (flags & MMIO_ALLOCBUF)) {
    file->buffer.reset(new (std::nothrow) unsigned char[kDefaultBuffer]);
    file->capacity = kDefaultBuffer;
  }
  if (!file || ((flags & MMIO_ALLOCBUF) && !file->buffer)) {
    delete file;
    ::close(fd);
    return nullptr;
  }
  file->fd = fd;
  file->size = static_cast<uint64_t>(st.st_size);
  return reinterpret_cast<HMMIO>(file);
}

MMRESULT mmioDescend(HMMIO handle, LPMMCKINFO chunk, LPCMMCKINFO parent, UINT flags) {
  MmioFile* file = from_handle(handle);
  if (!file || !chunk) return MMSYSERR_INVALPARAM;
  // A search stops at the parent's end, or at the end of the file.
  uint64_t end = file->size;
  if (parent) {
    uint64_t parent_end = uint64_t{parent->dwDataOffset} + parent->cksize;
    if (parent_end < end) end = parent_end;
  }
  uint64_t at = tell(file);
  while (at + 8 <= end) {
    if (!seek(file, at)) return MMIOERR_CHUNKNOTFOUND;
    DWORD id = 0, size = 0, type = 0;
    if (!read_dword(file, &id) || !read_dword(file, &size)) return MMIOERR_CHUNKNOTFOUND;
    bool has_type = id == kRiff || id == kList;
    if (has_type && !read_dword(file, &type)) return MMIOERR_CHUNKNOTFOUND;
    if (matches(*chunk, id, type, flags)) {
      chunk->ckid = id;
      chunk->cksize = size;
      chunk->fccType = has_type ? type : 0;
      chunk->dwDataOffset = static_cast<DWORD>(at + 8);
      chunk->dwFlags = 0;
      return seek(file, at + 8 + (has_type ? 4 : 0)) ? MMSYSERR_NOERROR : MMIOERR_CANNOTSEEK;
    }
    at += 8 + uint64_t{size} + (size & 1);
  }
  seek(file, at < file->size ? at : file->size);
  return MMIOERR_CHUNKNOTFOUND;
}

LONG mmioRead(HMMIO handle, HPSTR buffer, LONG count) {
  MmioFile* file = from_handle(handle);
  if (!file || count < 0 || (!buffer && count > 0)) return -1;
  return static_cast<LONG>(read_bytes(file, reinterpret_cast<unsigned char*>(buffer), static_cast<size_t>(count)));
}

LONG mmioSeek(HMMIO handle, LONG offset, int origin) {
  MmioFile* file = from_handle(handle);
  if (!file) return -1;
  int64_t base = origin == SEEK_SET   ? 0
                 : origin == SEEK_CUR ? static_cast<int64_t>(tell(file))
                 : origin == SEEK_END ? static_cast<int64_t>(file->size)
                                      : -1;
  int64_t at = base + offset;
  if (base < 0 || at < 0 || at > INT32_MAX || !seek(file, static_cast<uint64_t>(at))) return -1;
  return static_cast<LONG>(at);
}

MMRESULT mmioAscend(HMMIO handle, LPMMCKINFO chunk, UINT flags) {
  MmioFile* file = from_handle(handle);
  if (!file || !chunk) return MMSYSERR_INVALPARAM;
  uint64_t end = uint64_t{chunk->dwDataOffset} + chunk->cksize + (chunk->cksize & 1);
  return seek(file, end) ? MMSYSERR_NOERROR : MMIOERR_CANNOTSEEK;
}

MMRESULT mmioClose(HMMIO handle, UINT flags) {
  MmioFile* file = from_handle(handle);
  if (!file) return MMSYSERR_INVALHANDLE;
  ::close(file->fd);
  delete file;
  return MMSYSERR_NOERROR;
}

}  // namespace winplat
