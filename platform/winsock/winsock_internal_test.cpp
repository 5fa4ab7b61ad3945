// The POSIX stand-in of Winsock where descriptors show through: the limit it
// raises, descriptors past select's old bound, and descriptors it must leave
// alone.
#include <gtest/gtest.h>
#include <zorvplat/winsock.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "winsock_fixture.h"

namespace winplat {
namespace {

TEST(WinsockStartup, RaisesTheSoftDescriptorLimit) {
  rlimit limit;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  if (limit.rlim_max <= 1024) GTEST_SKIP() << "hard limit too low to show it";
  limit.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  EXPECT_GT(limit.rlim_cur, 1024u);
  WSACleanup();
}

TEST_F(Winsock, SelectWorksOnDescriptorsAbove1023) {
  sockaddr_in at;
  SOCKET l = listener(&at);
  int high = ::fcntl(static_cast<int>(l), F_DUPFD_CLOEXEC, 1500);
  if (high < 0) GTEST_SKIP() << "no descriptor above 1500 available";
  SOCKET c = connected_to(at);
  EXPECT_EQ(select_read(static_cast<SOCKET>(high), 1000), 1);
  ::close(high);
  closesocket(c);
  closesocket(l);
}

TEST_F(Winsock, ClosingADescriptorThatIsNoSocketLeavesItOpen) {
  EXPECT_EQ(closesocket(0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  EXPECT_NE(::fcntl(0, F_GETFD), -1) << "descriptor 0 is still open";
}

}  // namespace
}  // namespace winplat
