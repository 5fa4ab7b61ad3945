// Winsock 2 as the network library sees it: TCP and UDP sockets over IPv4,
// select over the platform's fixed fd_set, the interface list.
// On Windows this is the SDK; elsewhere our stand-in on POSIX sockets.
#pragma once

#include <zorvplat/win32.h>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
namespace winplat {

// Declares IPv4 socket calls with the types, constants and record layouts they exchange.
// WSAStartup comes before the socket calls and WSACleanup ends the use. A socket is then created,
// bound or connected, and used with send, recv and select until closesocket. Most failures show up
// as SOCKET_ERROR or INVALID_SOCKET, with the reason kept for WSAGetLastError.
typedef UINT_PTR SOCKET;
typedef uint8_t u_char;
typedef uint16_t u_short;
typedef uint32_t u_int;
// 32 bits wide even where the compiler's own long has 64, which the address and interface records
// depend on.
typedef uint32_t u_long;
typedef unsigned int GROUP;

// SOCKET is unsigned, so a test for less than zero never holds; a failed socket or accept must be
// compared with this value.
constexpr SOCKET INVALID_SOCKET = ~static_cast<SOCKET>(0);
constexpr int SOCKET_ERROR = -1;

constexpr int AF_INET = 2;
constexpr int SOCK_STREAM = 1;
constexpr int SOCK_DGRAM = 2;
constexpr int IPPROTO_TCP = 6;
constexpr int IPPROTO_UDP = 17;
constexpr u_long INADDR_ANY = 0x00000000u;
constexpr u_long INADDR_LOOPBACK = 0x7F000001u;
constexpr u_long INADDR_NONE = 0xFFFFFFFFu;

// ioctlsocket and WSAIoctl codes carry the platform's values.
constexpr long FIONBIO = static_cast<long>(0x8004667Eu);
constexpr long FIONREAD = 0x4004667F;
constexpr DWORD SIO_GET_INTERFACE_LIST = 0x4004747Fu;

// INTERFACE_INFO flags.
constexpr u_long IFF_UP = 0x1;
constexpr u_long IFF_BROADCAST = 0x2;
constexpr u_long IFF_LOOPBACK = 0x4;
constexpr u_long IFF_POINTTOPOINT = 0x8;
constexpr u_long IFF_MULTICAST = 0x10;

// Error codes of WSAGetLastError.
constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
// On a non-blocking socket this means "not yet" and not a broken connection; a connect under way
// reports it too.
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEDESTADDRREQ = 10039;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEPROTOTYPE = 10041;
constexpr int WSAENOPROTOOPT = 10042;
constexpr int WSAEPROTONOSUPPORT = 10043;
constexpr int WSAESOCKTNOSUPPORT = 10044;
constexpr int WSAEOPNOTSUPP = 10045;
constexpr int WSAEPFNOSUPPORT = 10046;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAENETRESET = 10052;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEHOSTDOWN = 10064;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSASYSNOTREADY = 10091;
constexpr int WSAVERNOTSUPPORTED = 10092;
constexpr int WSANOTINITIALISED = 10093;

struct in_addr {
  u_long s_addr;  // network byte order
};

struct sockaddr {
  // Says which address form follows. With 14 bytes of data the record is 16 bytes, the same as
  // sockaddr_in (2+2+4+8), so a pointer to one is passed as the other with a cast.
  u_short sa_family;
  char sa_data[14];
};

struct sockaddr_in {
  short sin_family;
  u_short sin_port;  // network byte order
  in_addr sin_addr;
  char sin_zero[8];
};

// The short IPv6 form, 2+2+4+16 = 24 bytes, without a scope id. It is the largest member of
// sockaddr_gen and so sets the union's size.
struct sockaddr_in6_old {
  short sin6_family;
  u_short sin6_port;
  u_long sin6_flowinfo;
  u_char sin6_addr[16];
};

union sockaddr_gen {
  sockaddr Address;
  sockaddr_in AddressIn;
  sockaddr_in6_old AddressIn6;
};

// One record of the SIO_GET_INTERFACE_LIST answer: 76 bytes, as on the platform.
struct INTERFACE_INFO {
  u_long iiFlags;
  sockaddr_gen iiAddress;
  sockaddr_gen iiBroadcastAddress;
  sockaddr_gen iiNetmask;
};
// 4 bytes of flags and three 24-byte addresses make 76. Callers find the number of records by
// dividing the returned byte count by this size, so 152 bytes mean two interfaces.
static_assert(sizeof(INTERFACE_INFO) == 76, "INTERFACE_INFO is 76 bytes");

// The platform's fd_set: a count and a fixed array of 64, not a bit mask, so
// any socket value fits. (The platform's FD_SETSIZE is a macro that the C
// library also defines, so the size is not given under that name here.)
constexpr int kFdSetSize = 64;
struct fd_set {
  // Only the first fd_count entries are meaningful. Set it to zero before adding sockets, and do
  // not let it pass kFdSetSize.
  u_int fd_count;
  SOCKET fd_array[kFdSetSize];
};

struct timeval {
  // Whole seconds, with the remainder in tv_usec as microseconds: 1500 ms is 1 and 500000.
  LONG tv_sec;
  LONG tv_usec;
};

constexpr int WSADESCRIPTION_LEN = 256;
constexpr int WSASYS_STATUS_LEN = 128;
struct WSADATA {
  WORD wVersion;
  WORD wHighVersion;
  char szDescription[WSADESCRIPTION_LEN + 1];
  char szSystemStatus[WSASYS_STATUS_LEN + 1];
  unsigned short iMaxSockets;
  unsigned short iMaxUdpDg;
  char* lpVendorInfo;
};
typedef WSADATA* LPWSADATA;

struct WSAPROTOCOL_INFOA;
typedef WSAPROTOCOL_INFOA* LPWSAPROTOCOL_INFOA;
struct WSAOVERLAPPED;
typedef WSAOVERLAPPED* LPWSAOVERLAPPED;
typedef void (*LPWSAOVERLAPPED_COMPLETION_ROUTINE)(DWORD error, DWORD transferred, LPWSAOVERLAPPED overlapped,
                                                   DWORD flags);

// Masks both parts to a byte and puts the second on top: MAKEWORD(1, 2) is 0x0201. A Winsock
// version has its major number in the low byte, so it is passed first.
inline WORD MAKEWORD(int low, int high) { return static_cast<WORD>((low & 0xFF) | ((high & 0xFF) << 8)); }

int WSAStartup(WORD version, LPWSADATA data);
int WSACleanup();
// Read it straight after the failing call, since a later call may replace the value.
int WSAGetLastError();
void WSASetLastError(int error);

SOCKET socket(int af, int type, int protocol);
SOCKET WSASocketA(int af, int type, int protocol, LPWSAPROTOCOL_INFOA info, GROUP group, DWORD flags);
int connect(SOCKET s, const sockaddr* name, int namelen);
int bind(SOCKET s, const sockaddr* name, int namelen);
int listen(SOCKET s, int backlog);
// The length is the size of the address buffer going in and the size of the address coming out, so
// reset it before each call.
SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen);
int closesocket(SOCKET s);
// For FIONBIO, a nonzero value behind argp makes the socket non-blocking and zero makes it
// blocking again.
int ioctlsocket(SOCKET s, long cmd, u_long* argp);
// May accept fewer than len bytes on a non-blocking stream; the caller continues from the returned
// count.
int send(SOCKET s, const char* buf, int len, int flags);
// On a stream, zero means the peer closed its side in order, while an error is SOCKET_ERROR.
int recv(SOCKET s, char* buf, int len, int flags);
// Overwrites the sets with just the sockets that are ready, so they must be filled again before
// each call. A null timeout waits without limit, and a zero one polls.
int select(int nfds, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, const timeval* timeout);
int __WSAFDIsSet(SOCKET s, fd_set* set);
int WSAIoctl(SOCKET s, DWORD code, LPVOID in, DWORD in_size, LPVOID out, DWORD out_size, LPDWORD returned,
             LPWSAOVERLAPPED overlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE completion);

u_long inet_addr(const char* text);
// A later call on the same thread may overwrite the text, so copy it if it must last.
char* inet_ntoa(in_addr address);  // per-thread storage
// On a little-endian machine port 80, 0x0050, becomes 0x5000; sin_port needs this form.
u_short htons(u_short value);
u_long htonl(u_long value);
u_short ntohs(u_short value);
u_long ntohl(u_long value);

}  // namespace winplat

namespace zorv {
using winplat::__WSAFDIsSet;
using winplat::accept;
using winplat::AF_INET;
using winplat::bind;
using winplat::closesocket;
using winplat::connect;
using winplat::fd_set;
using winplat::FIONBIO;
using winplat::htonl;
using winplat::htons;
using winplat::IFF_LOOPBACK;
using winplat::IFF_UP;
using winplat::in_addr;
using winplat::INADDR_ANY;
using winplat::INADDR_NONE;
using winplat::inet_addr;
using winplat::inet_ntoa;
using winplat::INTERFACE_INFO;
using winplat::INVALID_SOCKET;
using winplat::ioctlsocket;
using winplat::IPPROTO_UDP;
using winplat::listen;
using winplat::MAKEWORD;
using winplat::ntohs;
using winplat::recv;
using winplat::select;
using winplat::send;
using winplat::SIO_GET_INTERFACE_LIST;
using winplat::SOCK_DGRAM;
using winplat::SOCK_STREAM;
using winplat::sockaddr;
using winplat::sockaddr_in;
using winplat::SOCKET;
using winplat::socket;
using winplat::SOCKET_ERROR;
using winplat::u_long;
using winplat::u_short;
using winplat::WSACleanup;
using winplat::WSADATA;
using winplat::WSAEACCES;
using winplat::WSAEADDRINUSE;
using winplat::WSAEADDRNOTAVAIL;
using winplat::WSAEAFNOSUPPORT;
using winplat::WSAEALREADY;
using winplat::WSAEBADF;
using winplat::WSAECONNABORTED;
using winplat::WSAECONNREFUSED;
using winplat::WSAECONNRESET;
using winplat::WSAEDESTADDRREQ;
using winplat::WSAEFAULT;
using winplat::WSAEHOSTDOWN;
using winplat::WSAEHOSTUNREACH;
using winplat::WSAEINPROGRESS;
using winplat::WSAEINTR;
using winplat::WSAEINVAL;
using winplat::WSAEISCONN;
using winplat::WSAEMFILE;
using winplat::WSAEMSGSIZE;
using winplat::WSAENETDOWN;
using winplat::WSAENETRESET;
using winplat::WSAENETUNREACH;
using winplat::WSAENOBUFS;
using winplat::WSAENOPROTOOPT;
using winplat::WSAENOTCONN;
using winplat::WSAENOTSOCK;
using winplat::WSAEOPNOTSUPP;
using winplat::WSAEPFNOSUPPORT;
using winplat::WSAEPROTONOSUPPORT;
using winplat::WSAEPROTOTYPE;
using winplat::WSAESHUTDOWN;
using winplat::WSAESOCKTNOSUPPORT;
using winplat::WSAETIMEDOUT;
using winplat::WSAEWOULDBLOCK;
using winplat::WSAGetLastError;
using winplat::WSAIoctl;
using winplat::WSANOTINITIALISED;
using winplat::WSASocketA;
using winplat::WSAStartup;
using winplat::WSASYSNOTREADY;
using winplat::WSAVERNOTSUPPORTED;
}  // namespace zorv
#endif
