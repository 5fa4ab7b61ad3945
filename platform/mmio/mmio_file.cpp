// RIFF walking over a buffered stdio stream, within the bounds the chunk
// sizes give and never past the end of the file.
#include <zorvplat/mmio.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

namespace winplat {
namespace {

constexpr FOURCC kRiff = mmioFOURCC('R', 'I', 'F', 'F');
constexpr FOURCC kList = mmioFOURCC('L', 'I', 'S', 'T');
constexpr size_t kDefaultBuffer = 8192;

struct MmioFile {
  std::FILE* stream = nullptr;
  uint64_t size = 0;  // of the file, taken at open
};

MmioFile* from_handle(HMMIO handle) { return reinterpret_cast<MmioFile*>(handle); }

bool seek(MmioFile* file, uint64_t offset) {
  return offset <= INT64_MAX && ::fseeko(file->stream, static_cast<off_t>(offset), SEEK_SET) == 0;
}

uint64_t tell(MmioFile* file) {
  off_t at = ::ftello(file->stream);
  return at < 0 ? 0 : static_cast<uint64_t>(at);
}

// Reads exactly four little-endian bytes; false at the end of the file.
bool read_dword(MmioFile* file, DWORD* value) {
  unsigned char b[4];
  if (std::fread(b, 1, 4, file->stream) != 4) return false;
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
  std::FILE* stream = ::fdopen(fd, "rb");
  if (!stream) {
    ::close(fd);
    return nullptr;
  }
  if (flags & MMIO_ALLOCBUF)
    std::setvbuf(stream, nullptr, _IOFBF, kDefaultBuffer);
  else
    std::setvbuf(stream, nullptr, _IONBF, 0);
  auto* file = new (std::nothrow) MmioFile;
  if (!file) {
    std::fclose(stream);
    return nullptr;
  }
  file->stream = stream;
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
  return static_cast<LONG>(std::fread(buffer, 1, static_cast<size_t>(count), file->stream));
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
  std::fclose(file->stream);
  delete file;
  return MMSYSERR_NOERROR;
}

}  // namespace winplat
