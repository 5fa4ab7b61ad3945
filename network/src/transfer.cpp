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

// Adds a socket unless the set already holds it; false when the set is full.
bool add_to_set(fd_set& set, SOCKET s) {
  for (SetCount i = 0; i < set.fd_count; ++i)
    if (set.fd_array[i] == s) return true;
  if (set.fd_count >= kSetCapacity) return false;
  set.fd_array[set.fd_count++] = s;
  return true;
}

// How many handles found the set full.
int add_all(fd_set& set, const Watched* watched, int n) {
  int left_out = 0;
  for (int i = 0; i < n; ++i) left_out += add_to_set(set, watched[i].socket) ? 0 : 1;
  return left_out;
}

// The first free handle of a list, with the list's name, for a refused wait's cause.
struct FreeHandle {
  const char* list;
  int handle;
};

FreeHandle first_free(const Watched* reads, int nr, const Watched* writes, int nw, const Watched* accepts, int na) {
  const struct {
    const char* name;
    const Watched* watched;
    int n;
  } lists[] = {{"read", reads, nr}, {"write", writes, nw}, {"accept", accepts, na}};
  for (const auto& list : lists)
    for (int i = 0; i < list.n; ++i)
      if (list.watched[i].socket == INVALID_SOCKET) return FreeHandle{list.name, list.watched[i].handle};
  return FreeHandle{nullptr, 0};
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

// For a refused transfer: the note that the handle holds no connection.
const char* free_note(int handle) {
  return platform_socket(handle) == INVALID_SOCKET ? ": the handle is free (never opened, or disconnected)" : "";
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
  const int reads_left_out = add_all(read_set, reads, nr) + add_all(read_set, accepts, na);
  const int writes_left_out = add_all(write_set, writes, nw);
  if (reads_left_out > 0)
    fail.warn(__func__,
              "the read and accept lists hold %d handles: only the first %d are watched, %d never end the "
              "wait and come back not ready",
              nr + na, static_cast<int>(kSetCapacity), reads_left_out);
  if (writes_left_out > 0)
    fail.warn(__func__,
              "the write list holds %d handles: only the first %d are watched, %d never end the wait and "
              "come back not ready",
              nw, static_cast<int>(kSetCapacity), writes_left_out);
  if (total == 0) fail.warn(__func__, "no handle in any list: the wait has nothing to end it and no timeout");

  int result = select(0, &read_set, &write_set, &except_set, nullptr);
  if (result == 0) {
    result = fail(__func__, kNothingReady, "select returned with nothing ready");
  } else if (result == SOCKET_ERROR) {
    const CodeText why = last_socket_error();
    const FreeHandle free = first_free(reads, nr, writes, nw, accepts, na);
    if (free.list)
      result = fail(__func__, kSocketFailed,
                    "select refused: %s: handle %d of the %s list is free (never opened, or "
                    "disconnected)",
                    why.text, free.handle, free.list);
    else
      result = fail(__func__, kSocketFailed, "select refused: %s", why.text);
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
  if (sent < 0) {
    const CodeText why = last_socket_error();
    return fail(__func__, kSendFailed, "send on handle %d refused: %s%s", handle, why.text, free_note(handle));
  }
  return sent;
}

ZORVNET_API int zorv_recv_msg(void* buffer, int size, int handle) noexcept {
  if (int status = check_transfer(__func__, buffer, "buffer", "size", size, handle)) return status;
  int received = recv(platform_socket(handle), static_cast<char*>(buffer), size, 0);
  if (received < 0) {
    const int error = WSAGetLastError();
    if (error == WSAEWOULDBLOCK)
      return fail(__func__, kNothingReady, "nothing to receive yet on non-blocking handle %d: WSAEWOULDBLOCK", handle);
    return fail(__func__, kReceiveFailed, "recv on handle %d refused: %s%s", handle, socket_error_text(error).text,
                free_note(handle));
  }
  return received;
}

}  // extern "C"
}  // namespace zorv
