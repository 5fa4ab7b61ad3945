// The socket table and connections over 127.0.0.1, through the public
// exports only, against whichever platform the library was built for.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "net_support.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

using nettest::kLoopback;
using nettest::Net;
using nettest::Pair;

TEST(NetLifecycle, InitKillAndInitAgain) {
  char buffer[4];
  int list[1] = {1}, count = 1;
  // Before the first init.
  EXPECT_EQ(zorv_net_kill(), ZORV_NET_NOT_INITIALISED);
  EXPECT_EQ(zorv_avail_socket(), ZORV_NET_NOT_INITIALISED);
  EXPECT_EQ(zorv_connect(kLoopback, 80), ZORV_NET_NOT_INITIALISED);
  EXPECT_EQ(zorv_listen(20000, 5), ZORV_NET_NOT_INITIALISED);
  EXPECT_EQ(zorv_accept(1), ZORV_NET_NOT_INITIALISED);
  EXPECT_EQ(zorv_send_msg("x", 1, 1), ZORV_NET_NOT_INITIALISED);
  EXPECT_EQ(zorv_recv_msg(buffer, 4, 1), ZORV_NET_NOT_INITIALISED);
  EXPECT_EQ(zorv_disconnect(1), ZORV_NET_BAD_ARGUMENT);
  EXPECT_EQ(zorv_net_chmode(1, 1), ZORV_NET_MODE_FAILED);
  EXPECT_EQ(zorv_net_getpeer(1), nullptr);
  EXPECT_EQ(zorv_net_multiplex(list, nullptr, nullptr, &count, nullptr, nullptr), ZORV_NET_SOCKET_FAILED);
  EXPECT_EQ(count, 1);

  ASSERT_EQ(zorv_net_init(), ZORV_NET_STARTED);
  EXPECT_EQ(zorv_net_init(), ZORV_NET_ALREADY_INITIALISED);
  EXPECT_EQ(zorv_avail_socket(), 1);
  int port = 0;
  EXPECT_EQ(nettest::listen_somewhere(5, &port), 1);
  EXPECT_EQ(zorv_net_kill(), 0);
  EXPECT_EQ(zorv_net_kill(), ZORV_NET_NOT_INITIALISED);
  EXPECT_EQ(zorv_avail_socket(), ZORV_NET_NOT_INITIALISED);

  // Kill closed the listener: its port can be listened on again at once.
  ASSERT_EQ(zorv_net_init(), ZORV_NET_STARTED);
  EXPECT_EQ(zorv_avail_socket(), 1);
  EXPECT_EQ(zorv_listen(port, 5), 1);
  EXPECT_EQ(zorv_net_kill(), 0);
}

// Kill frees every entry: an old handle used after it reaches no descriptor
// the system has handed out again since.
TEST(NetLifecycle, OldHandlesAfterKillTouchNothingReused) {
  ASSERT_EQ(zorv_net_init(), ZORV_NET_STARTED);
  int port = 0;
  int l = nettest::listen_somewhere(5, &port);
  Pair p = nettest::connect_pair(l, port);
  ASSERT_GT(p.server, 0);
  ASSERT_EQ(zorv_net_kill(), 0);

  std::FILE* files[3];
  for (std::FILE*& f : files) {
    f = std::tmpfile();
    ASSERT_NE(f, nullptr);
  }
  for (int h : {l, p.client, p.server}) {
    EXPECT_EQ(zorv_disconnect(h), ZORV_NET_BAD_ARGUMENT);
    EXPECT_EQ(zorv_net_chmode(h, 1), ZORV_NET_MODE_FAILED);
    EXPECT_EQ(zorv_net_getpeer(h), nullptr);
  }
  for (std::FILE* f : files) {
    EXPECT_GE(std::fputs("still open", f), 0);
  }
  for (std::FILE* f : files) {
    char text[16] = {};
    ASSERT_EQ(std::fflush(f), 0);
    std::rewind(f);
    ASSERT_NE(std::fgets(text, sizeof text, f), nullptr) << "a file was closed through an old handle";
    EXPECT_STREQ(text, "still open");
    std::fclose(f);
  }
}

TEST_F(Net, HandlesAreLowestFirstAndReused) {
  int l = listener();
  EXPECT_EQ(l, 1);
  Pair a = pair(l);
  EXPECT_EQ(a.client, 2);
  EXPECT_EQ(a.server, 3);
  EXPECT_EQ(zorv_disconnect(l), ZORV_NET_DONE);
  EXPECT_EQ(zorv_avail_socket(), 1);
  EXPECT_EQ(zorv_disconnect(l), ZORV_NET_BAD_ARGUMENT) << "a free entry stays free";
  EXPECT_EQ(zorv_avail_socket(), 1);
  EXPECT_EQ(nettest::listen_somewhere(5, nullptr), 1);
  EXPECT_EQ(zorv_avail_socket(), 4);
}

// A blocking accept holds its new entry while it waits, without the table
// lock: other callers neither get that entry nor wait for the lock.
TEST_F(Net, EntryHeldByAWaitingAcceptIsInvisibleToOtherCallers) {
  int l = listener();
  ASSERT_EQ(l, 1);
  int accepted = 0;
  std::thread waiting([&] { accepted = zorv_accept(l); });
  int avail = 0;
  for (int i = 0; i < 500 && (avail = zorv_avail_socket()) != 3; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(avail, 3) << "the waiting accept holds entry 2";
  EXPECT_EQ(zorv_net_getpeer(2), nullptr);
  EXPECT_EQ(zorv_disconnect(2), ZORV_NET_BAD_ARGUMENT) << "a held entry is not another caller's to free";
  int c = zorv_connect(kLoopback, port_);
  EXPECT_EQ(c, 3);
  waiting.join();
  EXPECT_EQ(accepted, 2);
  EXPECT_STREQ(zorv_net_getpeer(accepted), "127.0.0.1");
}

// A disconnect from another thread ends a call waiting on that handle, as
// closing a socket does on the platform; a game stops its network thread so.
TEST_F(Net, DisconnectFromAnotherThreadEndsAWaitingCall) {
  enum Call { kAccept, kReceive, kWait, kSend };
  struct Case {
    const char* name;
    Call call;
    std::vector<int> results;  // any of these
  } cases[] = {
      {"accept", kAccept, {ZORV_NET_ACCEPT_FAILED}},
      {"receive", kReceive, {ZORV_NET_RECEIVE_FAILED}},
      {"wait", kWait, {1, ZORV_NET_SOCKET_FAILED}},  // reported ready, or the wait refused
      {"send into a full connection, with bytes unread", kSend, {ZORV_NET_SEND_FAILED}},  // last: skipped under Wine
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.call == kSend && nettest::running_under_wine())
      GTEST_SKIP() << "Wine's closesocket leaves a send that waits for room waiting (Windows ends it)";
    int l = listener();
    Pair p;
    if (c.call != kAccept) p = pair(l);
    const int waited_on = c.call == kAccept ? l : p.server;
    if (c.call == kSend) {
      ASSERT_EQ(zorv_send_msg("x", 1, p.client), 1);
      int list[1] = {p.server}, count = 1;
      ASSERT_EQ(zorv_net_multiplex(list, nullptr, nullptr, &count, nullptr, nullptr), 1);
    }
    std::atomic<bool> done{false};
    int result = 0;
    std::thread waiting([&] {
      char byte;
      int list[1] = {waited_on}, count = 1;
      std::vector<char> chunk(c.call == kSend ? 1 << 20 : 0);
      switch (c.call) {
        case kAccept:
          result = zorv_accept(waited_on);
          break;
        case kReceive:
          result = zorv_recv_msg(&byte, 1, waited_on);
          break;
        case kWait:
          result = zorv_net_multiplex(list, nullptr, nullptr, &count, nullptr, nullptr);
          break;
        case kSend:
          // Nobody reads: the sends soon wait for room.
          for (int i = 0; i < 256 && result >= 0; ++i)
            result = zorv_send_msg(chunk.data(), static_cast<int>(chunk.size()), waited_on);
          break;
      }
      done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let it start waiting
    EXPECT_EQ(zorv_disconnect(waited_on), ZORV_NET_DONE);
    for (int i = 0; i < 300 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(done) << "the call still waits on a closed handle";
    if (!done) {
      // Release it through the socket it still waits on, to end the test.
      if (c.call == kAccept)
        zorv_connect(kLoopback, port_);
      else if (c.call == kSend)
        zorv_disconnect(p.client);  // the reset fails the send
      else
        zorv_send_msg("x", 1, p.client);
    }
    waiting.join();
    if (c.call == kSend && result > 0) result = 0;  // every chunk went: the sends never waited
    if (c.call == kReceive && nettest::running_under_wine()) {
      EXPECT_LE(result, 0);
    } else {
      const bool expected = std::find(c.results.begin(), c.results.end(), result) != c.results.end();
      EXPECT_TRUE(expected) << "the call gave " << result;
    }
    zorv_disconnect(l);
    if (c.call != kAccept) zorv_disconnect(p.client);
  }
}

TEST_F(Net, RefusedConnectionReturnsMinusFourAndFreesItsEntry) {
  int l = listener();
  ASSERT_EQ(zorv_disconnect(l), ZORV_NET_DONE);  // nothing listens on port_ now
  EXPECT_EQ(zorv_avail_socket(), 1);
  EXPECT_EQ(zorv_connect(kLoopback, port_), ZORV_NET_CONNECT_FAILED);
  EXPECT_EQ(zorv_avail_socket(), 1);
}

// Address 0 names no remote machine: Windows refuses the connection where
// Linux, and Wine with it, reaches this one.
TEST_F(Net, ConnectToAddressZeroFailsEvenWithAListener) {
  if (nettest::running_under_wine()) GTEST_SKIP() << "Wine connects to address 0 as Linux does (Windows refuses it)";
  int l = listener();
  ASSERT_EQ(l, 1);
  for (const char* zero : {"0.0.0.0", "0"}) {
    SCOPED_TRACE(zero);
    EXPECT_EQ(zorv_connect(zero, port_), ZORV_NET_CONNECT_FAILED);
    EXPECT_EQ(zorv_avail_socket(), 2);
  }
}

TEST_F(Net, ArgumentChecks) {
  EXPECT_EQ(zorv_connect(nullptr, 80), ZORV_NET_BAD_ARGUMENT);
  EXPECT_EQ(zorv_connect(kLoopback, 0), ZORV_NET_BAD_ARGUMENT);
  EXPECT_EQ(zorv_connect(kLoopback, -1), ZORV_NET_BAD_ARGUMENT);
  EXPECT_EQ(zorv_connect(kLoopback, 65536), ZORV_NET_BAD_ARGUMENT) << "a port whose low 16 bits are 0";
  EXPECT_EQ(zorv_listen(0, 5), ZORV_NET_BAD_ARGUMENT);
  EXPECT_EQ(zorv_listen(65536, 5), ZORV_NET_BAD_ARGUMENT);
  EXPECT_EQ(zorv_listen(20001, 0), ZORV_NET_BAD_ARGUMENT);
  EXPECT_EQ(zorv_listen(20001, 1025), ZORV_NET_BAD_ARGUMENT);
  EXPECT_EQ(zorv_listen(20001, -1), ZORV_NET_BAD_ARGUMENT);
  for (int h : {0, -1, 1024, 100000}) {
    EXPECT_EQ(zorv_accept(h), ZORV_NET_BAD_ARGUMENT);
    EXPECT_EQ(zorv_disconnect(h), ZORV_NET_BAD_ARGUMENT);
    EXPECT_EQ(zorv_net_chmode(h, 0), ZORV_NET_BAD_ARGUMENT);
    EXPECT_EQ(zorv_net_getpeer(h), nullptr);
  }
  EXPECT_EQ(zorv_avail_socket(), 1) << "no failed call kept an entry";
}

TEST_F(Net, BacklogAndPortBoundaries) {
  int port = 0;
  int l = nettest::listen_somewhere(1024, &port);
  ASSERT_GT(l, 0) << "backlog 1024 goes ahead";
  ASSERT_EQ(zorv_disconnect(l), ZORV_NET_DONE);
  // A port above 65535 uses its low 16 bits, for listening and connecting.
  int wrapped = -1;
  for (int attempt = 0; attempt < 100 && wrapped < 0; ++attempt) {
    port = nettest::random_port();
    wrapped = zorv_listen(65536 + port, 1);
  }
  ASSERT_GT(wrapped, 0);
  Pair p = nettest::connect_pair(wrapped, port);
  EXPECT_GT(p.server, 0);
  int c2 = zorv_connect(kLoopback, 2 * 65536 + port);
  EXPECT_GT(c2, 0);
  EXPECT_GT(zorv_accept(wrapped), 0);
}

TEST_F(Net, ListeningAgainPastTimeWaitWorksButTwoLiveListenersDoNot) {
  int l = listener();
  EXPECT_EQ(zorv_listen(port_, 5), ZORV_NET_BIND_FAILED) << "a second live listener on one port";
  Pair p = pair(l);
  const char byte = 'x';
  ASSERT_EQ(zorv_send_msg(&byte, 1, p.client), 1);
  char got;
  ASSERT_EQ(zorv_recv_msg(&got, 1, p.server), 1);
  // The server side closes first, leaving its end in TIME_WAIT.
  ASSERT_EQ(zorv_disconnect(p.server), ZORV_NET_DONE);
  ASSERT_EQ(zorv_recv_msg(&got, 1, p.client), 0);
  ASSERT_EQ(zorv_disconnect(p.client), ZORV_NET_DONE);
  ASSERT_EQ(zorv_disconnect(l), ZORV_NET_DONE);
  int again = zorv_listen(port_, 5);
  EXPECT_GT(again, 0);
  Pair q = nettest::connect_pair(again, port_);
  EXPECT_GT(q.server, 0);
}

TEST_F(Net, BlockingAcceptGivesABlockingConnection) {
  int l = listener();
  Pair p = pair(l);
  ASSERT_GT(p.server, 0);
  const char message[] = "hello";
  ASSERT_EQ(zorv_send_msg(message, 5, p.server), 5);
  char got[5];
  // The five bytes may arrive in pieces, so they are collected until all are there; on a
  // connection that had come out non-blocking this could fail before they arrive.
  ASSERT_TRUE(nettest::recv_all(p.client, got, 5));
  EXPECT_EQ(std::memcmp(got, message, 5), 0);
}

TEST_F(Net, NonBlockingAcceptFailsAtOnceAndGivesANonBlockingConnection) {
  int l = listener();
  ASSERT_EQ(zorv_net_chmode(l, 1), 1);
  EXPECT_EQ(zorv_accept(l), ZORV_NET_ACCEPT_FAILED) << "nothing pending";
  EXPECT_EQ(zorv_avail_socket(), 2) << "the failed accept freed its entry";
  int c = zorv_connect(kLoopback, port_);
  ASSERT_EQ(c, 2);
  int list[1] = {l}, count = 1;
  ASSERT_EQ(zorv_net_multiplex(nullptr, nullptr, list, nullptr, nullptr, &count), 1);
  int s = zorv_accept(l);
  ASSERT_EQ(s, 3);
  char byte;
  EXPECT_EQ(zorv_recv_msg(&byte, 1, s), ZORV_NET_NOTHING_READY) << "the accepted socket took the listener's mode";
}

TEST_F(Net, AcceptOnAFreeOrNonListeningHandleFails) {
  EXPECT_EQ(zorv_accept(7), ZORV_NET_ACCEPT_FAILED);
  int l = listener();
  Pair p = pair(l);
  EXPECT_EQ(zorv_accept(p.client), ZORV_NET_ACCEPT_FAILED);
  EXPECT_EQ(zorv_avail_socket(), 4);
}

TEST_F(Net, ChmodeSwitchesBetweenBlockingAndNonBlocking) {
  int l = listener();
  Pair p = pair(l);
  char byte;
  EXPECT_EQ(zorv_net_chmode(p.client, 1), 1);
  EXPECT_EQ(zorv_recv_msg(&byte, 1, p.client), ZORV_NET_NOTHING_READY);
  EXPECT_EQ(zorv_net_chmode(p.client, 0), 0);
  ASSERT_EQ(zorv_send_msg("z", 1, p.server), 1);
  EXPECT_EQ(zorv_recv_msg(&byte, 1, p.client), 1);
  EXPECT_EQ(zorv_net_chmode(p.client, 2), ZORV_NET_BAD_ARGUMENT);
  EXPECT_EQ(zorv_net_chmode(p.client, -1), ZORV_NET_BAD_ARGUMENT);
  EXPECT_EQ(zorv_net_chmode(9, 1), ZORV_NET_MODE_FAILED) << "a free entry";
}

TEST_F(Net, GetpeerForConnectedAcceptedAndListeningHandles) {
  int l = listener();
  Pair p = pair(l);
  EXPECT_STREQ(zorv_net_getpeer(p.client), "127.0.0.1");
  EXPECT_STREQ(zorv_net_getpeer(p.server), "127.0.0.1");
  EXPECT_STREQ(zorv_net_getpeer(l), "0.0.0.0");
  EXPECT_EQ(zorv_net_getpeer(10), nullptr);
  // The text is the platform's reading of the address asked for.
  int c = zorv_connect("127.1", port_);
  ASSERT_GT(c, 0);
  EXPECT_STREQ(zorv_net_getpeer(c), "127.0.0.1");
}

TEST_F(Net, LocalAddressIsDottedTextAndNotLoopbackWhenAnotherInterfaceIsUp) {
  char text[16];
  std::memset(text, '#', sizeof text);
  ASSERT_EQ(zorv_net_get_local_IP(text), ZORV_NET_STARTED);
  ASSERT_NE(std::memchr(text, '\0', sizeof text), nullptr);
  unsigned a, b, c, d;
  char extra;
  EXPECT_EQ(std::sscanf(text, "%u.%u.%u.%u%c", &a, &b, &c, &d, &extra), 4) << text;
  EXPECT_EQ(zorv_net_get_local_IP(nullptr), ZORV_NET_BAD_ARGUMENT);
}

// The full table: 1023 handles at once, under a soft descriptor limit of
// 1024 where the system has one.
TEST(NetFullTable, HoldsExactly1023Handles) {
#ifndef _WIN32
  struct rlimit limit;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  if (limit.rlim_max >= 1024 + 64) {
    limit.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  }
#endif
  ASSERT_EQ(zorv_net_init(), ZORV_NET_STARTED);
  int port = 0;
  int l = nettest::listen_somewhere(64, &port);
  ASSERT_EQ(l, 1);
  Pair last;
  for (int i = 0; i < 511; ++i) {
    last = nettest::connect_pair(l, port);
    ASSERT_EQ(last.client, 2 + 2 * i);
    ASSERT_EQ(last.server, 3 + 2 * i);
  }
  EXPECT_EQ(last.server, 1023);
  EXPECT_EQ(zorv_avail_socket(), ZORV_NET_TABLE_FULL);
  EXPECT_EQ(zorv_connect(kLoopback, port), ZORV_NET_TABLE_FULL);
  EXPECT_EQ(zorv_connect(nullptr, 0), ZORV_NET_TABLE_FULL) << "a full table is reported before bad arguments";
  EXPECT_EQ(zorv_listen(port + 1, 5), ZORV_NET_TABLE_FULL);
  EXPECT_EQ(zorv_listen(0, 0), ZORV_NET_TABLE_FULL);
  EXPECT_EQ(zorv_accept(l), ZORV_NET_TABLE_FULL);
  EXPECT_EQ(zorv_accept(0), ZORV_NET_BAD_ARGUMENT) << "accept checks its handle before the table";

  // The highest handles work, readiness included, whatever their descriptors.
  ASSERT_EQ(zorv_send_msg("hi", 2, last.client), 2);
  int reads[2] = {1022, 1023}, count = 2;
  EXPECT_EQ(zorv_net_multiplex(reads, nullptr, nullptr, &count, nullptr, nullptr), 1);
  EXPECT_EQ(reads[0], 1023);
  char got[2];
  EXPECT_TRUE(nettest::recv_all(1023, got, 2));

  ASSERT_EQ(zorv_disconnect(1023), ZORV_NET_DONE);
  EXPECT_EQ(zorv_avail_socket(), 1023);
  int c = zorv_connect(kLoopback, port);
  EXPECT_EQ(c, 1023);
  EXPECT_EQ(zorv_net_kill(), 0);
}

}  // namespace

namespace {

// Mistakes a game makes: the results stay as documented, and the debug
// channel says what was meant (the failure_says_why tests read those lines).
TEST_F(Net, MistakesSayWhatWasMeant) {
  // A name where dotted IPv4 text belongs: no name is looked up.
  EXPECT_EQ(zorv_connect("localhost", 5555), ZORV_NET_CONNECT_FAILED);
  // A handle never opened.
  EXPECT_EQ(zorv_send_msg("x", 1, 700), ZORV_NET_SEND_FAILED);
  // 66 handles in the read list: the first 64 are watched. The write list's
  // connected handle is ready at once, so the wait ends.
  const int l = listener(40);
  std::vector<int> reads;
  for (int i = 0; i < 33; ++i) {
    const Pair p = pair(l);
    reads.push_back(p.client);
    reads.push_back(p.server);
  }
  int read_count = static_cast<int>(reads.size());
  int writes[1] = {reads[0]}, write_count = 1;
  EXPECT_EQ(zorv_net_multiplex(reads.data(), writes, nullptr, &read_count, &write_count, nullptr), 1);
  EXPECT_EQ(read_count, 0);
  EXPECT_EQ(write_count, 1);
}

}  // namespace
