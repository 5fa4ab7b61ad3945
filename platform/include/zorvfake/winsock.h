// A scripted Winsock for tests, with scripted critical sections: records every
// call with its arguments and whether the calling thread held a critical
// section at the time, and answers with the results a test queued.
//
// Defaults when nothing is queued: socket/WSASocketA/accept hand out new
// sockets 100, 101, ...; connect, bind, listen, closesocket, ioctlsocket,
// WSAIoctl and WSAStartup/WSACleanup succeed; send takes every byte; recv
// returns 0; select leaves every set as it was and returns their total.
#pragma once

#include <zorvplat/winsock.h>

#include <functional>
#include <string>
#include <vector>

namespace zorvfake {
namespace winsock {

struct Call {
  std::string function;  // "socket", "EnterCriticalSection", ...
  winplat::SOCKET socket = 0;
  int af = 0, type = 0, protocol = 0;  // socket, WSASocketA
  int number = 0;                  // backlog, length, size, flags of connect/bind/accept, select's nfds, WORD version
  long command = 0;                // ioctlsocket / WSAIoctl code
  winplat::u_long argument = 0;    // the value behind ioctlsocket's pointer
  winplat::sockaddr_in address{};  // connect, bind: what was passed; inet_ntoa: its address
  std::string text;                // inet_addr's text, the bytes of send
  std::vector<winplat::SOCKET> read_set, write_set, except_set;  // select, on entry
  bool read_null = true, write_null = true, except_null = true, timeout_null = true;
  bool pointers_null = true;    // WSASocketA's protocol info, WSAIoctl's input/overlapped/completion
  winplat::DWORD out_size = 0;  // WSAIoctl
  bool lock_held = false;       // a critical section was held by the calling thread
};

void reset();
// Forgets the recorded calls and keeps everything queued.
void clear_calls();
const std::vector<Call>& calls();
// The function names of calls(), optionally without the critical-section calls.
std::vector<std::string> names(bool with_locks = true);
// Platform calls made while the caller held a critical section.
int calls_under_lock();

// Queues the result of the next call of the named function (a SOCKET for
// socket/WSASocketA/accept), and the error WSAGetLastError reports after it.
void queue_result(const std::string& function, long long result, int error = 0);
// The next select leaves only these sockets in its read and write sets and
// returns result (default: how many it left).
void queue_select(const std::vector<winplat::SOCKET>& readable, const std::vector<winplat::SOCKET>& writable,
                  int result = -2);
// The peer address the next successful accepts report.
void set_accept_peer(winplat::u_long ip_network_order, winplat::u_short port_network_order);
// The records WSAIoctl's interface list gives (each 76 bytes); a smaller
// output area than they need fails with WSAEFAULT.
struct Interface {
  winplat::u_long flags;
  const char* address;
};
void set_interfaces(const std::vector<Interface>& records);
// The bytes the next recv stores (up to its size), returning their count.
void queue_recv_data(const std::string& bytes);
// Runs action at the start of the next connect, bind or listen (as another
// thread would act while that call blocks).
void run_during_next(const std::string& function, std::function<void()> action);

}  // namespace winsock
}  // namespace zorvfake
