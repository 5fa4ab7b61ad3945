// The multimedia file functions that walk a RIFF file (A forms).
#pragma once

#include <zorvplat/win32.h>

#ifdef _WIN32
#include <mmsystem.h>
#else
namespace winplat {

// Declares the calls that open a RIFF file, descend into its chunks, read their data and ascend
// again. One MMCKINFO for each nesting level carries the chunk's place from descend to ascend, and
// the parent's record bounds the search for a child.
struct HMMIO__;
typedef HMMIO__* HMMIO;
typedef DWORD FOURCC;
typedef UINT MMRESULT;
typedef char* HPSTR;
struct MMIOINFO;  // custom I/O procedures: not provided by the stand-in
typedef MMIOINFO* LPMMIOINFO;

struct MMCKINFO {
  FOURCC ckid;
  // Counts the data only, without the 8-byte header or the pad byte that follows an odd size.
  DWORD cksize;
  FOURCC fccType;
  DWORD dwDataOffset;
  DWORD dwFlags;
};
typedef MMCKINFO* LPMMCKINFO;
typedef const MMCKINFO* LPCMMCKINFO;

// The first character goes in the lowest byte, so 'R','I','F','F' gives 0x46464952, which matches
// the file's bytes when read as a little-endian DWORD. Going through BYTE first keeps a negative
// char from sign-extending over the other characters.
constexpr FOURCC mmioFOURCC(char a, char b, char c, char d) {
  return static_cast<FOURCC>(static_cast<BYTE>(a)) | static_cast<FOURCC>(static_cast<BYTE>(b)) << 8 |
         static_cast<FOURCC>(static_cast<BYTE>(c)) << 16 | static_cast<FOURCC>(static_cast<BYTE>(d)) << 24;
}

constexpr DWORD MMIO_READ = 0x0;
constexpr DWORD MMIO_WRITE = 0x1;
constexpr DWORD MMIO_READWRITE = 0x2;
constexpr DWORD MMIO_ALLOCBUF = 0x10000;
constexpr UINT MMIO_FINDCHUNK = 0x10;
constexpr UINT MMIO_FINDRIFF = 0x20;
constexpr UINT MMIO_FINDLIST = 0x40;
constexpr DWORD MMIO_DIRTY = 0x10000000;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT MMIOERR_CANNOTREAD = 259;
constexpr MMRESULT MMIOERR_CANNOTSEEK = 262;
constexpr MMRESULT MMIOERR_CHUNKNOTFOUND = 265;

HMMIO mmioOpenA(LPSTR file_name, LPMMIOINFO info, DWORD flags);
// With a find flag, the caller puts the wanted ckid, or fccType for a RIFF or LIST search, in the
// record before the call.
MMRESULT mmioDescend(HMMIO file, LPMMCKINFO chunk, LPCMMCKINFO parent, UINT flags);
LONG mmioRead(HMMIO file, HPSTR buffer, LONG count);
// Origins as for fseek (SEEK_SET, SEEK_CUR, SEEK_END); the new position, or -1.
LONG mmioSeek(HMMIO file, LONG offset, int origin);
// Needs the record filled by the matching descend, and moves to the end of that chunk so the next
// sibling can be found.
MMRESULT mmioAscend(HMMIO file, LPMMCKINFO chunk, UINT flags);
MMRESULT mmioClose(HMMIO file, UINT flags);

}  // namespace winplat

namespace zorv {
using winplat::FOURCC;
using winplat::HMMIO;
using winplat::HPSTR;
using winplat::MMCKINFO;
using winplat::MMIO_ALLOCBUF;
using winplat::MMIO_FINDCHUNK;
using winplat::MMIO_FINDRIFF;
using winplat::mmioAscend;
using winplat::mmioClose;
using winplat::mmioDescend;
using winplat::mmioFOURCC;
using winplat::mmioOpenA;
using winplat::mmioRead;
using winplat::mmioSeek;
using winplat::MMRESULT;
using winplat::MMSYSERR_NOERROR;
}  // namespace zorv
#endif
