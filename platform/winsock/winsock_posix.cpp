// Winsock 2 over POSIX sockets. A SOCKET is the descriptor itself. Where Linux
// answers differently from the platform, the platform's answer is given:
// select over a 64-entry fd_set built on poll(), accepted sockets inheriting
// non-blocking mode, listening again past TIME_WAIT, no SIGPIPE, persistent
// reset errors, WSA error codes per thread.
#include <zorvplat/winsock.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <thread>

// The platform's values, captured before the system headers define macros of
// the same names.
namespace {
namespace win {
constexpr int kAfInet = winplat::AF_INET;
constexpr int kSockStream = winplat::SOCK_STREAM;
constexpr int kSockDgram = winplat::SOCK_DGRAM;
constexpr long kFionbio = winplat::FIONBIO;
constexpr long kFionread = winplat::FIONREAD;
constexpr int kSetSize = winplat::kFdSetSize;
constexpr unsigned long kInaddrNone = winplat::INADDR_NONE;
constexpr winplat::u_long kIffUp = winplat::IFF_UP;
constexpr winplat::u_long kIffBroadcast = winplat::IFF_BROADCAST;
constexpr winplat::u_long kIffLoopback = winplat::IFF_LOOPBACK;
constexpr winplat::u_long kIffPointToPoint = winplat::IFF_POINTTOPOINT;
constexpr winplat::u_long kIffMulticast = winplat::IFF_MULTICAST;
}  // namespace win
}  // namespace

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#undef htons
#undef htonl
#undef ntohs
#undef ntohl

// The system's values, taken here, outside the platform's namespace whose
// constants share their names; glibc has them as enumerators, musl (the
// browser build's C library) as macros.
namespace {
namespace sys {
constexpr int kSockStream = SOCK_STREAM;
constexpr int kSockDgram = SOCK_DGRAM;
constexpr int kIpprotoTcp = IPPROTO_TCP;
constexpr unsigned kIffUp = IFF_UP;
constexpr unsigned kIffBroadcast = IFF_BROADCAST;
constexpr unsigned kIffLoopback = IFF_LOOPBACK;
constexpr unsigned kIffPointToPoint = IFF_POINTOPOINT;
constexpr unsigned kIffMulticast = IFF_MULTICAST;
}  // namespace sys
}  // namespace

namespace winplat {
namespace {

// Emscripten's sockets are WebSockets served from the page's main thread:
// connect never waits, recv, send and accept never block, and poll returns
// at once whatever its timeout. There the waits a socket in blocking mode
// makes on the platform are made here, polling while the main thread works.
#ifdef __EMSCRIPTEN__
constexpr bool kEmulatedWaits = true;
#else
constexpr bool kEmulatedWaits = false;
#endif
constexpr auto kPollStep = std::chrono::milliseconds(2);

// poll() that keeps to its timeout (negative: none) where the system's does not.
int wait_poll(::pollfd* fds, nfds_t count, int timeout_ms) {
  if (!kEmulatedWaits) return ::poll(fds, count, timeout_ms);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const int ready = ::poll(fds, count, 0);
    if (ready != 0 || timeout_ms == 0) return ready;
    if (timeout_ms > 0 && std::chrono::steady_clock::now() >= deadline) return 0;
    std::this_thread::sleep_for(kPollStep);
  }
}

// After a call on fd failed with error: true once a blocking socket is ready
// for events where the system would not have waited, so the call is made again.
bool waited(int fd, short events, int error) {
  if (!kEmulatedWaits || (error != EAGAIN && error != EWOULDBLOCK && error != EINPROGRESS)) return false;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_NONBLOCK)) return false;
  ::pollfd one = {fd, events, 0};
  return wait_poll(&one, 1, -1) > 0;
}

std::atomic<int> startup_count{0};
thread_local int last_error = 0;
thread_local char ntoa_text[16];

// What the stand-in knows of each descriptor it made. The platform reports a
// TCP socket that never connected or listened as not ready, where poll()
// reports it hung up.
// A closed socket stays kClosing until its descriptor is handed out again,
// so that a call it woke can tell its end from the peer's.
enum : uint8_t { kOther = 0, kFreshTcp = 1, kEngaged = 2, kClosing = 3 };
constexpr int kTrackedDescriptors = 1 << 16;
std::atomic<uint8_t> descriptor_kind[kTrackedDescriptors];

void set_kind(int fd, uint8_t kind) {
  if (fd >= 0 && fd < kTrackedDescriptors) descriptor_kind[fd].store(kind, std::memory_order_relaxed);
}
uint8_t kind_of(int fd) {
  if (fd < 0 || fd >= kTrackedDescriptors) return kOther;
  return descriptor_kind[fd].load(std::memory_order_relaxed);
}

// The calls in progress on each descriptor, so that a close waits until the
// calls it woke have left the system call before the descriptor can be
// handed out again.
std::atomic<uint16_t> calls_in_progress[kTrackedDescriptors];

void note_call(int fd, int change) {
  if (fd < 0 || fd >= kTrackedDescriptors) return;
  if (change > 0)
    calls_in_progress[fd].fetch_add(1, std::memory_order_acq_rel);
  else
    calls_in_progress[fd].fetch_sub(1, std::memory_order_release);
}

class InProgress {
 public:
  explicit InProgress(int fd) : fd_(fd) { note_call(fd_, +1); }
  ~InProgress() { note_call(fd_, -1); }
  InProgress(const InProgress&) = delete;
  InProgress& operator=(const InProgress&) = delete;

 private:
  int fd_;
};

// True once no call is in progress on fd, false if that takes longer than limit.
bool wait_until_idle(int fd, std::chrono::milliseconds limit) {
  if (fd < 0 || fd >= kTrackedDescriptors) return true;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (calls_in_progress[fd].load(std::memory_order_acquire) != 0) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    ::usleep(1000);
  }
  return true;
}

// Each system error with the platform's code for it; any other is WSAEINVAL.
// EAGAIN and EWOULDBLOCK are one value on Linux: the first row found wins.
struct ErrnoCode {
  int error;
  int code;
};
const ErrnoCode kErrnoCodes[] = {
    {EINTR, WSAEINTR},
    {EBADF, WSAENOTSOCK},
    {EACCES, WSAEACCES},
    {EPERM, WSAEACCES},
    {EFAULT, WSAEFAULT},
    {EINVAL, WSAEINVAL},
    {EMFILE, WSAEMFILE},
    {ENFILE, WSAEMFILE},
    {EAGAIN, WSAEWOULDBLOCK},
    {EWOULDBLOCK, WSAEWOULDBLOCK},
    {EINPROGRESS, WSAEWOULDBLOCK},
    {EALREADY, WSAEALREADY},
    {ENOTSOCK, WSAENOTSOCK},
    {EDESTADDRREQ, WSAEDESTADDRREQ},
    {EMSGSIZE, WSAEMSGSIZE},
    {EPROTOTYPE, WSAEPROTOTYPE},
    {ENOPROTOOPT, WSAENOPROTOOPT},
    {EPROTONOSUPPORT, WSAEPROTONOSUPPORT},
    {ESOCKTNOSUPPORT, WSAESOCKTNOSUPPORT},
    {EOPNOTSUPP, WSAEOPNOTSUPP},
    {EPFNOSUPPORT, WSAEPFNOSUPPORT},
    {EAFNOSUPPORT, WSAEAFNOSUPPORT},
    {EADDRINUSE, WSAEADDRINUSE},
    {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
    {ENETDOWN, WSAENETDOWN},
    {ENETUNREACH, WSAENETUNREACH},
    {ENETRESET, WSAENETRESET},
    {ECONNABORTED, WSAECONNABORTED},
    {ECONNRESET, WSAECONNRESET},
    {EPIPE, WSAECONNRESET},
    {ENOBUFS, WSAENOBUFS},
    {ENOMEM, WSAENOBUFS},
    {EISCONN, WSAEISCONN},
    {ENOTCONN, WSAENOTCONN},
    {ESHUTDOWN, WSAESHUTDOWN},
    {ETIMEDOUT, WSAETIMEDOUT},
    {ECONNREFUSED, WSAECONNREFUSED},
    {EHOSTDOWN, WSAEHOSTDOWN},
    {EHOSTUNREACH, WSAEHOSTUNREACH},
};

int wsa_code_of(int e) {
  for (const ErrnoCode& row : kErrnoCodes)
    if (row.error == e) return row.code;
  return WSAEINVAL;
}

// The platform's code for a system error, the system's own words for it on
// the network area of the debug channel.
int wsa_error_of(int e) {
  char text[160];
  std::snprintf(text, sizeof text, "network: the Winsock stand-in passes on a system error: %s (errno %d)",
                std::strerror(e), e);
  OutputDebugStringA(text);
  return wsa_code_of(e);
}

int fail(int wsa_error) {
  last_error = wsa_error;
  return SOCKET_ERROR;
}
int fail_errno() { return fail(wsa_error_of(errno)); }
SOCKET fail_socket(int wsa_error) {
  last_error = wsa_error;
  return INVALID_SOCKET;
}

bool started() { return startup_count.load(std::memory_order_acquire) > 0; }

// The descriptor of a socket value, or -1 when it cannot name one.
int fd_of(SOCKET s) { return s > static_cast<SOCKET>(INT_MAX) ? -1 : static_cast<int>(s); }

bool is_socket(int fd) {
  struct stat st;
  return fd >= 0 && ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

// What a call taking a socket asks of it: any descriptor (the system's call
// tells the rest), or one that is a socket (calls the system would take on
// a file too).
enum SocketCheck { kAnyDescriptor, kStandInSocket };

// The start of every call on a socket: its descriptor, or -1 with the
// platform's error stored (Winsock not started, or s naming no socket).
int call_fd(SOCKET s, SocketCheck check) {
  if (!started()) return fail(WSANOTINITIALISED);
  const int fd = fd_of(s);
  if (fd < 0 || (check == kStandInSocket && !is_socket(fd))) return fail(WSAENOTSOCK);
  return fd;
}

// Descriptors run out long before 1023 connections under the usual soft
// limit of 1024, which the platform does not have.
void raise_descriptor_limit() {
  struct rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  rlim_t wanted = limit.rlim_max;
  limit.rlim_cur = wanted;
  if (::setrlimit(RLIMIT_NOFILE, &limit) == 0) return;
  limit.rlim_cur = wanted < 65536 ? wanted : 65536;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

bool to_posix(const sockaddr* name, int length, ::sockaddr_in* out) {
  if (!name || length < static_cast<int>(sizeof(sockaddr_in))) return false;
  const sockaddr_in* in = reinterpret_cast<const sockaddr_in*>(name);
  std::memset(out, 0, sizeof *out);
  out->sin_family = static_cast<sa_family_t>(in->sin_family);
  out->sin_port = in->sin_port;
  out->sin_addr.s_addr = in->sin_addr.s_addr;
  return true;
}

void from_posix(const ::sockaddr_in& in, sockaddr_in* out) {
  std::memset(out, 0, sizeof *out);
  out->sin_family = static_cast<short>(in.sin_family);
  out->sin_port = in.sin_port;
  out->sin_addr.s_addr = in.sin_addr.s_addr;
}

SOCKET new_socket(int af, int type, int protocol) {
  if (!started()) return fail_socket(WSANOTINITIALISED);
  if (af != win::kAfInet) return fail_socket(WSAEAFNOSUPPORT);
  if (type != win::kSockStream && type != win::kSockDgram) return fail_socket(WSAESOCKTNOSUPPORT);
  int fd = ::socket(AF_INET, (type == win::kSockStream ? sys::kSockStream : sys::kSockDgram) | SOCK_CLOEXEC, protocol);
  if (fd < 0) return fail_socket(wsa_error_of(errno));
  set_kind(fd, type == win::kSockStream ? kFreshTcp : kOther);
  return static_cast<SOCKET>(fd);
}

// A TCP connection in CLOSE after data stopped: the peer reset it. Linux says
// so once and then reads end-of-stream; the platform keeps saying so.
bool was_reset(int fd) {
  struct tcp_info info;
  socklen_t length = sizeof info;
  if (::getsockopt(fd, sys::kIpprotoTcp, TCP_INFO, &info, &length) != 0) return false;
  return kind_of(fd) == kEngaged && info.tcpi_state == TCP_CLOSE;
}

// The platform's close ends the calls other threads are making on the
// socket; on Linux close() leaves them waiting, so the socket is shut down
// first, and closed once they have returned. The sending side is shut only
// when no bytes are unread (the close of such a socket resets the
// connection, and a shut-down would send an orderly end first), unless a
// call is still in progress after a short while.
void wake_waiting_calls(int fd) {
  set_kind(fd, kClosing);
  int unread = 0;
  if (::ioctl(fd, FIONREAD, &unread) != 0) unread = 0;
  ::shutdown(fd, unread > 0 ? SHUT_RD : SHUT_RDWR);
  if (wait_until_idle(fd, std::chrono::milliseconds(50))) return;
  ::shutdown(fd, SHUT_RDWR);
  wait_until_idle(fd, std::chrono::milliseconds(1000));
}

// The error of a failed call, WSAEINTR when another thread's close ended it.
int call_error(int fd, int e) {
  if (e != EBADF && e != ENOTSOCK && kind_of(fd) == kClosing) return WSAEINTR;
  return wsa_error_of(e);
}

int poll_timeout_ms(const timeval* timeout) {
  if (!timeout) return -1;
  long long ms = static_cast<long long>(timeout->tv_sec) * 1000 + (timeout->tv_usec + 999) / 1000;
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

// The poll list of one select: each descriptor once, whatever sets name it,
// found again through a small open-addressing table.
struct PollList {
  static constexpr int kSlots = 256;  // more than three full sets
  ::pollfd fds[3 * win::kSetSize];
  int count = 0;
  int slot_index[kSlots];
  int slot_fd[kSlots];

  PollList() {
    for (int& i : slot_index) i = -1;
  }

  int add(int fd, short events) {
    unsigned h = (static_cast<unsigned>(fd) * 2654435761u) >> 24;
    for (;; h = (h + 1) % kSlots) {
      if (slot_index[h] < 0) {
        slot_index[h] = count;
        slot_fd[h] = fd;
        fds[count] = ::pollfd{fd, 0, 0};
        ++count;
        break;
      }
      if (slot_fd[h] == fd) break;
    }
    fds[slot_index[h]].events |= events;
    return slot_index[h];
  }
};

// Adds the sockets of a set to the poll list, noting where each went.
bool gather(const fd_set* set, short events, PollList& list, int* where) {
  if (!set) return true;
  for (u_int i = 0; i < set->fd_count; ++i) {
    int fd = fd_of(set->fd_array[i]);
    if (fd < 0) return false;
    where[i] = list.add(fd, events);
  }
  return true;
}

// A TCP socket that never connected or listened is left out of the poll (a
// negative descriptor, which poll() skips): it must neither end the wait with
// its hang-up nor count as ready. False if such a descriptor is not open.
bool leave_out_fresh(PollList& list) {
  for (int j = 0; j < list.count; ++j) {
    ::pollfd& p = list.fds[j];
    if (kind_of(p.fd) != kFreshTcp) continue;
    if (::fcntl(p.fd, F_GETFD) < 0) return false;
    p.fd = -1;
  }
  return true;
}

// Leaves in a set only its sockets for which ready(revents) holds.
template <typename Ready>
int keep_ready(fd_set* set, const PollList& list, const int* where, Ready ready) {
  if (!set) return 0;
  u_int kept = 0;
  for (u_int i = 0; i < set->fd_count; ++i) {
    const ::pollfd& p = list.fds[where[i]];
    if (ready(p.revents)) set->fd_array[kept++] = set->fd_array[i];
  }
  set->fd_count = kept;
  return static_cast<int>(kept);
}

u_long interface_flags(unsigned int flags) {
  u_long out = 0;
  if (flags & sys::kIffUp) out |= win::kIffUp;
  if (flags & sys::kIffBroadcast) out |= win::kIffBroadcast;
  if (flags & sys::kIffLoopback) out |= win::kIffLoopback;
  if (flags & sys::kIffPointToPoint) out |= win::kIffPointToPoint;
  if (flags & sys::kIffMulticast) out |= win::kIffMulticast;
  return out;
}

void set_address(sockaddr_gen* out, const ::sockaddr* in) {
  std::memset(out, 0, sizeof *out);
  out->AddressIn.sin_family = static_cast<short>(win::kAfInet);
  if (in && in->sa_family == AF_INET)
    out->AddressIn.sin_addr.s_addr = reinterpret_cast<const ::sockaddr_in*>(in)->sin_addr.s_addr;
}

int interface_list(LPVOID out, DWORD out_size, LPDWORD returned) {
  ifaddrs* all = nullptr;
  if (::getifaddrs(&all) != 0) return fail_errno();
  DWORD n = 0;
  for (ifaddrs* i = all; i; i = i->ifa_next)
    if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET) ++n;
  if (out_size < n * sizeof(INTERFACE_INFO)) {
    ::freeifaddrs(all);
    *returned = 0;
    return fail(WSAEFAULT);
  }
  INTERFACE_INFO* record = static_cast<INTERFACE_INFO*>(out);
  for (ifaddrs* i = all; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    record->iiFlags = interface_flags(i->ifa_flags);
    set_address(&record->iiAddress, i->ifa_addr);
    set_address(&record->iiBroadcastAddress, (i->ifa_flags & sys::kIffBroadcast) ? i->ifa_broadaddr : nullptr);
    set_address(&record->iiNetmask, i->ifa_netmask);
    ++record;
  }
  ::freeifaddrs(all);
  *returned = n * sizeof(INTERFACE_INFO);
  return 0;
}

// One part of dotted text: decimal, octal after a leading 0, hex after 0x.
bool parse_part(const char*& p, unsigned long long& value) {
  int base = 10;
  if (*p == '0') {
    base = 8;
    ++p;
    if (*p == 'x' || *p == 'X') {
      base = 16;
      ++p;
      if (!std::isxdigit(static_cast<unsigned char>(*p))) return false;
    } else {
      value = 0;
      if (*p < '0' || *p > '7') return true;  // a lone 0
    }
  } else if (*p < '0' || *p > '9') {
    return false;
  }
  value = 0;
  for (;; ++p) {
    int digit;
    if (*p >= '0' && *p <= '9')
      digit = *p - '0';
    else if (base == 16 && *p >= 'a' && *p <= 'f')
      digit = *p - 'a' + 10;
    else if (base == 16 && *p >= 'A' && *p <= 'F')
      digit = *p - 'A' + 10;
    else
      break;
    if (digit >= base) return false;
    value = value * base + digit;
    if (value > 0xFFFFFFFFull) return false;
  }
  return true;
}

}  // namespace

int WSAStartup(WORD version, LPWSADATA data) {
  if (!data) return WSAEFAULT;
  int major = version & 0xFF, minor = (version >> 8) & 0xFF;
  if (major < 1) return WSAVERNOTSUPPORTED;
  WORD granted = (major > 2 || (major == 2 && minor >= 2)) ? MAKEWORD(2, 2) : version;
  std::memset(data, 0, sizeof *data);
  data->wVersion = granted;
  data->wHighVersion = MAKEWORD(2, 2);
  std::snprintf(data->szDescription, sizeof data->szDescription, "WinSock 2.0");
  std::snprintf(data->szSystemStatus, sizeof data->szSystemStatus, "Running");
  if (startup_count.fetch_add(1, std::memory_order_acq_rel) == 0) raise_descriptor_limit();
  return 0;
}

int WSACleanup() {
  int count = startup_count.load(std::memory_order_acquire);
  while (count > 0 && !startup_count.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel)) {
  }
  return count > 0 ? 0 : fail(WSANOTINITIALISED);
}

int WSAGetLastError() { return last_error; }
DWORD GetLastError() { return static_cast<DWORD>(last_error); }
void WSASetLastError(int error) { last_error = error; }

SOCKET socket(int af, int type, int protocol) { return new_socket(af, type, protocol); }

SOCKET WSASocketA(int af, int type, int protocol, LPWSAPROTOCOL_INFOA, GROUP, DWORD) {
  return new_socket(af, type, protocol);
}

int connect(SOCKET s, const sockaddr* name, int namelen) {
  const int fd = call_fd(s, kAnyDescriptor);
  if (fd < 0) return SOCKET_ERROR;
  ::sockaddr_in to;
  if (!to_posix(name, namelen, &to)) return fail(WSAEFAULT);
  // Linux takes address 0 (or port 0) for this machine; the platform refuses it.
  if (to.sin_addr.s_addr == 0 || to.sin_port == 0) return fail(WSAEADDRNOTAVAIL);
  set_kind(fd, kEngaged);
  InProgress call(fd);
  if (::connect(fd, reinterpret_cast<::sockaddr*>(&to), sizeof to) != 0) {
    int error = errno;
    // A connection that had to be waited for says how it went in SO_ERROR.
    socklen_t length = sizeof error;
    if (!waited(fd, POLLOUT, error) || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
      return fail(call_error(fd, error));
  }
  return 0;
}

int bind(SOCKET s, const sockaddr* name, int namelen) {
  const int fd = call_fd(s, kAnyDescriptor);
  if (fd < 0) return SOCKET_ERROR;
  ::sockaddr_in at;
  if (!to_posix(name, namelen, &at)) return fail(WSAEFAULT);
  // The platform lets a port be listened on again while its old connections
  // sit in TIME_WAIT; on Linux that takes SO_REUSEADDR, which still refuses a
  // second live listener.
  int type = 0;
  socklen_t length = sizeof type;
  if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) == 0 && type == sys::kSockStream) {
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  }
  if (::bind(fd, reinterpret_cast<::sockaddr*>(&at), sizeof at) != 0) return fail_errno();
  return 0;
}

int listen(SOCKET s, int backlog) {
  const int fd = call_fd(s, kAnyDescriptor);
  if (fd < 0) return SOCKET_ERROR;
  // Linux would bind an unbound socket to a random port; the platform refuses.
  ::sockaddr_in at;
  socklen_t length = sizeof at;
  if (::getsockname(fd, reinterpret_cast<::sockaddr*>(&at), &length) != 0) return fail_errno();
  if (at.sin_port == 0) return fail(WSAEINVAL);
  if (::listen(fd, backlog) != 0) return fail_errno();
  set_kind(fd, kEngaged);
  return 0;
}

SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen) {
  const int fd = call_fd(s, kAnyDescriptor);
  if (fd < 0) return INVALID_SOCKET;
  if (addr && (!addrlen || *addrlen < static_cast<int>(sizeof(sockaddr_in)))) return fail_socket(WSAEFAULT);
  // An accepted socket takes the listening socket's blocking mode, as on the platform.
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return fail_socket(wsa_error_of(errno));
  ::sockaddr_in peer;
  socklen_t length = sizeof peer;
  int accepted;
  InProgress call(fd);
  do {
    accepted = ::accept4(fd, reinterpret_cast<::sockaddr*>(&peer), &length,
                         SOCK_CLOEXEC | ((flags & O_NONBLOCK) ? SOCK_NONBLOCK : 0));
  } while (accepted < 0 && (errno == EINTR || errno == ECONNABORTED || waited(fd, POLLIN, errno)));
  if (accepted < 0) return fail_socket(call_error(fd, errno));
  set_kind(accepted, kEngaged);
  if (addr) {
    from_posix(peer, reinterpret_cast<sockaddr_in*>(addr));
    *addrlen = sizeof(sockaddr_in);
  }
  return static_cast<SOCKET>(accepted);
}

int closesocket(SOCKET s) {
  const int fd = call_fd(s, kStandInSocket);
  if (fd < 0) return SOCKET_ERROR;
  wake_waiting_calls(fd);
  if (::close(fd) != 0) return fail_errno();
  return 0;
}

int ioctlsocket(SOCKET s, long cmd, u_long* argp) {
  const int fd = call_fd(s, kStandInSocket);
  if (fd < 0) return SOCKET_ERROR;
  if (!argp) return fail(WSAEFAULT);
  if (cmd == win::kFionbio) {
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return fail_errno();
    flags = *argp ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    if (::fcntl(fd, F_SETFL, flags) != 0) return fail_errno();
    return 0;
  }
  if (cmd == win::kFionread) {
    int pending = 0;
    if (::ioctl(fd, FIONREAD, &pending) != 0) return fail_errno();
    *argp = static_cast<u_long>(pending);
    return 0;
  }
  return fail(WSAEINVAL);
}

int send(SOCKET s, const char* buf, int len, int flags) {
  const int fd = call_fd(s, kAnyDescriptor);
  if (fd < 0) return SOCKET_ERROR;
  if (len < 0) return fail(WSAEINVAL);
  ssize_t sent;
  InProgress call(fd);
  do {
    sent = ::send(fd, buf, static_cast<size_t>(len), flags | MSG_NOSIGNAL);
  } while (sent < 0 && (errno == EINTR || waited(fd, POLLOUT, errno)));
  if (sent < 0) {
    if (errno == EPIPE && kind_of(fd) == kFreshTcp) return fail(WSAENOTCONN);
    return fail(call_error(fd, errno));
  }
  return static_cast<int>(sent);
}

int recv(SOCKET s, char* buf, int len, int flags) {
  const int fd = call_fd(s, kAnyDescriptor);
  if (fd < 0) return SOCKET_ERROR;
  if (len < 0) return fail(WSAEINVAL);
  ssize_t received;
  InProgress call(fd);
  do {
    received = ::recv(fd, buf, static_cast<size_t>(len), flags);
  } while (received < 0 && (errno == EINTR || waited(fd, POLLIN, errno)));
  if (received < 0) return fail(call_error(fd, errno));
  if (received == 0 && len > 0 && kind_of(fd) == kClosing) return fail(WSAEINTR);
  if (received == 0 && len > 0 && was_reset(fd)) return fail(WSAECONNRESET);
  return static_cast<int>(received);
}

int select(int, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, const timeval* timeout) {
  if (!started()) return fail(WSANOTINITIALISED);
  u_int listed = 0;
  for (const fd_set* set : {readfds, writefds, exceptfds}) {
    if (!set) continue;
    if (set->fd_count > static_cast<u_int>(win::kSetSize)) return fail(WSAEINVAL);
    listed += set->fd_count;
  }
  if (listed == 0) return fail(WSAEINVAL);
  if (timeout && (timeout->tv_sec < 0 || timeout->tv_usec < 0)) return fail(WSAEINVAL);

  PollList list;
  int where[3][win::kSetSize];
  if (!gather(readfds, POLLIN, list, where[0]) || !gather(writefds, POLLOUT, list, where[1]) ||
      !gather(exceptfds, POLLPRI, list, where[2]) || !leave_out_fresh(list))
    return fail(WSAENOTSOCK);

  const int wait_ms = poll_timeout_ms(timeout);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms < 0 ? 0 : wait_ms);
  int polled;
  for (int j = 0; j < list.count; ++j) note_call(list.fds[j].fd, +1);
  for (;;) {
    int remaining = wait_ms;
    if (wait_ms > 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      remaining = left.count() < 0 ? 0 : static_cast<int>(left.count());
    }
    polled = wait_poll(list.fds, static_cast<nfds_t>(list.count), remaining);
    if (polled >= 0 || errno != EINTR) break;
  }
  const int poll_error = errno;
  for (int j = 0; j < list.count; ++j) note_call(list.fds[j].fd, -1);
  if (polled < 0) return fail(wsa_error_of(poll_error));
  for (int j = 0; j < list.count; ++j)
    if (list.fds[j].revents & POLLNVAL) return fail(WSAENOTSOCK);

  // Readable covers data, end of stream, a reset and a pending connection;
  // writable covers a broken connection too, as a send would not wait.
  int ready = keep_ready(readfds, list, where[0], [](short r) { return (r & (POLLIN | POLLHUP | POLLERR)) != 0; });
  ready += keep_ready(writefds, list, where[1], [](short r) { return (r & (POLLOUT | POLLHUP | POLLERR)) != 0; });
  ready += keep_ready(exceptfds, list, where[2], [](short r) { return (r & POLLPRI) != 0; });
  return ready;
}

int __WSAFDIsSet(SOCKET s, fd_set* set) {
  if (!set) return 0;
  for (u_int i = 0; i < set->fd_count && i < static_cast<u_int>(win::kSetSize); ++i)
    if (set->fd_array[i] == s) return 1;
  return 0;
}

int WSAIoctl(SOCKET s, DWORD code, LPVOID, DWORD, LPVOID out, DWORD out_size, LPDWORD returned, LPWSAOVERLAPPED,
             LPWSAOVERLAPPED_COMPLETION_ROUTINE) {
  if (call_fd(s, kStandInSocket) < 0) return SOCKET_ERROR;
  if (code != SIO_GET_INTERFACE_LIST) return fail(WSAEINVAL);
  if (!returned || (!out && out_size > 0)) return fail(WSAEFAULT);
  return interface_list(out, out_size, returned);
}

// Dotted text in the platform's forms: one to four parts, the last filling the
// bytes left, each decimal, octal or hex; a space or the end finishes it.
u_long inet_addr(const char* text) {
  if (!text) return win::kInaddrNone;
  const char* p = text;
  unsigned long long parts[4];
  int n = 0;
  for (;;) {
    if (n == 4 || !parse_part(p, parts[n])) return win::kInaddrNone;
    ++n;
    if (*p != '.') break;
    ++p;
  }
  if (*p != '\0' && !std::isspace(static_cast<unsigned char>(*p))) return win::kInaddrNone;
  unsigned long long value = 0;
  for (int i = 0; i < n - 1; ++i) {
    if (parts[i] > 0xFF) return win::kInaddrNone;
    value |= parts[i] << (24 - 8 * i);
  }
  const unsigned long long last_max = 0xFFFFFFFFull >> (8 * (n - 1));
  if (parts[n - 1] > last_max) return win::kInaddrNone;
  value |= parts[n - 1];
  return htonl(static_cast<u_long>(value));
}

char* inet_ntoa(in_addr address) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(&address.s_addr);
  std::snprintf(ntoa_text, sizeof ntoa_text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
  return ntoa_text;
}

u_short htons(u_short value) { return ::htons(value); }
u_long htonl(u_long value) { return ::htonl(value); }
u_short ntohs(u_short value) { return ::ntohs(value); }
u_long ntohl(u_long value) { return ::ntohl(value); }

}  // namespace winplat
