// Winsock's answers, case by case, on 127.0.0.1 (the platform's own, and the
// POSIX stand-in's on Linux): start-up counting, select's refusals, accept,
// resets, closing, address text and the interface list.
#include <gtest/gtest.h>
#include <zorvplat/winsock.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "winsock_fixture.h"
#include "zorv_wine.h"

namespace winplat {
namespace {

// Plain TEST rather than the fixture's TEST_F, because the first call must find no start-up in
// force. The count then goes 0, 2, 1: two start-ups and one clean-up still leave sockets usable.
// The next clean-up brings it to 0, and one more has nothing left to undo and fails.
TEST(WinsockStartup, IsCountedAndNeededBeforeSockets) {
  EXPECT_EQ(socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  EXPECT_EQ(WSACleanup(), 0);
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_NE(s, INVALID_SOCKET) << "one start-up is still counted";
  EXPECT_EQ(closesocket(s), 0);
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
}

// The last part given fills all the bytes that remain, so "1.2.3" puts 3 in the fourth byte with 0
// in the third, and 65535 in "1.2.65535" becomes 255, 255. A leading 0 means octal (010 is 8, and
// 08 is refused) and 0x means hexadecimal. A space ends the text, so it is accepted after the
// address but not before it.
TEST(WinsockText, InetAddrReadsThePlatformsForms) {
  struct Case {
    const char* text;
    // In the order they lie in memory, first part first; not used when none is set.
    unsigned char bytes[4];
    bool none;
  } cases[] = {
      {"1.2.3.4", {1, 2, 3, 4}, false},
      {"1.2.3", {1, 2, 0, 3}, false},
      {"127.1", {127, 0, 0, 1}, false},
      {"1", {0, 0, 0, 1}, false},
      {"0x7f.0.0.1", {127, 0, 0, 1}, false},
      {"010.0.0.1", {8, 0, 0, 1}, false},
      {"1.2.65535", {1, 2, 255, 255}, false},
      {"1.2.3.4 ", {1, 2, 3, 4}, false},
      {"0.0.0.0", {0, 0, 0, 0}, false},
      {"256.1.1.1", {}, true},
      {"", {}, true},
      {" 1.2.3.4", {}, true},
      {"1.2.3.4x", {}, true},
      {"1.2.3.4.5", {}, true},
      {"1..3.4", {}, true},
      {"1.2.3.", {}, true},
      {"-1.2.3.4", {}, true},
      {"1.2.3.256", {}, true},
      {"4294967296", {}, true},
      {"08.1.1.1", {}, true},
      {"0x.1.1.1", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    u_long got = inet_addr(c.text);
    if (c.none) {
      EXPECT_EQ(got, INADDR_NONE);
    } else {
      u_long expected;
      std::memcpy(&expected, c.bytes, 4);
      EXPECT_EQ(got, expected);
    }
  }
  // A valid address whose value is the same all-ones number as INADDR_NONE, so a caller cannot
  // tell it from a failure by the result alone.
  EXPECT_EQ(inet_addr("255.255.255.255"), INADDR_NONE);
}

TEST(WinsockText, InetNtoaUsesPerThreadStorage) {
  in_addr a = address(inet_addr("10.20.30.40")), b = address(inet_addr("1.2.3.4"));
  char* mine = inet_ntoa(a);
  std::string other;
  // The text is copied into a std::string inside the thread, since that thread's buffer need not
  // outlive it.
  std::thread([&] { other = inet_ntoa(b); }).join();
  EXPECT_STREQ(mine, "10.20.30.40");
  EXPECT_EQ(other, "1.2.3.4");
  // Comes after the check of mine, because this call may write over the same buffer.
  EXPECT_STREQ(inet_ntoa(address(INADDR_NONE)), "255.255.255.255");
}

TEST_F(Winsock, SelectRefusesEmptySetsInvalidAndClosedSockets) {
  fd_set empty_r, empty_w;
  empty_r.fd_count = empty_w.fd_count = 0;
  timeval t{0, 0};
  // With no sets at all the call fails at once, even though a null timeout would otherwise mean
  // waiting without end.
  EXPECT_EQ(select(0, nullptr, nullptr, nullptr, nullptr), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  EXPECT_EQ(select(0, &empty_r, &empty_w, nullptr, &t), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);

  sockaddr_in at;
  SOCKET l = listener(&at);
  SOCKET c = connected_to(at);
  fd_set set;
  // The sets are filled by hand, so that a value that is no socket can be put in. One bad entry
  // fails the whole call, although the listener beside it is ready.
  set.fd_count = 2;
  set.fd_array[0] = l;  // ready: a connection is pending
  set.fd_array[1] = INVALID_SOCKET;
  EXPECT_EQ(select(0, &set, nullptr, nullptr, nullptr), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);

  // No socket is opened between this close and the select, so the old handle value cannot have
  // been given out again.
  SOCKET gone = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(closesocket(gone), 0);
  set.fd_count = 2;
  set.fd_array[1] = gone;
  EXPECT_EQ(select(0, &set, nullptr, nullptr, nullptr), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);

  // Cutting the count to 1 drops the closed handle and keeps the listener in slot 0. This relies
  // on the refused calls having left that slot alone.
  set.fd_count = 1;
  EXPECT_EQ(select(0, &set, nullptr, nullptr, &t), 1) << "the pending connection";
  EXPECT_EQ(set.fd_count, 1u);
  closesocket(c);
  closesocket(l);
}

TEST_F(Winsock, NeverConnectedSocketIsNotReady) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  fd_set r, w;
  r.fd_count = w.fd_count = 1;
  r.fd_array[0] = w.fd_array[0] = s;
  // 100 * 1000 microseconds is 100 ms; the check below asks for only 90 ms, which leaves room for
  // coarse timers.
  timeval t{0, 100 * 1000};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(select(0, &r, &w, nullptr, &t), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90)) << "the wait ran its time";
  // On a timeout select empties the sets it was given, so they must be filled again before another
  // wait.
  EXPECT_EQ(r.fd_count, 0u);
  EXPECT_EQ(w.fd_count, 0u);
  char byte = 0;
  EXPECT_EQ(recv(s, &byte, 1, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTCONN);
  EXPECT_EQ(listen(s, 5), SOCKET_ERROR) << "listening needs a bound socket";
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  if (zorvtest::running_under_wine()) {
    // GTEST_SKIP returns from the test, so the socket has to be closed first.
    closesocket(s);
    GTEST_SKIP() << "Wine's send on a never-connected socket fails with WSAECONNRESET (Windows: WSAENOTCONN)";
  }
  EXPECT_EQ(send(s, &byte, 1, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTCONN);
  closesocket(s);
}

// A never-connected socket beside a listener must not end the wait early:
// the wait lasts until the listener has a connection.
TEST_F(Winsock, NeverConnectedSocketDoesNotCutAWaitShort) {
  sockaddr_in at;
  SOCKET l = listener(&at);
  SOCKET fresh = socket(AF_INET, SOCK_STREAM, 0);
  SOCKET c = INVALID_SOCKET;
  // Connects about 100 ms into the wait. The 5 second timeout is only an upper bound, so a 0 from
  // select would mean that the connection was missed.
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    c = connected_to(at);
  });
  fd_set r;
  r.fd_count = 2;
  r.fd_array[0] = fresh;
  r.fd_array[1] = l;
  timeval t{5, 0};
  EXPECT_EQ(select(0, &r, nullptr, nullptr, &t), 1);
  EXPECT_EQ(r.fd_count, 1u);
  // select packs the ready sockets to the front: the listener went in at index 1 and comes back at
  // index 0.
  EXPECT_EQ(r.fd_array[0], l);
  // The thread writes c, so it must be joined before c is read and closed.
  late.join();
  closesocket(c);
  closesocket(fresh);
  closesocket(l);
}

TEST_F(Winsock, AcceptAnswersAsThePlatform) {
  sockaddr_in at;
  SOCKET l = listener(&at);
  // Without this the first accept, with no connection queued, would block instead of answering
  // WSAEWOULDBLOCK.
  u_long on = 1;
  ASSERT_EQ(ioctlsocket(l, FIONBIO, &on), 0);
  sockaddr_in peer;
  int length = sizeof peer;
  EXPECT_EQ(accept(l, reinterpret_cast<sockaddr*>(&peer), &length), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

  SOCKET c = connected_to(at);
  ASSERT_EQ(select_read(l, 1000), 1);
  EXPECT_EQ(accept(c, nullptr, nullptr), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL) << "not listening";
  EXPECT_EQ(accept(INVALID_SOCKET, nullptr, nullptr), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  if (zorvtest::running_under_wine()) {
    closesocket(c);
    closesocket(l);
    GTEST_SKIP() << "Wine's accept drops the pending connection when the room for its address is too small";
  }
  // An IPv4 address takes 16 bytes, so 8 is too small. The failed call must leave the connection
  // queued, because the next accept takes that same one.
  int short_length = 8;
  EXPECT_EQ(accept(l, reinterpret_cast<sockaddr*>(&peer), &short_length), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  SOCKET a = accept(l, reinterpret_cast<sockaddr*>(&peer), &length);
  ASSERT_NE(a, INVALID_SOCKET);
  EXPECT_EQ(length, 16);
  EXPECT_EQ(peer.sin_family, AF_INET);
  EXPECT_STREQ(inet_ntoa(peer.sin_addr), "127.0.0.1");
  char byte;
  // Nothing was sent to this socket, so the receive would hang here if the accepted socket did not
  // take over the listener's non-blocking mode.
  EXPECT_EQ(recv(a, &byte, 1, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK) << "accepted from a non-blocking listener";
  closesocket(a);
  closesocket(c);
  closesocket(l);
}

TEST_F(Winsock, SecondLiveListenerIsRefused) {
  sockaddr_in at;
  SOCKET l = listener(&at);
  SOCKET second = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in any = at;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  // Either call may be the one that refuses. The || stops at the first failure, so the last error
  // read below belongs to that call.
  bool refused = bind(second, as_sa(any), sizeof any) == SOCKET_ERROR || listen(second, 5) == SOCKET_ERROR;
  EXPECT_TRUE(refused);
  EXPECT_EQ(WSAGetLastError(), WSAEADDRINUSE);
  closesocket(second);
  closesocket(l);
}

TEST_F(Winsock, ResetConnectionFailsEveryTransferWithConnReset) {
  sockaddr_in at;
  SOCKET l = listener(&at);
  SOCKET c = connected_to(at);
  SOCKET a = accept(l, nullptr, nullptr);
  ASSERT_EQ(send(c, "unread", 6, 0), 6);
  // The bytes must have arrived before the close, or there would be nothing unread to turn it into
  // a reset.
  ASSERT_EQ(select_read(a, 1000), 1);
  ASSERT_EQ(closesocket(a), 0);  // unread bytes: the close resets
  ASSERT_EQ(select_read(c, 1000), 1);
  if (zorvtest::running_under_wine()) {
    closesocket(c);
    closesocket(l);
    GTEST_SKIP() << "Wine reads end-of-stream from a reset connection (Windows: WSAECONNRESET)";
  }
  char buffer[8];
  // Repeated because the error must stay: on POSIX a pending socket error is cleared once it has
  // been reported, and a later receive could then read end-of-stream.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(recv(c, buffer, sizeof buffer, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
  }
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(send(c, "x", 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
  }
  closesocket(c);
  closesocket(l);
}

TEST_F(Winsock, RefusedConnectAndClosingAnswers) {
  sockaddr_in at;
  SOCKET l = listener(&at);
  // Opening and closing a listener gives a port on which nothing listens any more, so the connect
  // is refused.
  ASSERT_EQ(closesocket(l), 0);
  SOCKET c = socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_EQ(connect(c, as_sa(at), sizeof at), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
  EXPECT_EQ(closesocket(c), 0);
  EXPECT_EQ(closesocket(c), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  EXPECT_EQ(closesocket(INVALID_SOCKET), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  u_long on = 1;
  EXPECT_EQ(ioctlsocket(INVALID_SOCKET, FIONBIO, &on), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  // A descriptor that is not a socket is no socket to close.
  EXPECT_EQ(closesocket(0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

// The address 0 and the port 0 name no remote end, even with a listener there.
TEST_F(Winsock, ConnectingToAddressOrPortZeroIsRefused) {
  if (zorvtest::running_under_wine())
    GTEST_SKIP() << "Wine connects to address 0 as Linux does, and refuses port 0 with WSAECONNREFUSED "
                    "(Windows: WSAEADDRNOTAVAIL for both)";
  sockaddr_in at;
  SOCKET live = listener(&at);
  for (bool zero_address : {true, false}) {
    SCOPED_TRACE(zero_address ? "address 0" : "port 0");
    // A fresh copy each round, so only one field is zero at a time: first address 0 with the
    // listener's port, then the listener's address with port 0.
    sockaddr_in to = at;
    if (zero_address)
      to.sin_addr.s_addr = htonl(INADDR_ANY);
    else
      to.sin_port = 0;
    SOCKET c = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_EQ(connect(c, as_sa(to), sizeof to), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEADDRNOTAVAIL);
    EXPECT_EQ(closesocket(c), 0);
  }
  closesocket(live);
}

// The other thread runs while this one waits on a flag alone: starting and
// joining a thread are platform calls that may set this thread's last error.
TEST_F(Winsock, LastErrorIsPerThread) {
  std::atomic<int> step{0};
  std::thread other([&step] {
    while (step.load() != 1) {
    }
    // Sets a known start value; the successful socket and closesocket calls must then leave it at
    // 0.
    WSASetLastError(0);
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    closesocket(s);
    EXPECT_EQ(WSAGetLastError(), 0);
    step.store(2);
  });
  EXPECT_EQ(closesocket(INVALID_SOCKET), SOCKET_ERROR);
  // Lets the other thread go only after this thread's error is set, so its calls run between the
  // failure and the read below.
  step.store(1);
  while (step.load() != 2) {
  }
  // Read before the join, which could itself change the last error.
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  other.join();
}

// Winsock's error is the thread's last error: either setter is seen by
// either reader, and a failing call sets what GetLastError reads.
TEST_F(Winsock, WinsockErrorIsTheThreadsLastError) {
  struct Case {
    const char* name;
    // Lambdas without captures convert to this one pointer type, which hides that WSASetLastError
    // takes an int and SetLastError a DWORD.
    void (*set)(DWORD);
    DWORD value;
  } cases[] = {
      {"WSASetLastError", [](DWORD v) { WSASetLastError(static_cast<int>(v)); }, WSAEWOULDBLOCK},
      {"SetLastError", [](DWORD v) { SetLastError(v); }, WSAECONNRESET},
      {"SetLastError of 0", [](DWORD v) { SetLastError(v); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.set(c.value);
    EXPECT_EQ(GetLastError(), c.value);
    EXPECT_EQ(static_cast<DWORD>(WSAGetLastError()), c.value);
  }
  SetLastError(0);
  EXPECT_EQ(closesocket(INVALID_SOCKET), SOCKET_ERROR);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(WSAENOTSOCK));
}

TEST_F(Winsock, InterfaceListGivesEveryIPv4InterfaceLoopbackFirst) {
  SOCKET q = WSASocketA(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, 0);
  ASSERT_NE(q, INVALID_SOCKET);
  INTERFACE_INFO list[10];
  // A marker value, so that a call that never writes the count is noticed; the failing call
  // further down must set it to 0.
  DWORD returned = 1234;
  ASSERT_EQ(WSAIoctl(q, SIO_GET_INTERFACE_LIST, nullptr, 0, list, sizeof list, &returned, nullptr, nullptr), 0);
  ASSERT_GT(returned, 0u);
  // One INTERFACE_INFO takes 76 bytes: 4 for the flags and 24 for each of its three addresses. Two
  // interfaces would thus return 152.
  ASSERT_EQ(returned % 76, 0u);
  EXPECT_STREQ(inet_ntoa(list[0].iiAddress.AddressIn.sin_addr), "127.0.0.1");
  // Compared whole, so the loopback entry may carry no other flag, such as IFF_BROADCAST.
  EXPECT_EQ(list[0].iiFlags, IFF_UP | IFF_LOOPBACK);
  EXPECT_STREQ(inet_ntoa(list[0].iiNetmask.AddressIn.sin_addr), "255.0.0.0");
  for (DWORD i = 0; i < returned / 76; ++i) {
    EXPECT_EQ(list[i].iiAddress.AddressIn.sin_family, AF_INET);
    if (list[i].iiFlags & IFF_BROADCAST) {
      EXPECT_NE(list[i].iiBroadcastAddress.AddressIn.sin_addr.s_addr, 0u);
    }
  }
  returned = 1234;
  EXPECT_EQ(WSAIoctl(q, SIO_GET_INTERFACE_LIST, nullptr, 0, list, 0, &returned, nullptr, nullptr), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  EXPECT_EQ(returned, 0u);
  closesocket(q);
}

}  // namespace
}  // namespace winplat
