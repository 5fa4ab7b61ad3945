// The Winsock checks' fixture: start-up, a listener on a port the system
// picked, connections to it and a one-socket wait.
#pragma once

#include <gtest/gtest.h>
#include <zorvplat/winsock.h>

#ifndef _WIN32
#include <sys/socket.h>
#endif

// Inside the stand-in's namespace its names win over the C library's (on
// Windows the namespace holds only the tests).
namespace winplat {

// An address from its value in network order (Windows' in_addr is a union).
inline in_addr address(u_long network_order) {
  in_addr a{};
  a.s_addr = network_order;
  return a;
}

class Winsock : public ::testing::Test {
 protected:
  void SetUp() override {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    EXPECT_EQ(data.wVersion, 0x0202);  // MAKEWORD(2, 2)
  }
  void TearDown() override { WSACleanup(); }

  static sockaddr_in loopback(u_short port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
  }
  static const sockaddr* as_sa(const sockaddr_in& a) { return reinterpret_cast<const sockaddr*>(&a); }

  // A listener on a port the system picked; its address in *at.
  static SOCKET listener(sockaddr_in* at) {
    SOCKET l = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    EXPECT_EQ(bind(l, as_sa(a), sizeof a), 0);
    EXPECT_EQ(listen(l, 16), 0);
#ifdef _WIN32
    int length = sizeof a;
    EXPECT_EQ(getsockname(l, reinterpret_cast<sockaddr*>(&a), &length), 0);
#else
    // The stand-in's sockets are descriptors; it has no getsockname of its own.
    socklen_t length = sizeof a;
    EXPECT_EQ(::getsockname(static_cast<int>(l), reinterpret_cast< ::sockaddr*>(&a), &length), 0);
#endif
    *at = a;
    return l;
  }
  static SOCKET connected_to(const sockaddr_in& at) {
    SOCKET c = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_EQ(connect(c, as_sa(at), sizeof at), 0);
    return c;
  }
  static int select_read(SOCKET s, long ms) {
    fd_set set;
    set.fd_count = 1;
    set.fd_array[0] = s;
    timeval t{0, static_cast<LONG>(ms * 1000)};
    return select(0, &set, nullptr, nullptr, &t);
  }
};

}  // namespace winplat
