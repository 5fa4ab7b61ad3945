// The scripted mmio behind zorvfake/mmio.h.
#include <zorvfake/mmio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>

namespace zorvfake {
namespace mmio {
namespace {
// Plays the multimedia file calls from a script, with no real file behind them. Each call goes
// into the journal, then takes the next result queued under its own name, or a default when none
// is queued. Descending fills in the chunk from the sizes set beforehand and tracks the furthest
// chunk end, which seeking from the end falls back on. No position is kept, so reads hand out the
// queued bytes in order wherever the caller has sought. reset() clears the script and the open
// count but leaves the journal alone.
std::map<std::string, std::deque<long>> results;
std::deque<std::string> reads;
std::map<winplat::FOURCC, winplat::DWORD> sizes;
int opened;
int file_token;
long file_size = -1;  // -1: the file ends where the last chunk found ends
long chunks_end = 0;

// Leaves *result untouched when nothing is queued, so callers put their default there first.
bool next_result(const std::string& function, long* result) {
  auto it = results.find(function);
  if (it == results.end() || it->second.empty()) return false;
  *result = it->second.front();
  it->second.pop_front();
  return true;
}

std::string fourcc(winplat::FOURCC v) {
  if (v == 0) return "0";
  std::string s(4, ' ');
  // Lowest byte first, which gives back the characters in the order mmioFOURCC took them.
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

std::string record(const winplat::MMCKINFO* ck) {
  if (!ck) return "null";
  char text[128];
  std::snprintf(text, sizeof text, "ckid=%s,size=%u,type=%s,offset=%u,flags=%u", fourcc(ck->ckid).c_str(), ck->cksize,
                fourcc(ck->fccType).c_str(), ck->dwDataOffset, ck->dwFlags);
  return text;
}
}  // namespace

void reset() {
  results.clear();
  reads.clear();
  sizes.clear();
  opened = 0;
  file_size = -1;
  chunks_end = 0;
}
void queue_result(const std::string& function, long result) { results[function].push_back(result); }
void queue_read(const std::string& bytes) { reads.push_back(bytes); }
void set_chunk_size(winplat::FOURCC id, winplat::DWORD size) { sizes[id] = size; }
void set_file_size(long size) { file_size = size; }
int open_files() { return opened; }

}  // namespace mmio
}  // namespace zorvfake

namespace winplat {
using namespace zorvfake::mmio;
using zorvfake::journal;

HMMIO mmioOpenA(LPSTR file_name, LPMMIOINFO info, DWORD flags) {
  char text[64];
  std::snprintf(text, sizeof text, ",%s,0x%x)", info ? "info" : "null", flags);
  journal().push_back(std::string("mmioOpenA(") + (file_name ? file_name : "null") + text);
  // Only a queued 0 makes the open fail, and then the open count stays as it was.
  long r = 1;
  next_result("mmioOpenA", &r);
  if (!r) return nullptr;
  ++opened;
  return reinterpret_cast<HMMIO>(&file_token);
}

MMRESULT mmioDescend(HMMIO file, LPMMCKINFO chunk, LPCMMCKINFO parent, UINT flags) {
  char text[32];
  std::snprintf(text, sizeof text, ",0x%x)", flags);
  // Recorded before the chunk is filled in, so the journal shows what the caller asked for.
  journal().push_back("mmioDescend(" + record(chunk) + ",parent=" + (parent ? fourcc(parent->ckid) : "null") + text);
  long r = 0;
  next_result("mmioDescend", &r);
  if (r == 0 && chunk) {
    // Set before the lookup, so a size scripted for RIFF is found whatever id the caller left
    // here.
    if (flags & MMIO_FINDRIFF) chunk->ckid = mmioFOURCC('R', 'I', 'F', 'F');
    auto it = sizes.find(chunk->ckid);
    DWORD fallback = chunk->ckid == mmioFOURCC('f', 'm', 't', ' ')   ? 16
                     : chunk->ckid == mmioFOURCC('d', 'a', 't', 'a') ? 8
                                                                     : 100;
    chunk->cksize = it != sizes.end() ? it->second : fallback;
    chunk->dwDataOffset = 12;
    // Keeps the maximum: 'fmt ' at its default 16 ends at 28, and a later 'data' of 8, ending at
    // 20, leaves it there.
    chunks_end = std::max(chunks_end, 12 + static_cast<long>(chunk->cksize));
  }
  return static_cast<MMRESULT>(r);
}

LONG mmioRead(HMMIO file, HPSTR buffer, LONG count) {
  journal().push_back("mmioRead(" + std::to_string(count) + ")");
  long r = count;
  bool scripted = next_result("mmioRead", &r);
  // One queued entry is used up per read, even when the count is scripted. With 10 bytes queued
  // and a count of 4, 4 are copied and the other 6 are dropped.
  if (!reads.empty()) {
    const std::string bytes = reads.front();
    reads.pop_front();
    long n = std::min<long>(count, static_cast<long>(bytes.size()));
    if (buffer && n > 0) std::memcpy(buffer, bytes.data(), static_cast<size_t>(n));
    if (!scripted) r = n;
  }
  return static_cast<LONG>(r);
}

LONG mmioSeek(HMMIO file, LONG offset, int origin) {
  journal().push_back("mmioSeek(" + std::to_string(offset) + "," + std::to_string(origin) + ")");
  long r = origin == SEEK_END ? (file_size < 0 ? chunks_end : file_size) + offset : offset;
  next_result("mmioSeek", &r);
  return static_cast<LONG>(r);
}

MMRESULT mmioAscend(HMMIO file, LPMMCKINFO chunk, UINT flags) {
  journal().push_back("mmioAscend(" + std::to_string(flags) + ")");
  long r = 0;
  next_result("mmioAscend", &r);
  return static_cast<MMRESULT>(r);
}

MMRESULT mmioClose(HMMIO file, UINT flags) {
  journal().push_back("mmioClose(" + std::to_string(flags) + ")");
  // Counted as closed even when a failure is queued for the call.
  --opened;
  long r = 0;
  next_result("mmioClose", &r);
  return static_cast<MMRESULT>(r);
}

}  // namespace winplat
