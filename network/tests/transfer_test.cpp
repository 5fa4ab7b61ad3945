// Readiness waits and transfers over 127.0.0.1 through the public exports.
#include <cstring>

#include "net_support.h"

namespace {

using nettest::Net;
using nettest::Pair;

// Each test starts with one listener and makes connected client and server handles from it, so a
// test can drive both ends from one thread.
class NetPairs : public Net {
 protected:
  void SetUp() override {
    Net::SetUp();
    listening_ = listener(128);
  }
  std::vector<Pair> pairs(int n) {
    std::vector<Pair> out;
    for (int i = 0; i < n; ++i) out.push_back(pair(listening_));
    return out;
  }
  // Waits until a handle is readable.
  static void wait_readable(int handle) {
    int list[1] = {handle}, count = 1;
    // The wait has no timeout and blocks until data, a close or a reset arrives. A failed ASSERT
    // here leaves only this helper; the calling test goes on.
    ASSERT_EQ(zorv_net_multiplex(list, nullptr, nullptr, &count, nullptr, nullptr), 1);
  }
  int listening_ = 0;
};

TEST_F(NetPairs, OnlyTheSecondOfThreeReadableIsReported) {
  std::vector<Pair> p = pairs(3);
  // A byte sent from a client makes its server side readable, so of the three servers only p[1]
  // has something to read.
  ASSERT_EQ(zorv_send_msg("x", 1, p[1].client), 1);
  int reads[3] = {p[0].server, p[1].server, p[2].server};
  int count = 3;
  EXPECT_EQ(zorv_net_multiplex(reads, nullptr, nullptr, &count, nullptr, nullptr), 1);
  EXPECT_EQ(count, 1);
  // The ready handle moves to the front: the list goes from s0, s1, s2 to s1, s1, s2, and only the
  // first entry counts.
  EXPECT_EQ(reads[0], p[1].server);
  EXPECT_EQ(reads[1], p[1].server) << "positions past the count keep their handles";
  EXPECT_EQ(reads[2], p[2].server);
}

TEST_F(NetPairs, PendingConnectionShowsInTheAcceptListAndAcceptDoesNotWait) {
  int c = zorv_connect(nettest::kLoopback, port_);
  ASSERT_GT(c, 0);
  int accepts[1] = {listening_}, count = 1;
  // A connection waiting to be accepted makes the listener readable, which is why accept handles
  // are waited on in the read set.
  EXPECT_EQ(zorv_net_multiplex(nullptr, nullptr, accepts, nullptr, nullptr, &count), 1);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(accepts[0], listening_);
  ASSERT_EQ(zorv_net_chmode(listening_, 1), 1);  // an accept that would wait fails instead
  EXPECT_GT(zorv_accept(listening_), 0);
}

TEST_F(NetPairs, ThreeWritableBesideOneIdleReader) {
  std::vector<Pair> p = pairs(3);
  int writes[3] = {p[0].client, p[1].client, p[2].client};
  int reads[1] = {p[0].server};
  int wc = 3, rc = 1;
  // The idle reader does not hold the call up: any ready socket in any list ends the wait. The
  // read count then drops to 0, while the list keeps its handle.
  EXPECT_EQ(zorv_net_multiplex(reads, writes, nullptr, &rc, &wc, nullptr), 3);
  EXPECT_EQ(wc, 3);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(reads[0], p[0].server);
  EXPECT_EQ(writes[0], p[0].client);
  EXPECT_EQ(writes[2], p[2].client);
}

TEST_F(NetPairs, DuplicatesAreWaitedOnOnceAndReportedPerListing) {
  std::vector<Pair> p = pairs(1);
  ASSERT_EQ(zorv_send_msg("x", 1, p[0].client), 1);
  int twice[2] = {p[0].server, p[0].server}, count = 2;
  EXPECT_EQ(zorv_net_multiplex(twice, nullptr, nullptr, &count, nullptr, nullptr), 2);
  EXPECT_EQ(count, 2);

  // The byte was never received, so the socket is still readable for this second wait. A connected
  // handle in the accept list is treated like any other: it is ready when readable, and each list
  // reports it, giving 1 + 1 = 2.
  int reads[1] = {p[0].server}, accepts[1] = {p[0].server};
  int rc = 1, ac = 1;
  EXPECT_EQ(zorv_net_multiplex(reads, nullptr, accepts, &rc, nullptr, &ac), 2);
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(ac, 1);
}

TEST_F(NetPairs, SixtyFiveReadableOnlyTheFirst64Reported) {
  std::vector<Pair> p = pairs(65);
  std::vector<int> reads;
  for (const Pair& q : p) {
    ASSERT_EQ(zorv_send_msg("x", 1, q.client), 1);
    reads.push_back(q.server);
  }
  // The wait ends as soon as one socket is ready, so each byte must have arrived before the big
  // call; otherwise it could report fewer than 64.
  for (const Pair& q : p) wait_readable(q.server);
  int count = 65;
  EXPECT_EQ(zorv_net_multiplex(reads.data(), nullptr, nullptr, &count, nullptr, nullptr), 64);
  EXPECT_EQ(count, 64);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(reads[i], p[i].server);
  // The 65th handle is readable as well, but it found no room in the set. It keeps its place past
  // the new count.
  EXPECT_EQ(reads[64], p[64].server);
}

// Two kinds of failure are told apart: a malformed list is refused as a bad argument, while a
// well-formed one that cannot be waited on fails as a socket error.
TEST_F(NetPairs, BadListsGiveMinusOneAndUnwaitableOnesMinusThree) {
  std::vector<Pair> p = pairs(1);
  int list[2] = {p[0].server, 0};
  int one = 1, two = 2, minus = -1, zero = 0;
  EXPECT_EQ(zorv_net_multiplex(list, nullptr, nullptr, &two, nullptr, nullptr), ZORV_NET_BAD_ARGUMENT) << "handle 0";
  list[1] = 1024;
  EXPECT_EQ(zorv_net_multiplex(list, nullptr, nullptr, &two, nullptr, nullptr), ZORV_NET_BAD_ARGUMENT) << "handle 1024";
  EXPECT_EQ(zorv_net_multiplex(list, nullptr, nullptr, &minus, nullptr, nullptr), ZORV_NET_BAD_ARGUMENT);
  EXPECT_EQ(zorv_net_multiplex(list, nullptr, nullptr, nullptr, nullptr, nullptr), ZORV_NET_BAD_ARGUMENT);
  EXPECT_EQ(zorv_net_multiplex(nullptr, nullptr, nullptr, &one, nullptr, nullptr), ZORV_NET_BAD_ARGUMENT);
  // The counts and the list survive the refusals, and the later calls use them again.
  EXPECT_EQ(two, 2);
  EXPECT_EQ(list[0], p[0].server);

  // Handle 200 is within 1..1023 but was never opened, so it passes the argument check and fails
  // only in the wait.
  int free_handle[1] = {200};
  EXPECT_EQ(zorv_net_multiplex(free_handle, nullptr, nullptr, &one, nullptr, nullptr), ZORV_NET_SOCKET_FAILED);
  int mixed[2] = {p[0].client, 200};
  EXPECT_EQ(zorv_net_multiplex(nullptr, mixed, nullptr, nullptr, &two, nullptr), ZORV_NET_SOCKET_FAILED)
      << "a free handle beside a ready one still fails the wait";
  EXPECT_EQ(two, 2);
  EXPECT_EQ(zorv_net_multiplex(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), ZORV_NET_SOCKET_FAILED);
  int z1 = 0, z2 = 0;
  // The list still holds 1024, yet this is no bad argument: with counts of 0 its entries are not
  // looked at, and the empty sets fail the wait.
  EXPECT_EQ(zorv_net_multiplex(list, list, list, &zero, &z1, &z2), ZORV_NET_SOCKET_FAILED);
}

TEST_F(NetPairs, ATransferArrivesIntactThroughPartialSends) {
  std::vector<Pair> p = pairs(1);
  // With nobody reading, a non-blocking sender fills the connection: a send
  // takes fewer bytes than offered, then would block (-11).
  ASSERT_EQ(zorv_net_chmode(p[0].client, 1), 1);
  const int chunk = 1 << 20;
  std::vector<char> data(64 * chunk);
  // The first term repeats every 256 bytes and the second changes every 4096, so a lost or
  // misplaced block shows up in the comparison.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 131) ^ (i >> 12));
  int sent = 0;
  bool partial = false;
  int result = 0;
  // Offers 1 MiB at a time, moving on by what was taken, until a send fails or less than a full
  // chunk of the 64 MiB is left. In the second case result stays positive, and the check after the
  // loop fails.
  while (sent + chunk <= static_cast<int>(data.size())) {
    result = zorv_send_msg(data.data() + sent, chunk, p[0].client);
    if (result < 0) break;
    partial = partial || result < chunk;
    sent += result;
  }
  EXPECT_EQ(result, ZORV_NET_SEND_FAILED) << "the connection never filled";
  // Linux and Wine take part of a send; Windows itself may refuse it whole.
  bool takes_part = true;
#ifdef _WIN32
  takes_part = nettest::running_under_wine();
#endif
  if (takes_part) {
    EXPECT_TRUE(partial) << "no send took fewer bytes than offered";
  }
  // With nothing sent, the comparison below would pass without proving anything.
  ASSERT_GT(sent, 0);

  std::vector<char> got(sent);
  ASSERT_TRUE(nettest::recv_all(p[0].server, got.data(), sent));
  EXPECT_EQ(std::memcmp(got.data(), data.data(), sent), 0);
  // The next receive finds an empty connection and would block for good without this. Its answer
  // also shows that the refused send put no bytes into the stream.
  ASSERT_EQ(zorv_net_chmode(p[0].server, 1), 1);
  char extra;
  EXPECT_EQ(zorv_recv_msg(&extra, 1, p[0].server), ZORV_NET_NOTHING_READY) << "would block with nothing left";
}

TEST_F(NetPairs, BoundariesBetweenSendsDoNotSurvive) {
  std::vector<Pair> p = pairs(1);
  ASSERT_EQ(zorv_send_msg("abc", 3, p[0].client), 3);
  ASSERT_EQ(zorv_send_msg("defg", 4, p[0].client), 4);
  char got[8] = {};
  // Seven of the eight bytes are filled; the last stays zero and ends the string for the
  // comparison.
  ASSERT_TRUE(nettest::recv_all(p[0].server, got, 7));
  EXPECT_STREQ(got, "abcdefg");
}

TEST_F(NetPairs, PeerCloseReadsZero) {
  std::vector<Pair> p = pairs(1);
  ASSERT_EQ(zorv_send_msg("bye", 3, p[0].server), 3);
  // The server has read everything it was sent, which here is nothing, so this is an orderly close
  // and the three bytes still arrive ahead of the end of the stream.
  ASSERT_EQ(zorv_disconnect(p[0].server), ZORV_NET_DONE);
  char got[8];
  ASSERT_TRUE(nettest::recv_all(p[0].client, got, 3));
  EXPECT_EQ(zorv_recv_msg(got, sizeof got, p[0].client), 0);
  // The end of the stream is not used up by reading it: a second receive gives 0 again.
  EXPECT_EQ(zorv_recv_msg(got, sizeof got, p[0].client), 0);
}

// A peer that closes with bytes it never read resets the connection.
TEST_F(NetPairs, PeerResetFailsEveryReceiveAndSend) {
  std::vector<Pair> p = pairs(1);
  ASSERT_EQ(zorv_send_msg("unread", 6, p[0].client), 6);
  int reads[1] = {p[0].server}, count = 1;
  // The bytes must have reached the server before it closes. Closed earlier, it would have nothing
  // unread, and the close could look like an orderly one.
  ASSERT_EQ(zorv_net_multiplex(reads, nullptr, nullptr, &count, nullptr, nullptr), 1);
  ASSERT_EQ(zorv_disconnect(p[0].server), ZORV_NET_DONE);
  // Waits until the close has reached the client, so that the receives below do not run ahead of
  // it.
  wait_readable(p[0].client);
  char got[8];
  if (nettest::running_under_wine()) {
    // Wine reads end-of-stream from a reset connection where Windows fails.
    EXPECT_EQ(zorv_recv_msg(got, sizeof got, p[0].client), 0);
  } else {
    EXPECT_EQ(zorv_recv_msg(got, sizeof got, p[0].client), ZORV_NET_RECEIVE_FAILED);
    EXPECT_EQ(zorv_recv_msg(got, sizeof got, p[0].client), ZORV_NET_RECEIVE_FAILED)
        << "the reset is reported every time";
  }
  EXPECT_EQ(zorv_send_msg("more", 4, p[0].client), ZORV_NET_SEND_FAILED) << "and the process got no SIGPIPE";
  // The failure lasts: a second send on the same handle is refused like the first.
  EXPECT_EQ(zorv_send_msg("more", 4, p[0].client), ZORV_NET_SEND_FAILED);
}

TEST_F(NetPairs, TransferArgumentChecks) {
  std::vector<Pair> p = pairs(1);
  char buffer[4];
  EXPECT_EQ(zorv_send_msg("abc", 0, p[0].client), ZORV_NET_BAD_ARGUMENT);
  EXPECT_EQ(zorv_send_msg(nullptr, 3, p[0].client), ZORV_NET_BAD_ARGUMENT);
  EXPECT_EQ(zorv_recv_msg(buffer, 0, p[0].server), ZORV_NET_BAD_ARGUMENT);
  EXPECT_EQ(zorv_recv_msg(nullptr, 4, p[0].server), ZORV_NET_BAD_ARGUMENT);
  // Handles 0 and 1024 lie just outside the valid range on either side, so they are refused as
  // arguments, unlike the free but valid 300 below.
  EXPECT_EQ(zorv_send_msg("abc", 3, 0), ZORV_NET_BAD_ARGUMENT);
  EXPECT_EQ(zorv_recv_msg(buffer, 4, 1024), ZORV_NET_BAD_ARGUMENT);
  EXPECT_EQ(zorv_send_msg("abc", 3, 300), ZORV_NET_SEND_FAILED) << "a free entry";
  EXPECT_EQ(zorv_recv_msg(buffer, 4, 300), ZORV_NET_RECEIVE_FAILED);
}

}  // namespace
