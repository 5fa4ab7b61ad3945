// The socket table, start and shut-down, and opening and closing connections.
#include <zorv_net.h>

#include <cstring>

#include "report.h"
#include "status.h"
#include "table.h"

#ifdef _WIN32
// The SDK's sizes, 32-bit : 64-bit; a socket is a handle, as wide as a pointer.
constexpr bool kWin64 = sizeof(void*) == 8;
static_assert(sizeof(sockaddr_in) == 16, "sockaddr_in is 16 bytes");
static_assert(sizeof(INTERFACE_INFO) == 76, "INTERFACE_INFO is 76 bytes");
static_assert(FD_SETSIZE == 64, "fd_set holds 64 sockets");
static_assert(sizeof(SOCKET) == (kWin64 ? 8 : 4), "sockets are 32 bits (64 on 64-bit)");
#endif

namespace zorv {

Entry socket_table[kTableSize];
std::atomic<int> initialised{0};

int check_socket_handle(const char* where, int handle) {
  if (handle_valid(handle)) return 0;
  return fail(where, net_status::kBadArgument, "handle %d outside %d..%d", handle, kFirstHandle, kLastHandle);
}

namespace {

using namespace net_status;

constexpr int kMaxBacklog = 1024;
constexpr int kInterfaceRecords = 10;

CRITICAL_SECTION table_lock;

// The search for the lowest free entry, and with claim the claim of it, under
// the table lock; no platform call is made while the lock is held.
int find_free_entry(const char* where, bool claim) {
  if (!initialised.load(std::memory_order_acquire)) return fail(where, kNotInitialised, "not initialised");
  EnterCriticalSection(&table_lock);
  int found = kTableFull;
  for (int h = kFirstHandle; h <= kLastHandle; ++h) {
    if (socket_table[h].socket.load(std::memory_order_acquire) == INVALID_SOCKET) {
      if (claim) socket_table[h].socket.store(kHeldSocket, std::memory_order_relaxed);
      found = h;
      break;
    }
  }
  LeaveCriticalSection(&table_lock);
  if (found == kTableFull) return fail(where, kTableFull, "all %d handles are in use", kLastHandle);
  return found;
}

int claim_free_entry(const char* where) { return find_free_entry(where, true); }

// Gives a held entry back to the searches.
void release_entry(int handle) { socket_table[handle].socket.store(INVALID_SOCKET, std::memory_order_release); }

// Gives up an entry whose socket this call stored: frees the entry and closes
// the socket, unless another thread's disconnect (or kill) took them first;
// then they are its to close, and the entry may already be someone else's.
void abandon_entry(int handle, SOCKET s) {
  SOCKET expected = s;
  if (socket_table[handle].socket.compare_exchange_strong(expected, INVALID_SOCKET, std::memory_order_acq_rel))
    closesocket(s);
}

// Publishes the socket of a held entry; its address is written before this.
void store_socket(int handle, SOCKET s) { socket_table[handle].socket.store(s, std::memory_order_release); }

// Port numbers use their low 16 bits; a value whose low bits are 0 would ask
// for a port the caller cannot learn, so it counts as a bad port.
bool port_valid(int port) { return port >= 1 && (port & 0xFFFF) != 0; }

int bad_port(const char* where, int port) {
  if (port < 1) return fail(where, kBadArgument, "port %d below 1", port);
  return fail(where, kBadArgument, "port %d names port 0 (its low 16 bits)", port);
}

sockaddr_in address_of(u_long ip_network_order, int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = ip_network_order;
  a.sin_port = htons(static_cast<u_short>(port & 0xFFFF));
  return a;
}

sockaddr* as_sockaddr(sockaddr_in* a) { return reinterpret_cast<sockaddr*>(a); }

// Copies dotted text (at most 15 characters) with its terminating zero.
void copy_address_text(const char* text, char* destination) {
  int i = 0;
  for (; i < 15 && text[i] != '\0'; ++i) destination[i] = text[i];
  destination[i] = '\0';
}

}  // namespace

extern "C" {

ZORVNET_API int zorv_net_init(void) noexcept {
  if (initialised.load(std::memory_order_acquire)) return fail(__func__, kAlreadyInitialised, "already initialised");
  for (Entry& e : socket_table) e.socket.store(INVALID_SOCKET, std::memory_order_relaxed);
  WSADATA data;
  if (int refused = WSAStartup(MAKEWORD(2, 2), &data))
    return fail(__func__, kStartupFailed, "WSAStartup for version 2.2 refused: %s", socket_error_text(refused).text);
  InitializeCriticalSection(&table_lock);
  initialised.store(1, std::memory_order_release);
  return kStarted;
}

ZORVNET_API int zorv_net_kill(void) noexcept {
  if (!initialised.load(std::memory_order_acquire)) return fail(__func__, kNotInitialised, "not initialised");
  // Every entry is freed as its socket is closed, so an old handle can never
  // reach a descriptor the system hands out again later.
  for (Entry& e : socket_table) {
    SOCKET s = e.socket.exchange(INVALID_SOCKET, std::memory_order_acq_rel);
    if (s != INVALID_SOCKET && s != kHeldSocket) closesocket(s);
  }
  DeleteCriticalSection(&table_lock);
  initialised.store(0, std::memory_order_release);
  const int result = WSACleanup();
  if (result != 0) return fail(__func__, result, "WSACleanup refused: %s", last_socket_error().text);
  return result;
}

ZORVNET_API int zorv_avail_socket(void) noexcept { return find_free_entry(__func__, false); }

ZORVNET_API int zorv_connect(const char* address, int port) noexcept {
  int h = claim_free_entry(__func__);
  if (h < 0) return h;
  if (!address || !port_valid(port)) {
    release_entry(h);
    return address ? bad_port(__func__, port) : fail(__func__, kBadArgument, "address is null");
  }
  Entry& e = socket_table[h];
  e.address = address_of(inet_addr(address), port);
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  if (s == INVALID_SOCKET) {
    const CodeText why = last_socket_error();
    release_entry(h);
    return fail(__func__, kSocketFailed, "socket refused: %s", why.text);
  }
  store_socket(h, s);
  if (connect(s, as_sockaddr(&e.address), sizeof e.address) == SOCKET_ERROR) {
    const CodeText why = last_socket_error();
    abandon_entry(h, s);
    // inet_addr reads dotted IPv4 text only: a name is never looked up.
    const bool dotted = e.address.sin_addr.s_addr != INADDR_NONE || std::strcmp(address, "255.255.255.255") == 0;
    return fail(__func__, kConnectFailed, "connect to %.64s port %d refused: %s%s", address, port & 0xFFFF, why.text,
                dotted ? "" : ": not a dotted IPv4 address (no name is looked up)");
  }
  return h;
}

ZORVNET_API int zorv_listen(int port, int backlog) noexcept {
  int h = claim_free_entry(__func__);
  if (h < 0) return h;
  if (!port_valid(port) || backlog < 1 || backlog > kMaxBacklog) {
    release_entry(h);
    if (!port_valid(port)) return bad_port(__func__, port);
    return fail(__func__, kBadArgument, "backlog %d outside 1..%d", backlog, kMaxBacklog);
  }
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  if (s == INVALID_SOCKET) {
    const CodeText why = last_socket_error();
    release_entry(h);
    return fail(__func__, kSocketFailed, "socket refused: %s", why.text);
  }
  Entry& e = socket_table[h];
  e.address = address_of(htonl(INADDR_ANY), port);
  store_socket(h, s);
  if (bind(s, as_sockaddr(&e.address), sizeof e.address) == SOCKET_ERROR) {
    const CodeText why = last_socket_error();
    abandon_entry(h, s);
    return fail(__func__, kBindFailed, "bind to port %d refused: %s", port & 0xFFFF, why.text);
  }
  if (listen(s, backlog) == SOCKET_ERROR) {
    const CodeText why = last_socket_error();
    abandon_entry(h, s);
    return fail(__func__, kListenFailed, "listen on port %d refused: %s", port & 0xFFFF, why.text);
  }
  return h;
}

ZORVNET_API int zorv_accept(int listening_handle) noexcept {
  if (!initialised.load(std::memory_order_acquire)) return fail(__func__, kNotInitialised, "not initialised");
  if (int status = check_socket_handle(__func__, listening_handle)) return status;
  int h = claim_free_entry(__func__);
  if (h < 0) return h;
  Entry& e = socket_table[h];
  int length = sizeof e.address;
  SOCKET s = accept(platform_socket(listening_handle), as_sockaddr(&e.address), &length);
  if (s == INVALID_SOCKET) {
    const CodeText why = last_socket_error();
    release_entry(h);
    return fail(__func__, kAcceptFailed, "accept on handle %d refused: %s", listening_handle, why.text);
  }
  store_socket(h, s);
  return h;
}

ZORVNET_API int zorv_disconnect(int handle) noexcept {
  if (int status = check_socket_handle(__func__, handle)) return status;
  Entry& e = socket_table[handle];
  // Freed before the close, and only by the caller that swapped the socket
  // out, so two disconnects of one handle close its socket once. A held entry
  // belongs to a call still opening it and is left alone.
  SOCKET s = e.socket.load(std::memory_order_acquire);
  for (;;) {
    if (s == kHeldSocket) return fail(__func__, kBadArgument, "handle %d is still being opened", handle);
    if (s == INVALID_SOCKET) break;
    if (e.socket.compare_exchange_weak(s, INVALID_SOCKET, std::memory_order_acq_rel)) break;
  }
  if (closesocket(s) == SOCKET_ERROR)
    return fail(__func__, kBadArgument, "closesocket on handle %d%s refused: %s", handle,
                s == INVALID_SOCKET ? " (free)" : "", last_socket_error().text);
  return 0;
}

ZORVNET_API int zorv_net_chmode(int handle, int mode) noexcept {
  if (int status = check_socket_handle(__func__, handle)) return status;
  if (mode != 0 && mode != 1)
    return fail(__func__, kBadArgument, "mode %d, only 0 (blocking) and 1 (non-blocking)", mode);
  u_long non_blocking = static_cast<u_long>(mode);
  if (ioctlsocket(platform_socket(handle), FIONBIO, &non_blocking) == SOCKET_ERROR)
    return fail(__func__, kModeFailed, "ioctlsocket FIONBIO on handle %d refused: %s", handle,
                last_socket_error().text);
  socket_table[handle].mode.store(mode, std::memory_order_relaxed);
  return mode;
}

ZORVNET_API const char* zorv_net_getpeer(int handle) noexcept {
  if (!handle_valid(handle)) return fail.null(__func__, "handle %d outside %d..%d", handle, kFirstHandle, kLastHandle);
  SOCKET s = socket_table[handle].socket.load(std::memory_order_acquire);
  if (s == INVALID_SOCKET || s == kHeldSocket) return fail.null(__func__, "handle %d is not connected", handle);
  return inet_ntoa(socket_table[handle].address.sin_addr);
}

ZORVNET_API int zorv_net_get_local_IP(char* destination) noexcept {
  if (!destination) return fail(__func__, kBadArgument, "destination is null");
  SOCKET query = WSASocketA(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, 0);
  if (query == INVALID_SOCKET) return fail(__func__, kSocketFailed, "WSASocketA refused: %s", last_socket_error().text);
  INTERFACE_INFO list[kInterfaceRecords];
  DWORD returned = 0;
  if (WSAIoctl(query, SIO_GET_INTERFACE_LIST, nullptr, 0, list, sizeof list, &returned, nullptr, nullptr) ==
      SOCKET_ERROR) {
    const CodeText why = last_socket_error();
    closesocket(query);
    return fail(__func__, kSocketFailed, "WSAIoctl SIO_GET_INTERFACE_LIST refused: %s", why.text);
  }
  closesocket(query);
  DWORD n = returned / sizeof(INTERFACE_INFO);
  if (n > static_cast<DWORD>(kInterfaceRecords)) n = kInterfaceRecords;
  // The platform lists loopback first: prefer an interface that is up and
  // reaches other machines, and fall back to the first one with an address.
  for (int pass = 0; pass < 2; ++pass) {
    for (DWORD i = 0; i < n; ++i) {
      const u_long flags = list[i].iiFlags;
      if (pass == 0 && (!(flags & IFF_UP) || (flags & IFF_LOOPBACK))) continue;
      const char* text = inet_ntoa(list[i].iiAddress.AddressIn.sin_addr);
      if (text) {
        copy_address_text(text, destination);
        return kStarted;
      }
    }
  }
  return kStarted;
}

}  // extern "C"
}  // namespace zorv
