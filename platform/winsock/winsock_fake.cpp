// The scripted Winsock and critical sections behind zorvfake/winsock.h.
#include <zorvfake/winsock.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <new>

namespace zorvfake {
namespace winsock {
namespace {

// Plays the network and the critical sections from memory: a call is noted in a shared list, then
// answered from what the test queued under the function's name, or by a default when nothing is
// queued. For select, recv and WSAIoctl such a queued result outranks their own scripts, bytes and
// interface records. One mutex covers the recording and the answer, while a count per thread marks
// calls made inside a critical section. Tests call reset to start afresh, queue answers, run the
// library and then read the recorded calls.
struct Queued {
  long long result;
  // Becomes the calling thread's last error when the result is handed out, even for a successful
  // result, so 0 clears an earlier error.
  int error;
};
struct SelectScript {
  std::vector<winplat::SOCKET> readable, writable;
  // -2 asks for the number of sockets left in the sets; any other value is returned as it stands.
  int result;
};

// Not recursive: record, next, next_or, new_socket and address_call expect their caller to hold it
// and must not lock it themselves.
std::mutex guard;  // the fake may be called from several threads
std::vector<Call> recorded;
std::map<std::string, std::deque<Queued>> queued;
std::deque<SelectScript> select_scripts;
std::deque<std::string> recv_data;
std::map<std::string, std::deque<std::function<void()>>> actions;
std::vector<Interface> interfaces;
winplat::u_long peer_ip = 0;
winplat::u_short peer_port = 0;
winplat::SOCKET next_socket = 100;
// Per thread, so a section entered on one thread does not mark the calls of another.
thread_local int held_sections = 0;

// The reference points into the vector and is good only until the next record. Callers fill in the
// remaining fields through it while still holding the guard.
Call& record(const char* function) {
  Call c;
  c.function = function;
  c.lock_held = held_sections > 0;
  recorded.push_back(c);
  return recorded.back();
}

// Takes the oldest answer queued for the function. With none, it returns false and leaves both
// *result and the last error untouched.
bool next(const std::string& function, long long* result) {
  auto it = queued.find(function);
  if (it == queued.end() || it->second.empty()) return false;
  *result = it->second.front().result;
  winplat::SetLastError(static_cast<winplat::DWORD>(it->second.front().error));
  it->second.pop_front();
  return true;
}

// Outside the fake's own lock: the action calls back into the library.
void run_action(const std::string& function) {
  std::function<void()> action;
  {
    std::lock_guard<std::mutex> lock(guard);
    auto it = actions.find(function);
    if (it == actions.end() || it->second.empty()) return;
    // Taken off the queue before it runs, so an action that calls the same function again does not
    // start itself a second time.
    action = std::move(it->second.front());
    it->second.pop_front();
  }
  action();
}

long long next_or(const std::string& function, long long fallback) {
  long long r;
  return next(function, &r) ? r : fallback;
}

// A queued value is returned as the socket, so -1 gives INVALID_SOCKET, and it uses up no number.
// Otherwise sockets count up from 100: 100, 101, 102.
winplat::SOCKET new_socket(const std::string& function) {
  long long r;
  if (next(function, &r)) return static_cast<winplat::SOCKET>(r);
  return next_socket++;
}

std::vector<winplat::SOCKET> members(const winplat::fd_set* set) {
  if (!set) return {};
  return std::vector<winplat::SOCKET>(set->fd_array, set->fd_array + set->fd_count);
}

// Narrows the set in place, keeping its own order: {5, 6, 7} with ready {7, 5} becomes {5, 7} and
// returns 2. The write position never passes the read position, so no unread entry is overwritten.
int keep(winplat::fd_set* set, const std::vector<winplat::SOCKET>& ready) {
  if (!set) return 0;
  winplat::u_int kept = 0;
  for (winplat::u_int i = 0; i < set->fd_count; ++i)
    for (winplat::SOCKET s : ready)
      if (set->fd_array[i] == s) {
        set->fd_array[kept++] = s;
        // Stops a socket listed twice in ready from being kept twice.
        break;
      }
  set->fd_count = kept;
  return static_cast<int>(kept);
}

}  // namespace

void reset() {
  std::lock_guard<std::mutex> lock(guard);
  recorded.clear();
  queued.clear();
  select_scripts.clear();
  recv_data.clear();
  actions.clear();
  interfaces.clear();
  peer_ip = 0;
  peer_port = 0;
  next_socket = 100;
  // Clears the last error of the calling thread only, as that value is held per thread.
  winplat::SetLastError(0);
}

void clear_calls() {
  std::lock_guard<std::mutex> lock(guard);
  recorded.clear();
}

// A live view, not a copy: later calls show up in it, and reset or clear_calls empties it.
const std::vector<Call>& calls() { return recorded; }

std::vector<std::string> names(bool with_locks) {
  std::vector<std::string> out;
  for (const Call& c : recorded)
    if (with_locks || c.function.find("CriticalSection") == std::string::npos) out.push_back(c.function);
  return out;
}

// Section calls are left out, since entering a nested section is itself recorded as made under a
// lock.
int calls_under_lock() {
  int n = 0;
  for (const Call& c : recorded)
    if (c.lock_held && c.function.find("CriticalSection") == std::string::npos) ++n;
  return n;
}

void queue_result(const std::string& function, long long result, int error) {
  std::lock_guard<std::mutex> lock(guard);
  queued[function].push_back(Queued{result, error});
}

void queue_select(const std::vector<winplat::SOCKET>& readable, const std::vector<winplat::SOCKET>& writable,
                  int result) {
  std::lock_guard<std::mutex> lock(guard);
  select_scripts.push_back(SelectScript{readable, writable, result});
}

// Both values go into the peer's sockaddr_in unchanged, so they must already be in network byte
// order.
void set_accept_peer(winplat::u_long ip, winplat::u_short port) {
  peer_ip = ip;
  peer_port = port;
}

void set_interfaces(const std::vector<Interface>& records) { interfaces = records; }

// Each string answers one recv, however much of it that call can hold.
void queue_recv_data(const std::string& bytes) { recv_data.push_back(bytes); }

// Only connect, bind and listen run these actions.
void run_during_next(const std::string& function, std::function<void()> action) {
  std::lock_guard<std::mutex> lock(guard);
  actions[function].push_back(std::move(action));
}

}  // namespace winsock
}  // namespace zorvfake

namespace winplat {
using namespace zorvfake::winsock;

// Critical sections: a held count per thread, so every other call can tell
// whether its caller holds one.
void InitializeCriticalSection(LPCRITICAL_SECTION cs) {
  std::lock_guard<std::mutex> lock(guard);
  std::memset(cs->storage, 0, sizeof cs->storage);
  record("InitializeCriticalSection");
}
void EnterCriticalSection(LPCRITICAL_SECTION) {
  std::lock_guard<std::mutex> lock(guard);
  record("EnterCriticalSection");
  // Raised after recording, and lowered before recording on leave, so the outermost enter and
  // leave both count as made without a lock.
  ++held_sections;
}
void LeaveCriticalSection(LPCRITICAL_SECTION) {
  std::lock_guard<std::mutex> lock(guard);
  --held_sections;
  record("LeaveCriticalSection");
}
void DeleteCriticalSection(LPCRITICAL_SECTION) {
  std::lock_guard<std::mutex> lock(guard);
  record("DeleteCriticalSection");
}

int WSAStartup(WORD version, LPWSADATA data) {
  std::lock_guard<std::mutex> lock(guard);
  record("WSAStartup").number = version;
  if (data) {
    std::memset(data, 0, sizeof *data);
    data->wVersion = version;
  }
  return static_cast<int>(next_or("WSAStartup", 0));
}

int WSACleanup() {
  std::lock_guard<std::mutex> lock(guard);
  record("WSACleanup");
  return static_cast<int>(next_or("WSACleanup", 0));
}

int WSAGetLastError() {
  std::lock_guard<std::mutex> lock(guard);
  record("WSAGetLastError");
  return static_cast<int>(GetLastError());
}

void WSASetLastError(int error) { SetLastError(static_cast<DWORD>(error)); }

SOCKET socket(int af, int type, int protocol) {
  std::lock_guard<std::mutex> lock(guard);
  Call& c = record("socket");
  c.af = af;
  c.type = type;
  c.protocol = protocol;
  c.socket = new_socket("socket");
  return c.socket;
}

SOCKET WSASocketA(int af, int type, int protocol, LPWSAPROTOCOL_INFOA info, GROUP group, DWORD flags) {
  std::lock_guard<std::mutex> lock(guard);
  Call& c = record("WSASocketA");
  c.af = af;
  c.type = type;
  c.protocol = protocol;
  c.pointers_null = info == nullptr;
  // Zero only when both group and flags are zero.
  c.number = static_cast<int>(group | flags);
  c.socket = new_socket("WSASocketA");
  return c.socket;
}

namespace {
int address_call(const char* function, SOCKET s, const sockaddr* name, int namelen) {
  Call& c = record(function);
  c.socket = s;
  c.number = namelen;
  // A null or too short name leaves the recorded address as it was, while namelen is recorded
  // regardless.
  if (name && namelen >= static_cast<int>(sizeof(sockaddr_in))) std::memcpy(&c.address, name, sizeof c.address);
  return static_cast<int>(next_or(function, 0));
}
}  // namespace

int connect(SOCKET s, const sockaddr* name, int namelen) {
  // Runs before the call is recorded, so whatever the action calls appears in the list ahead of
  // this connect.
  run_action("connect");
  std::lock_guard<std::mutex> lock(guard);
  return address_call("connect", s, name, namelen);
}

int bind(SOCKET s, const sockaddr* name, int namelen) {
  run_action("bind");
  std::lock_guard<std::mutex> lock(guard);
  return address_call("bind", s, name, namelen);
}

int listen(SOCKET s, int backlog) {
  run_action("listen");
  std::lock_guard<std::mutex> lock(guard);
  Call& c = record("listen");
  c.socket = s;
  c.number = backlog;
  return static_cast<int>(next_or("listen", 0));
}

SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen) {
  std::lock_guard<std::mutex> lock(guard);
  Call& c = record("accept");
  c.socket = s;
  // Read before it is overwritten below; -1 records a null addrlen.
  c.number = addrlen ? *addrlen : -1;
  SOCKET r = new_socket("accept");
  if (r != INVALID_SOCKET && addr && addrlen && *addrlen >= static_cast<int>(sizeof(sockaddr_in))) {
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_addr.s_addr = peer_ip;
    peer.sin_port = peer_port;
    std::memcpy(addr, &peer, sizeof peer);
    *addrlen = sizeof peer;
  }
  return r;
}

int closesocket(SOCKET s) {
  std::lock_guard<std::mutex> lock(guard);
  record("closesocket").socket = s;
  return static_cast<int>(next_or("closesocket", s == INVALID_SOCKET ? SOCKET_ERROR : 0));
}

int ioctlsocket(SOCKET s, long cmd, u_long* argp) {
  std::lock_guard<std::mutex> lock(guard);
  Call& c = record("ioctlsocket");
  c.socket = s;
  c.command = cmd;
  // The constant marks a null argp. The caller's value is only read, never written.
  c.argument = argp ? *argp : 0xDEADu;
  return static_cast<int>(next_or("ioctlsocket", 0));
}

int send(SOCKET s, const char* buf, int len, int flags) {
  std::lock_guard<std::mutex> lock(guard);
  Call& c = record("send");
  c.socket = s;
  c.number = flags;
  if (buf && len > 0) c.text.assign(buf, static_cast<size_t>(len));
  // By default the whole length counts as sent. A smaller queued result plays a partial send,
  // though the recorded text still holds the full buffer.
  return static_cast<int>(next_or("send", len));
}

int recv(SOCKET s, char* buf, int len, int flags) {
  std::lock_guard<std::mutex> lock(guard);
  Call& c = record("recv");
  c.socket = s;
  c.number = len;
  c.argument = static_cast<u_long>(flags);
  long long r;
  // A queued result returns without touching buf. With neither result nor bytes queued, recv gives
  // 0, which reads as end of stream.
  if (next("recv", &r)) return static_cast<int>(r);
  if (recv_data.empty()) return 0;
  std::string bytes = recv_data.front();
  recv_data.pop_front();
  // With 10 bytes queued and len 4, four are copied and returned; the other six went with the
  // popped entry.
  size_t n = bytes.size() < static_cast<size_t>(len) ? bytes.size() : static_cast<size_t>(len);
  std::memcpy(buf, bytes.data(), n);
  return static_cast<int>(n);
}

int select(int nfds, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, const timeval* timeout) {
  std::lock_guard<std::mutex> lock(guard);
  Call& c = record("select");
  c.number = nfds;
  // Copies taken before the sets are narrowed, so the record shows what the caller asked for.
  c.read_set = members(readfds);
  c.write_set = members(writefds);
  c.except_set = members(exceptfds);
  c.read_null = readfds == nullptr;
  c.write_null = writefds == nullptr;
  c.except_null = exceptfds == nullptr;
  c.timeout_null = timeout == nullptr;
  long long r;
  if (next("select", &r)) return static_cast<int>(r);
  // Without a script every listed socket counts as ready, and the sets stay as they were.
  if (select_scripts.empty()) return static_cast<int>(c.read_set.size() + c.write_set.size() + c.except_set.size());
  SelectScript script = select_scripts.front();
  select_scripts.pop_front();
  // Sockets in the script that the caller did not list are ignored, and the exception set always
  // ends up empty.
  int left = keep(readfds, script.readable) + keep(writefds, script.writable) + keep(exceptfds, {});
  return script.result == -2 ? left : script.result;
}

int __WSAFDIsSet(SOCKET s, fd_set* set) {
  std::lock_guard<std::mutex> lock(guard);
  record("__WSAFDIsSet").socket = s;
  for (u_int i = 0; set && i < set->fd_count; ++i)
    if (set->fd_array[i] == s) return 1;
  return 0;
}

int WSAIoctl(SOCKET s, DWORD code, LPVOID in, DWORD in_size, LPVOID out, DWORD out_size, LPDWORD returned,
             LPWSAOVERLAPPED overlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE completion) {
  std::lock_guard<std::mutex> lock(guard);
  Call& c = record("WSAIoctl");
  c.socket = s;
  c.command = static_cast<long>(code);
  c.number = static_cast<int>(in_size);
  c.out_size = out_size;
  c.pointers_null = !in && !overlapped && !completion;
  long long r;
  if (next("WSAIoctl", &r)) {
    if (returned) *returned = 0;
    return static_cast<int>(r);
  }
  const DWORD needed = static_cast<DWORD>(interfaces.size() * sizeof(INTERFACE_INFO));
  // Too little room yields WSAEFAULT and no records, with *returned set to 0 when given.
  if (!returned || out_size < needed) {
    if (returned) *returned = 0;
    SetLastError(WSAEFAULT);
    return SOCKET_ERROR;
  }
  INTERFACE_INFO* record_out = static_cast<INTERFACE_INFO*>(out);
  for (const Interface& i : interfaces) {
    std::memset(record_out, 0, sizeof *record_out);
    record_out->iiFlags = i.flags;
    record_out->iiAddress.AddressIn.sin_family = AF_INET;
    unsigned a = 0, b = 0, cc = 0, d = 0;
    std::sscanf(i.address, "%u.%u.%u.%u", &a, &b, &cc, &d);
    unsigned char bytes[4] = {static_cast<unsigned char>(a), static_cast<unsigned char>(b),
                              static_cast<unsigned char>(cc), static_cast<unsigned char>(d)};
    std::memcpy(&record_out->iiAddress.AddressIn.sin_addr.s_addr, bytes, 4);
    ++record_out;
  }
  *returned = needed;
  return 0;
}

u_long inet_addr(const char* text) {
  std::lock_guard<std::mutex> lock(guard);
  record("inet_addr").text = text ? text : "";
  long long r;
  if (next("inet_addr", &r)) return static_cast<unsigned long>(r);
  unsigned a, b, c, d;
  char extra;
  if (!text || std::sscanf(text, "%u.%u.%u.%u%c", &a, &b, &c, &d, &extra) != 4 || a > 255 || b > 255 || c > 255 ||
      d > 255)
    return INADDR_NONE;
  unsigned char bytes[4] = {static_cast<unsigned char>(a), static_cast<unsigned char>(b), static_cast<unsigned char>(c),
                            static_cast<unsigned char>(d)};
  u_long value;
  std::memcpy(&value, bytes, 4);
  return value;
}

char* inet_ntoa(in_addr address) {
  static thread_local char text[16];
  std::lock_guard<std::mutex> lock(guard);
  record("inet_ntoa").address.sin_addr = address;
  // Popped directly rather than through next, so the queued value is ignored and the last error
  // stays unchanged.
  if (!queued["inet_ntoa"].empty()) {
    queued["inet_ntoa"].pop_front();
    return nullptr;  // a queued result makes the conversion give no text
  }
  const unsigned char* b = reinterpret_cast<const unsigned char*>(&address.s_addr);
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
  return text;
}

u_short htons(u_short value) {
  std::lock_guard<std::mutex> lock(guard);
  record("htons").number = value;
  // Swaps the two bytes, 0x1F90 becoming 0x901F; the cast drops the bits that the shift pushed
  // above 16.
  return static_cast<u_short>((value << 8) | (value >> 8));
}

u_long htonl(u_long value) {
  std::lock_guard<std::mutex> lock(guard);
  record("htonl").argument = value;
  // Reverses the four bytes: 0x7F000001 becomes 0x0100007F.
  return ((value & 0xFFu) << 24) | ((value & 0xFF00u) << 8) | ((value >> 8) & 0xFF00u) | (value >> 24);
}

// Unlike htons and htonl, this and ntohl are not recorded and take no lock, as they touch no
// shared state.
u_short ntohs(u_short value) { return static_cast<u_short>((value << 8) | (value >> 8)); }
u_long ntohl(u_long value) {
  return ((value & 0xFFu) << 24) | ((value & 0xFF00u) << 8) | ((value >> 8) & 0xFF00u) | (value >> 24);
}

}  // namespace winplat
