// The scripted DirectSound behind zorvfake/dsound.h.
#include <zorvfake/dsound.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>

#include "dsound_defaults.h"

namespace zorvfake {
namespace dsound {
namespace {
using namespace winplat;

// Queued results by bare method name. The fake buffers share the queues: a result queued for
// "Play" goes to whichever buffer plays next.
std::map<std::string, std::deque<HRESULT>> results;
// Bytes by buffer number, kept apart from the buffer objects so that a test can still read them
// after the buffer is released. They go at reset.
std::map<int, std::vector<unsigned char>> storage;
// Longest first region a Lock returns. The default is the largest DWORD, so no lock is split.
DWORD lock_split = 0xFFFFFFFFu;
// The first two count live objects and fall in the destructors; created only grows until reset and
// numbers the buffers from 1.
int devices, buffers, created;
DSBUFFERDESC description;
WAVEFORMATEX format;

HRESULT next_result(const std::string& function) {
  auto it = results.find(function);
  if (it == results.end() || it->second.empty()) return DS_OK;
  HRESULT r = it->second.front();
  it->second.pop_front();
  return r;
}

std::string hex(uint64_t v) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(v));
  return text;
}

// Journals "b<n>.<call>" and returns the queued result.
class FakeBuffer final : public SoundBufferDefaults {
 public:
  explicit FakeBuffer(int number) : number_(number) {}

  // The fallback stands in for DS_OK when nothing is queued.
  HRESULT QueryInterface(REFIID, LPVOID*) override { return note("QueryInterface()", E_NOINTERFACE); }
  ULONG AddRef() override {
    // The journal entry also uses up a result queued for this name, but the caller still gets the
    // reference count.
    note("AddRef()");
    return SoundBufferDefaults::AddRef();
  }
  ULONG Release() override {
    // Noted first, because the base Release may destroy this object and number_ with it.
    note("Release()");
    return SoundBufferDefaults::Release();
  }
  // The getters journal the call and leave the caller's variables untouched.
  HRESULT GetCaps(LPDSBCAPS) override { return note("GetCaps()"); }
  HRESULT GetCurrentPosition(LPDWORD, LPDWORD) override { return note("GetCurrentPosition()"); }
  HRESULT GetFormat(LPWAVEFORMATEX, DWORD, LPDWORD) override { return note("GetFormat()"); }
  HRESULT GetVolume(LPLONG) override { return note("GetVolume()"); }
  HRESULT GetPan(LPLONG) override { return note("GetPan()"); }
  HRESULT GetFrequency(LPDWORD) override { return note("GetFrequency()"); }
  HRESULT GetStatus(LPDWORD) override { return note("GetStatus()"); }
  HRESULT Initialize(IDirectSound*, LPCDSBUFFERDESC) override { return note("Initialize()"); }
  // The offset is journaled but does not move the regions, which start at the first byte of
  // storage. With a split of 60, a lock of 100 bytes gives 60 bytes and then 40 from byte 60 on. A
  // queued failure returns before the outputs are written.
  HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* audio1, LPDWORD bytes1, LPVOID* audio2, LPDWORD bytes2,
               DWORD flags) override {
    std::string args = std::to_string(offset) + "," + std::to_string(bytes) + "," + std::to_string(flags) +
                       (audio1 && bytes1 && audio2 && bytes2 ? "" : ",null-out");
    HRESULT r = note("Lock(" + args + ")");
    if (FAILED(r)) return r;
    auto& data = storage[number_];
    DWORD first = bytes < lock_split ? bytes : lock_split;
    *audio1 = data.data();
    *bytes1 = first;
    *audio2 = first < bytes ? data.data() + first : nullptr;
    *bytes2 = bytes - first;
    return r;
  }
  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override {
    return note("Play(" + std::to_string(reserved) + "," + std::to_string(priority) + "," + std::to_string(flags) +
                ")");
  }
  HRESULT SetCurrentPosition(DWORD position) override {
    return note("SetCurrentPosition(" + std::to_string(position) + ")");
  }
  HRESULT SetFormat(LPCWAVEFORMATEX) override { return note("SetFormat()"); }
  HRESULT SetVolume(LONG volume) override { return note("SetVolume(" + std::to_string(volume) + ")"); }
  HRESULT SetPan(LONG pan) override { return note("SetPan(" + std::to_string(pan) + ")"); }
  HRESULT SetFrequency(DWORD f) override { return note("SetFrequency(" + std::to_string(f) + ")"); }
  HRESULT Stop() override { return note("Stop()"); }
  HRESULT Unlock(LPVOID audio1, DWORD bytes1, LPVOID audio2, DWORD bytes2) override {
    // Pointers are journaled as words because addresses differ from run to run. The lock split at
    // 60 above ends as "b1.Unlock(start,60,second,40)".
    auto& data = storage[number_];
    std::string first = audio1 == data.data() ? "start" : "other";
    std::string second = audio2 ? "second" : "null";
    return note("Unlock(" + first + "," + std::to_string(bytes1) + "," + second + "," + std::to_string(bytes2) + ")");
  }
  HRESULT Restore() override { return note("Restore()"); }

 private:
  ~FakeBuffer() override { --buffers; }
  HRESULT note(const std::string& call, HRESULT fallback = DS_OK) {
    journal().push_back("b" + std::to_string(number_) + "." + call);
    // The queue's key is the text before the parenthesis: "SetPan(5)" looks up "SetPan".
    std::string function = call.substr(0, call.find('('));
    auto it = results.find(function);
    // The queue is checked here first, as next_result answers DS_OK for an empty one and would
    // hide the fallback.
    return it == results.end() || it->second.empty() ? fallback : next_result(function);
  }
  int number_;
};

// Journals under plain names, without a number. The methods inherited from DirectSoundDefaults
// give their fixed answers and touch neither journal nor queues.
class FakeDevice final : public DirectSoundDefaults {
 public:
  ULONG Release() override {
    journal().push_back("device.Release()");
    return DirectSoundDefaults::Release();
  }
  HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* out, LPUNKNOWN outer) override {
    // Recorded before the result is known, so a test can inspect a refused request too. The format
    // is copied separately and the pointer cleared, since the caller's structure may be gone when
    // the test looks. Without a format, the last one recorded stays.
    std::memcpy(&description, desc, sizeof description);
    description.lpwfxFormat = nullptr;
    if (desc->lpwfxFormat) std::memcpy(&format, desc->lpwfxFormat, sizeof format);
    journal().push_back("CreateSoundBuffer(size=" + std::to_string(desc->dwSize) + ",flags=" + hex(desc->dwFlags) +
                        ",bytes=" + std::to_string(desc->dwBufferBytes) +
                        ",reserved=" + std::to_string(desc->dwReserved) + (outer ? ",outer)" : ",null)"));
    HRESULT r = next_result("CreateSoundBuffer");
    // Only failure codes stop here; another success code still creates the buffer and is passed
    // on.
    if (FAILED(r)) return r;
    ++buffers;
    ++created;
    storage[created].assign(desc->dwBufferBytes, 0);
    *out = new FakeBuffer(created);
    return r;
  }
  HRESULT SetCooperativeLevel(HWND window, DWORD level) override {
    journal().push_back("SetCooperativeLevel(" + hex(reinterpret_cast<uintptr_t>(window)) + "," +
                        std::to_string(level) + ")");
    return next_result("SetCooperativeLevel");
  }

 private:
  ~FakeDevice() override { --devices; }
};
}  // namespace

// Leaves devices and buffers alone: objects still alive will count themselves down later, and
// clearing the counts would drive them negative.
void reset() {
  journal().clear();
  results.clear();
  storage.clear();
  lock_split = 0xFFFFFFFFu;
  created = 0;
  std::memset(&description, 0, sizeof description);
  std::memset(&format, 0, sizeof format);
}
// Results are handed out in the order queued, one per call; after the last, calls fall back to
// their usual answer.
void queue_result(const std::string& function, HRESULT result) { results[function].push_back(result); }
void set_lock_split(DWORD first_region) { lock_split = first_region; }
int live_devices() { return devices; }
int live_buffers() { return buffers; }
DSBUFFERDESC last_description() { return description; }
WAVEFORMATEX last_format() { return format; }
// Returns a copy. A number never created gives an empty vector.
std::vector<unsigned char> contents(int n) { return storage[n]; }

}  // namespace dsound
}  // namespace zorvfake

namespace winplat {
// Has the same name and signature as the software device's entry point, so a program links one or
// the other.
HRESULT DirectSoundCreate(LPCGUID device, LPDIRECTSOUND* out, LPUNKNOWN outer) {
  using namespace zorvfake::dsound;
  zorvfake::journal().push_back(std::string("DirectSoundCreate(") + (device ? "guid" : "null") + "," +
                                (out ? "out" : "null") + "," + (outer ? "outer" : "null") + ")");
  HRESULT r = next_result("DirectSoundCreate");
  if (FAILED(r)) {
    if (out) *out = nullptr;
    return r;
  }
  ++devices;
  *out = new FakeDevice;
  return r;
}
}  // namespace winplat
