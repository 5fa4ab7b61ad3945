// Readiness waits and transfers against the scripted Winsock: the sets handed
// to select, the in-place rewrite of the lists, and every failure code.
#include "fake_support.h"

namespace {

using Sockets = std::vector<winplat::SOCKET>;
constexpr winplat::SOCKET kInvalid = winplat::INVALID_SOCKET;
constexpr int kSocketError = winplat::SOCKET_ERROR;

// Each case breaks one rule: a list and its count come together or not at all, a count is not
// negative, and a listed handle lies in 1..1023. Several cases pair a valid read list with a
// faulty second list, so checking the first list alone is not enough.
TEST_F(FakeNet, MultiplexRefusesUnpairedListsAndBadCountsBeforeWaiting) {
  int h = open(1)[0];
  int list[2] = {h, h};
  int n = 1, bad_count = -1;
  int zero_list[1] = {0}, big_list[1] = {1024};
  struct Case {
    int *r, *w, *a, *rc, *wc, *ac;
  } cases[] = {
      {list, nullptr, nullptr, nullptr, nullptr, nullptr},  // read list without count
      {nullptr, nullptr, nullptr, &n, nullptr, nullptr},    // count without list
      {nullptr, list, nullptr, nullptr, nullptr, nullptr},
      {nullptr, nullptr, nullptr, nullptr, &n, nullptr},
      {nullptr, nullptr, list, nullptr, nullptr, nullptr},
      {nullptr, nullptr, nullptr, nullptr, nullptr, &n},
      {list, list, nullptr, &n, nullptr, nullptr},  // valid read pair, unpaired write list
      {list, nullptr, nullptr, &bad_count, nullptr, nullptr},
      {nullptr, list, nullptr, nullptr, &bad_count, nullptr},
      {list, nullptr, list, &n, nullptr, &bad_count},
      {zero_list, nullptr, nullptr, &n, nullptr, nullptr},
      {nullptr, big_list, nullptr, nullptr, &n, nullptr},
      {list, nullptr, big_list, &n, nullptr, &n},
  };
  // Drops the calls that open() recorded, so that the check for an empty record below speaks of
  // the refusals alone. The handle stays open.
  fake::reset();
  for (const Case& c : cases) {
    EXPECT_EQ(zorv_net_multiplex(c.r, c.w, c.a, c.rc, c.wc, c.ac), ZORV_NET_BAD_ARGUMENT);
  }
  EXPECT_TRUE(fake::calls().empty());
  // The cases share these variables, so a refusal that wrote to a list or a count would show here.
  EXPECT_EQ(n, 1);
  EXPECT_EQ(bad_count, -1);
  EXPECT_EQ(list[0], h);
}

TEST_F(FakeNet, MultiplexBuildsTheSetsAndCallsSelectOnceWithoutTimeout) {
  std::vector<int> h = open(4);  // sockets 100..103
  // h[0] is listed twice and h[1] is also in the accept list, so seven listed positions name only
  // four sockets.
  int reads[3] = {h[0], h[1], h[0]};
  int writes[2] = {h[2], h[3]};
  int accepts[2] = {h[1], h[3]};
  int rc = 3, wc = 2, ac = 2;
  fake::reset();
  // The scripted answer: 100 and 103 are readable, 102 is writable. Reads 100, 101, 100 keep two
  // entries, writes 102, 103 keep one and accepts 101, 103 keep one, which gives the sum of 4.
  fake::queue_select({100, 103}, {102});
  EXPECT_EQ(zorv_net_multiplex(reads, writes, accepts, &rc, &wc, &ac), 2 + 1 + 1);
  const fake::Call sel = last("select");
  EXPECT_EQ(sel.number, 0);
  EXPECT_EQ(sel.read_set, (Sockets{100, 101, 103})) << "read list first, then the accept list, no duplicates";
  EXPECT_EQ(sel.write_set, (Sockets{102, 103}));
  // An except set is passed, but nothing is put in it.
  EXPECT_FALSE(sel.except_null);
  EXPECT_TRUE(sel.except_set.empty());
  // A null timeout makes select wait until something is ready.
  EXPECT_TRUE(sel.timeout_null);
  // One membership test per remembered handle, after the wait.
  Names expected{"select"};
  // Membership is tested per listed position, not per socket: the repeated h[0] is asked about
  // twice, which makes 3 + 2 + 2 = 7 tests.
  expected.insert(expected.end(), 3 + 2 + 2, "__WSAFDIsSet");
  EXPECT_EQ(platform_calls(), expected);
  EXPECT_EQ(rc, 2);
  EXPECT_EQ(reads[0], h[0]);
  EXPECT_EQ(reads[1], h[0]) << "listed twice, reported twice";
  EXPECT_EQ(reads[2], h[0]) << "positions past the new count keep their contents";
  EXPECT_EQ(wc, 1);
  EXPECT_EQ(writes[0], h[2]);
  EXPECT_EQ(writes[1], h[3]);
  EXPECT_EQ(ac, 1);
  EXPECT_EQ(accepts[0], h[3]);
  EXPECT_EQ(accepts[1], h[3]);
}

// One array serves as both read and accept list. With 101 and 102 ready it is rewritten to h[1],
// h[2], h[2]; filtering the accept list from that rewritten array would count h[2] twice and give
// 3 instead of 2. Both lists must therefore be remembered before either is written back.
TEST_F(FakeNet, MultiplexRewritesFromTheListsAsTheyStoodWhenTheyShareStorage) {
  std::vector<int> h = open(3);
  int shared[3] = {h[0], h[1], h[2]};
  int rc = 3, ac = 3;
  fake::reset();
  fake::queue_select({101, 102}, {});
  EXPECT_EQ(zorv_net_multiplex(shared, nullptr, shared, &rc, nullptr, &ac), 4);
  EXPECT_EQ(last("select").read_set, (Sockets{100, 101, 102}));
  EXPECT_EQ(rc, 2);
  EXPECT_EQ(ac, 2);
  EXPECT_EQ(shared[0], h[1]);
  EXPECT_EQ(shared[1], h[2]);
}

// A Winsock fd_set holds 64 sockets by default, and the read and accept lists share one set. The
// 60 reads go in first, then the accepts h[55] to h[69]: five are already there, h[60] to h[63]
// fill the set, and h[64] to h[69] find no room.
TEST_F(FakeNet, MultiplexWaitsOnAtMost64SocketsPerSetReadListFirst) {
  std::vector<int> h = open(130);
  std::vector<int> reads(h.begin(), h.begin() + 60);
  std::vector<int> accepts(h.begin() + 55, h.begin() + 70);  // 5 shared with the read list
  std::vector<int> writes(h.begin() + 60, h.begin() + 130);
  int rc = 60, ac = 15, wc = 70;
  fake::reset();
  // No select answer is queued, and every socket in the sets counts as ready. Accepts h[55] to
  // h[63] make the 9, and the first 64 of the 70 writes make the 64.
  EXPECT_EQ(zorv_net_multiplex(reads.data(), writes.data(), accepts.data(), &rc, &wc, &ac), 60 + 64 + 9);
  const fake::Call sel = last("select");
  ASSERT_EQ(sel.read_set.size(), 64u);
  EXPECT_EQ(sel.read_set.back(), socket_of_nth(63));
  ASSERT_EQ(sel.write_set.size(), 64u);
  // The write list starts at h[60], so its 64th entry is h[60 + 63] = h[123].
  EXPECT_EQ(sel.write_set.back(), socket_of_nth(123));
  EXPECT_EQ(rc, 60);
  EXPECT_EQ(ac, 9) << "accept handles past the 64th socket are reported not ready";
  EXPECT_EQ(wc, 64);
  EXPECT_EQ(writes[63], h[123]);
}

// The limit of 64 applies to distinct sockets, not to list positions: 500 positions name two
// sockets, and all 500 are still filtered. Only h[1], at the odd positions, is ready, which leaves
// 250 entries.
TEST_F(FakeNet, MultiplexHandlesLongListsOfRepeatedHandles) {
  std::vector<int> h = open(2);
  std::vector<int> reads(500);
  for (size_t i = 0; i < reads.size(); ++i) reads[i] = h[i % 2];
  int rc = 500;
  fake::reset();
  fake::queue_select({101}, {});
  EXPECT_EQ(zorv_net_multiplex(reads.data(), nullptr, nullptr, &rc, nullptr, nullptr), 250);
  EXPECT_EQ(last("select").read_set, (Sockets{100, 101}));
  EXPECT_EQ(rc, 250);
  EXPECT_EQ(reads[0], h[1]);
  EXPECT_EQ(reads[249], h[1]);
  // Position 250 is even, so it held h[0] from the start.
  EXPECT_EQ(reads[250], h[0]) << "untouched past the new count";
}

TEST_F(FakeNet, MultiplexFailuresLeaveListsAndCountsAsTheyWere) {
  std::vector<int> h = open(2);
  struct Case {
    long long select_result;
    int expected;
  } cases[] = {{0, ZORV_NET_NOTHING_READY}, {kSocketError, ZORV_NET_SOCKET_FAILED}};
  for (const Case& c : cases) {
    int reads[2] = {h[1], h[0]};
    int writes[1] = {h[0]};
    int rc = 2, wc = 1;
    fake::queue_result("select", c.select_result, 10038);
    // Clears the record of the previous pass but leaves the result just queued in place for the
    // call below.
    fake::clear_calls();
    EXPECT_EQ(zorv_net_multiplex(reads, writes, nullptr, &rc, &wc, nullptr), c.expected);
    // With no membership test after select, the call returns before it touches the lists. The
    // platform's error code is not asked for either.
    EXPECT_EQ(platform_calls(), (Names{"select"}));
    EXPECT_EQ(rc, 2);
    EXPECT_EQ(wc, 1);
    EXPECT_EQ(reads[0], h[1]);
    EXPECT_EQ(reads[1], h[0]);
  }
}

TEST_F(FakeNet, MultiplexPutsTheInvalidSocketOfAFreeEntryInTheSet) {
  // Nothing is open in this test. Handles 7 and 9 are in range, so they pass the argument check,
  // and both free entries hold the same invalid socket, which goes into the set once. It is select
  // that reports the failure.
  int reads[2] = {7, 9};
  int rc = 2;
  fake::queue_result("select", kSocketError, 10038);
  EXPECT_EQ(zorv_net_multiplex(reads, nullptr, nullptr, &rc, nullptr, nullptr), ZORV_NET_SOCKET_FAILED);
  EXPECT_EQ(last("select").read_set, (Sockets{kInvalid}));
}

TEST_F(FakeNet, MultiplexWithEveryListEmptyStillAsksThePlatform) {
  int list[1] = {1};
  int zero_r = 0, zero_w = 0, zero_a = 0;
  // One failure is queued for each of the two calls below.
  fake::queue_result("select", kSocketError, 10022);
  fake::queue_result("select", kSocketError, 10022);
  EXPECT_EQ(zorv_net_multiplex(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), ZORV_NET_SOCKET_FAILED);
  // A list with a count of 0 is a proper pair, so this reaches select with empty sets just as the
  // call with all nulls does.
  EXPECT_EQ(zorv_net_multiplex(list, list, list, &zero_r, &zero_w, &zero_a), ZORV_NET_SOCKET_FAILED);
  EXPECT_EQ(zero_r, 0);
  const fake::Call sel = last("select");
  EXPECT_TRUE(sel.read_set.empty());
  EXPECT_TRUE(sel.write_set.empty());
}

TEST_F(FakeNet, MultiplexTakesNoLock) {
  int h = open(1)[0];
  int reads[1] = {h};
  int rc = 1;
  fake::reset();
  EXPECT_EQ(zorv_net_multiplex(reads, nullptr, nullptr, &rc, nullptr, nullptr), 1);
  // A lock call recorded in names() before, between or after these two would break the equality.
  EXPECT_EQ(fake::names(), (Names{"select", "__WSAFDIsSet"}));
}

TEST_F(FakeNet, SendHandsTheBytesOverOnceAndReportsWhatWasTaken) {
  int h = open(1)[0];
  fake::reset();
  fake::queue_result("send", 3);
  EXPECT_EQ(zorv_send_msg("hello", 5, h), 3) << "a partial send is reported, not completed";
  fake::queue_result("send", kSocketError, 10035);
  EXPECT_EQ(zorv_send_msg("hello", 5, h), ZORV_NET_SEND_FAILED) << "would-block is a send failure";
  fake::queue_result("send", kSocketError, 10054);
  EXPECT_EQ(zorv_send_msg("hello", 5, h), ZORV_NET_SEND_FAILED);
  // With no result queued, the scripted send takes all five bytes.
  EXPECT_EQ(zorv_send_msg("hello", 5, h), 5);
  // No WSAGetLastError follows a send: every send error gives the same code, so the reason is not
  // needed.
  ASSERT_EQ(platform_calls(), (Names{"send", "send", "send", "send"}));
  for (const fake::Call& c : fake::calls()) {
    EXPECT_EQ(c.socket, socket_of_nth(0));
    // The full five bytes are offered each time, even where only three were taken; sending the
    // rest is left to the caller.
    EXPECT_EQ(c.text, "hello");
    EXPECT_EQ(c.number, 0) << "flags";
  }
}

TEST_F(FakeNet, RecvTellsWouldBlockFromOtherFailures) {
  int h = open(1)[0];
  char buffer[8];
  fake::reset();
  fake::queue_recv_data("abc");
  EXPECT_EQ(zorv_recv_msg(buffer, sizeof buffer, h), 3);
  EXPECT_EQ(std::string(buffer, 3), "abc");
  // Nothing is queued any more, so the scripted recv returns 0, and 0 is passed on as it is rather
  // than as a failure.
  EXPECT_EQ(zorv_recv_msg(buffer, sizeof buffer, h), 0);
  struct Case {
    int error;
    int expected;
  } failures[] = {{10035, ZORV_NET_NOTHING_READY},
                  {10054, ZORV_NET_RECEIVE_FAILED},
                  {10057, ZORV_NET_RECEIVE_FAILED},
                  {10038, ZORV_NET_RECEIVE_FAILED}};
  for (const Case& c : failures) {
    fake::queue_result("recv", kSocketError, c.error);
    EXPECT_EQ(zorv_recv_msg(buffer, sizeof buffer, h), c.expected) << c.error;
  }
  // The error code is asked for only after a failed recv: the first two calls, which returned 3
  // and 0, have none behind them.
  EXPECT_EQ(platform_calls(), (Names{"recv", "recv", "recv", "WSAGetLastError", "recv", "WSAGetLastError", "recv",
                                     "WSAGetLastError", "recv", "WSAGetLastError"}));
  // The length given to the platform is the whole buffer.
  EXPECT_EQ(fake::calls()[0].number, 8);
  EXPECT_EQ(fake::calls()[0].socket, socket_of_nth(0));
  EXPECT_EQ(fake::calls()[0].argument, 0u) << "flags";
}

TEST_F(FakeNet, TransfersRefuseBadArgumentsBeforeThePlatform) {
  // The handle is valid, so each refusal below comes from the null pointer or from a length of 0
  // or less.
  int h = open(1)[0];
  char buffer[4];
  fake::reset();
  EXPECT_EQ(zorv_send_msg(nullptr, 4, h), ZORV_NET_BAD_ARGUMENT);
  EXPECT_EQ(zorv_send_msg("abcd", 0, h), ZORV_NET_BAD_ARGUMENT);
  EXPECT_EQ(zorv_send_msg("abcd", -4, h), ZORV_NET_BAD_ARGUMENT);
  EXPECT_EQ(zorv_recv_msg(nullptr, 4, h), ZORV_NET_BAD_ARGUMENT);
  EXPECT_EQ(zorv_recv_msg(buffer, 0, h), ZORV_NET_BAD_ARGUMENT);
  EXPECT_EQ(zorv_recv_msg(buffer, -1, h), ZORV_NET_BAD_ARGUMENT);
  EXPECT_TRUE(fake::calls().empty());
}

// Handle 3 was never opened. Transfers check only the range of a handle, so the entry's invalid
// socket reaches the platform, whose error becomes the usual send or receive failure.
TEST_F(FakeNet, TransfersOnAFreeEntryGiveTheInvalidSocketToThePlatform) {
  char buffer[4];
  fake::queue_result("send", kSocketError, 10038);
  fake::queue_result("recv", kSocketError, 10038);
  EXPECT_EQ(zorv_send_msg("x", 1, 3), ZORV_NET_SEND_FAILED);
  EXPECT_EQ(zorv_recv_msg(buffer, 4, 3), ZORV_NET_RECEIVE_FAILED);
  EXPECT_EQ(last("send").socket, kInvalid);
  EXPECT_EQ(last("recv").socket, kInvalid);
}

}  // namespace
