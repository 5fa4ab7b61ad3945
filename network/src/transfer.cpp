// Readiness waits over many handles, and byte transfers.
#include <zorv_net.h>

#include <climits>
#include <cstdint>
#include <cstdlib>

#include "report.h"
#include "status.h"
#include "table.h"

namespace zorv {
namespace {

using namespace net_status;

// A handle of a caller's list as it stood on entry, with the socket it named.
struct Watched {
  int handle;
  SOCKET socket;
};

// The set's count type, whichever headers name it.
using SetCount = decltype(fd_set::fd_count);

// The platform's set capacity (64), taken from the record itself.
constexpr SetCount kSetCapacity = sizeof(fd_set::fd_array) / sizeof(fd_set::fd_array[0]);

// Lists up to this many handles in all are remembered without the heap.
constexpr int kLocalWatched = 3 * kSetCapacity;

int count_of(const int* list, const int* count) { return list ? *count : 0; }

// 0 when a list comes with its count (or neither comes) and holds handles in
// range only, else the bad-argument code, reported.
int check_list(const char* where, const char* name, const int* list, const int* count) {
  if ((list == nullptr) != (count == nullptr))
    return fail(where, kBadArgument, "the %s list is %s but its count is %s", name, list ? "given" : "null",
                count ? "given" : "null");
  if (!list) return 0;
  if (*count < 0) return fail(where, kBadArgument, "the %s count %d is below 0", name, *count);
  for (int i = 0; i < *count; ++i)
    if (!handle_valid(list[i]))
      return fail(where, kBadArgument, "the %s list holds handle %d, outside %d..%d", name, list[i], kFirstHandle,
                  kLastHandle);
  return 0;
}

void remember(const int* list, int n, Watched* out) {
  for (int i = 0; i < n; ++i) out[i] = Watched{list[i], platform_socket(list[i])};
}

// Adds a socket unless the set already holds it or is full.
void add_to_set(fd_set& set, SOCKET s) {
  for (SetCount i = 0; i < set.fd_count; ++i)
    if (set.fd_array[i] == s) return;
  if (set.fd_count < kSetCapacity) set.fd_array[set.fd_count++] = s;
}

void add_all(fd_set& set, const Watched* watched, int n) {
  for (int i = 0; i < n; ++i) add_to_set(set, watched[i].socket);
}

// Moves the ready handles of a list to its front; the count becomes their number.
int rewrite(int* list, int* count, const Watched* watched, int n, fd_set& set) {
  if (!list) return 0;
  int written = 0;
  for (int i = 0; i < n; ++i)
    if (__WSAFDIsSet(watched[i].socket, &set)) list[written++] = watched[i].handle;
  *count = written;
  return written;
}

// 0 when a transfer may go to the platform, else its code, reported.
int check_transfer(const char* where, const void* bytes, const char* bytes_name, const char* count_name, int count,
                   int handle) {
  if (!initialised.load(std::memory_order_acquire)) return fail(where, kNotInitialised, "not initialised");
  if (int status = check_socket_handle(where, handle)) return status;
  if (!bytes) return fail(where, kBadArgument, "%s is null", bytes_name);
  if (count < 1) return fail(where, kBadArgument, "%s %d below 1", count_name, count);
  return 0;
}

}  // namespace

extern "C" {

ZORVNET_API int zorv_net_multiplex(int* read_list, int* write_list, int* accept_list, int* read_count, int* write_count,
                                   int* accept_count) noexcept {
  if (int status = check_list(__func__, "read", read_list, read_count)) return status;
  if (int status = check_list(__func__, "write", write_list, write_count)) return status;
  if (int status = check_list(__func__, "accept", accept_list, accept_count)) return status;

  const int nr = count_of(read_list, read_count);
  const int nw = count_of(write_list, write_count);
  const int na = count_of(accept_list, accept_count);
  // Three counts near INT_MAX (lists that share storage) overflow a 32-bit size.
  const unsigned long long total = 0ull + nr + nw + na;
  Watched local[kLocalWatched];
  Watched* watched = local;
  if (total > static_cast<unsigned long long>(kLocalWatched)) {
    if (total > SIZE_MAX / sizeof(Watched) ||
        !(watched = static_cast<Watched*>(std::malloc(static_cast<size_t>(total) * sizeof(Watched)))))
      return fail(__func__, kSocketFailed, "no memory to watch %llu handles", total);
  }
  Watched* reads = watched;
  Watched* writes = reads + nr;
  Watched* accepts = writes + nw;
  remember(read_list, nr, reads);
  remember(write_list, nw, writes);
  remember(accept_list, na, accepts);

  fd_set read_set, write_set, except_set;
  read_set.fd_count = write_set.fd_count = except_set.fd_count = 0;
  add_all(read_set, reads, nr);
  add_all(read_set, accepts, na);
  add_all(write_set, writes, nw);

  int result = select(0, &read_set, &write_set, &except_set, nullptr);
  if (result == 0) {
    result = fail(__func__, kNothingReady, "select returned with nothing ready");
  } else if (result == SOCKET_ERROR) {
    result = fail(__func__, kSocketFailed, "select refused: %s", last_socket_error().text);
  } else {
    long long ready = rewrite(read_list, read_count, reads, nr, read_set);
    ready += rewrite(write_list, write_count, writes, nw, write_set);
    ready += rewrite(accept_list, accept_count, accepts, na, read_set);
    result = ready > INT_MAX ? INT_MAX : static_cast<int>(ready);
  }
  if (watched != local) std::free(watched);
  return result;
}

ZORVNET_API int zorv_send_msg(const void* data, int length, int handle) noexcept {
  if (int status = check_transfer(__func__, data, "data", "length", length, handle)) return status;
  int sent = send(platform_socket(handle), static_cast<const char*>(data), length, 0);
  if (sent < 0) return fail(__func__, kSendFailed, "send on handle %d refused: %s", handle, last_socket_error().text);
  return sent;
}

ZORVNET_API int zorv_recv_msg(void* buffer, int size, int handle) noexcept {
  if (int status = check_transfer(__func__, buffer, "buffer", "size", size, handle)) return status;
  int received = recv(platform_socket(handle), static_cast<char*>(buffer), size, 0);
  if (received < 0) {
    const int error = WSAGetLastError();
    if (error == WSAEWOULDBLOCK)
      return fail(__func__, kNothingReady, "nothing to receive yet on non-blocking handle %d: WSAEWOULDBLOCK", handle);
    return fail(__func__, kReceiveFailed, "recv on handle %d refused: %s", handle, socket_error_text(error).text);
  }
  return received;
}

}  // extern "C"
}  // namespace zorv
