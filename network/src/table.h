// The socket table shared by the connection and transfer code.
#pragma once

#include <zorvplat/winsock.h>

#include <atomic>

namespace zorv {

constexpr int kTableSize = 1024;
constexpr int kFirstHandle = 1;
constexpr int kLastHandle = kTableSize - 1;

// Marks an entry claimed by a search whose caller has not stored its socket
// yet: no search counts it as free, and no other call hands it to the platform.
constexpr SOCKET kHeldSocket = INVALID_SOCKET - 1;

struct Entry {
  // Read and written without the table lock by disconnect, transfers and
  // waits, so every access is atomic.
  std::atomic<SOCKET> socket{INVALID_SOCKET};
  std::atomic<int> mode{0};
  sockaddr_in address{};
};

extern Entry socket_table[kTableSize];

inline bool handle_valid(int handle) { return handle >= kFirstHandle && handle <= kLastHandle; }

// 0 when the handle is in range, else the bad-argument code, reported for where.
int check_socket_handle(const char* where, int handle);

// The socket to hand to the platform for a handle in range: a held entry has
// none yet, so it answers like a free one.
inline SOCKET platform_socket(int handle) {
  SOCKET s = socket_table[handle].socket.load(std::memory_order_acquire);
  return s == kHeldSocket ? INVALID_SOCKET : s;
}

}  // namespace zorv

namespace zorv {
// 1 from a successful zorv_net_init until zorv_net_kill.
extern std::atomic<int> initialised;
}  // namespace zorv
