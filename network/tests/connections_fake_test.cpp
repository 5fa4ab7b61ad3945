// The socket table, start, shut-down and the connection exports against the
// scripted Winsock: call order, arguments and every failure path.
#include <functional>

#include "fake_support.h"

namespace {

// Closed or free entries hold INVALID_SOCKET, so several tests below look for this value to prove
// that a stale handle reached no real socket.
constexpr winplat::SOCKET kInvalid = winplat::INVALID_SOCKET;
constexpr int kSocketError = winplat::SOCKET_ERROR;

TEST(FakeNetLifecycle, InitStartsWinsockTwoTwoThenTheLockAndRefusesASecondInit) {
  fake::reset();
  zorv_net_kill();
  fake::reset();
  ASSERT_EQ(zorv_net_init(), ZORV_NET_STARTED);
  EXPECT_EQ(fake::names(), (Names{"WSAStartup", "InitializeCriticalSection"}));
  EXPECT_EQ(fake::calls()[0].number, 0x0202);
  fake::reset();
  EXPECT_EQ(zorv_net_init(), ZORV_NET_ALREADY_INITIALISED);
  EXPECT_TRUE(fake::calls().empty());
  EXPECT_EQ(zorv_net_kill(), 0);
}

TEST(FakeNetLifecycle, FailedStartupLeavesTheLibraryUninitialisedAndRetryable) {
  fake::reset();
  zorv_net_kill();
  fake::reset();
  fake::queue_result("WSAStartup", 10091);
  EXPECT_EQ(zorv_net_init(), ZORV_NET_STARTUP_FAILED);
  EXPECT_EQ(fake::names(), (Names{"WSAStartup"}));
  EXPECT_EQ(zorv_avail_socket(), ZORV_NET_NOT_INITIALISED);
  EXPECT_EQ(zorv_net_kill(), ZORV_NET_NOT_INITIALISED);
  EXPECT_EQ(zorv_net_init(), ZORV_NET_STARTED);
  EXPECT_EQ(zorv_net_kill(), 0);
}

TEST_F(FakeNet, KillClosesEveryOpenSocketThenDeletesTheLockThenReturnsCleanup) {
  open(2);
  fake::reset();
  fake::queue_result("WSACleanup", kSocketError);
  EXPECT_EQ(zorv_net_kill(), -1);
  EXPECT_EQ(fake::names(), (Names{"closesocket", "closesocket", "DeleteCriticalSection", "WSACleanup"}));
  EXPECT_EQ(fake::calls()[0].socket, socket_of_nth(0));
  EXPECT_EQ(fake::calls()[1].socket, socket_of_nth(1));
  ASSERT_EQ(zorv_net_init(), ZORV_NET_STARTED);
}

TEST_F(FakeNet, AfterKillEveryExportThatNeedsInitReturnsMinusSixWithoutPlatformCalls) {
  ASSERT_EQ(zorv_net_kill(), 0);
  fake::reset();
  char buffer[4] = {};
  EXPECT_EQ(zorv_net_kill(), ZORV_NET_NOT_INITIALISED);
  EXPECT_EQ(zorv_avail_socket(), ZORV_NET_NOT_INITIALISED);
  EXPECT_EQ(zorv_connect("10.0.0.1", 80), ZORV_NET_NOT_INITIALISED);
  EXPECT_EQ(zorv_listen(80, 5), ZORV_NET_NOT_INITIALISED);
  EXPECT_EQ(zorv_accept(1), ZORV_NET_NOT_INITIALISED);
  EXPECT_EQ(zorv_send_msg("x", 1, 1), ZORV_NET_NOT_INITIALISED);
  EXPECT_EQ(zorv_recv_msg(buffer, 4, 1), ZORV_NET_NOT_INITIALISED);
  EXPECT_TRUE(fake::calls().empty());
  ASSERT_EQ(zorv_net_init(), ZORV_NET_STARTED);
}

// Kill frees every entry, so an old handle reaches no socket afterwards.
TEST_F(FakeNet, OldHandlesAfterKillAndReinitTouchNoSocket) {
  int h = open(1)[0];
  ASSERT_EQ(zorv_net_kill(), 0);
  for (bool reinit : {false, true}) {
    SCOPED_TRACE(reinit ? "after re-init" : "after kill");
    if (reinit) {
      ASSERT_EQ(zorv_net_init(), ZORV_NET_STARTED);
    }
    fake::reset();
    fake::queue_result("ioctlsocket", kSocketError);
    EXPECT_EQ(zorv_disconnect(h), ZORV_NET_BAD_ARGUMENT);
    EXPECT_EQ(zorv_net_chmode(h, 1), ZORV_NET_MODE_FAILED);
    EXPECT_EQ(zorv_net_getpeer(h), nullptr);
    EXPECT_EQ(platform_calls(), (Names{"closesocket", "ioctlsocket"}));
    EXPECT_EQ(fake::calls()[0].socket, kInvalid);
    EXPECT_EQ(fake::calls()[1].socket, kInvalid);
  }
}

TEST_F(FakeNet, ConnectSearchesUnderTheLockThenCallsWinsockInOrder) {
  // Just the low 16 bits of the port count: 65536 + 4242 = 69778 reaches htons as 4242. The lock
  // is left before the first Winsock call, so a connect that blocks for long does not hold up
  // other users of the table.
  EXPECT_EQ(zorv_connect("192.0.2.7", 65536 + 4242), 1);
  EXPECT_EQ(fake::names(),
            (Names{"EnterCriticalSection", "LeaveCriticalSection", "inet_addr", "htons", "socket", "connect"}));
  EXPECT_EQ(last("inet_addr").text, "192.0.2.7");
  EXPECT_EQ(last("htons").number, 4242);
  const fake::Call& s = last("socket");
  // These are AF_INET, SOCK_STREAM and the default protocol, which together give a TCP socket.
  EXPECT_EQ(s.af, 2);
  EXPECT_EQ(s.type, 1);
  EXPECT_EQ(s.protocol, 0);
  const fake::Call& c = last("connect");
  EXPECT_EQ(c.socket, socket_of_nth(0));
  // The length passed is that of a sockaddr_in, 16 bytes.
  EXPECT_EQ(c.number, 16);
  EXPECT_EQ(c.address.sin_family, 2);
  EXPECT_EQ(c.address.sin_port, winplat::htons(4242));
  EXPECT_EQ(c.address.sin_addr.s_addr, winplat::inet_addr("192.0.2.7"));
}

TEST_F(FakeNet, ConnectToUnparsableTextTriesTheNoneAddress) {
  // inet_addr answers INADDR_NONE, 0xFFFFFFFF, for text it cannot read. Connect does not treat
  // that as an error but hands it on as the address, and here the fake lets the connection
  // succeed, hence handle 1.
  EXPECT_EQ(zorv_connect("not an address", 80), 1);
  EXPECT_EQ(last("connect").address.sin_addr.s_addr, 0xFFFFFFFFu);
}

TEST_F(FakeNet, ListenBindsEveryInterfaceAtThePortThenListensWithTheBacklog) {
  // 65536 + 7000 wraps to port 7000, and 1024 is the largest backlog accepted; the case table
  // below has 1025 refused.
  EXPECT_EQ(zorv_listen(65536 + 7000, 1024), 1);
  EXPECT_EQ(platform_calls(), (Names{"socket", "htonl", "htons", "bind", "listen"}));
  // Address 0 is INADDR_ANY. It is also what the entry stores, which is why getpeer on a listener
  // reads 0.0.0.0.
  EXPECT_EQ(last("htonl").argument, 0u);
  const fake::Call& b = last("bind");
  EXPECT_EQ(b.socket, socket_of_nth(0));
  EXPECT_EQ(b.number, 16);
  EXPECT_EQ(b.address.sin_family, 2);
  EXPECT_EQ(b.address.sin_port, winplat::htons(7000));
  EXPECT_EQ(b.address.sin_addr.s_addr, 0u);
  EXPECT_EQ(last("listen").number, 1024);
  EXPECT_STREQ(zorv_net_getpeer(1), "0.0.0.0");
}

TEST_F(FakeNet, AcceptTakesTheListenersSocketAndStoresThePeer) {
  int l = zorv_listen(7000, 5);
  fake::reset();
  unsigned char peer[4] = {198, 51, 100, 9};
  winplat::u_long ip;
  // Copying the bytes keeps them in network order whatever the byte order of the host, so the text
  // must come out as 198.51.100.9.
  std::memcpy(&ip, peer, 4);
  fake::set_accept_peer(ip, winplat::htons(31337));
  // Building the port above recorded an htons call, which would otherwise show up in the list that
  // must hold accept alone.
  fake::clear_calls();
  int a = zorv_accept(l);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(platform_calls(), (Names{"accept"}));
  // Accept is given the listener's socket, not the new entry's; the socket it returns goes into
  // entry 2.
  EXPECT_EQ(fake::calls().back().socket, socket_of_nth(0));
  EXPECT_EQ(fake::calls().back().number, 16);
  EXPECT_STREQ(zorv_net_getpeer(a), "198.51.100.9");
  EXPECT_EQ(last("inet_ntoa").address.sin_addr.s_addr, ip);
}

// Each export's checks in their order: which code wins, which platform calls
// were made, and that a failed open leaves its entry free again.
struct OpenCase {
  // Becomes the last part of the test's name, so it has to be unique in the table and made of
  // letters, digits or underscores.
  const char* name;
  // Runs before the measuring starts; a null one means the case needs no preparation.
  std::function<void()> arrange;
  std::function<int()> call;
  int expected;
  // Compared with platform_calls(), which leaves out entering and leaving the lock.
  Names calls;
  // The sockets that must be closed, in order; the fake numbers its sockets from 100, so {100} is
  // the first one opened.
  std::vector<winplat::SOCKET> closed;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages
// instead of the bytes of the struct.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class FakeNetOpen : public FakeNet, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(FakeNetOpen, ReturnsItsCodeMakesOnlyItsCallsAndFreesTheEntry) {
  const OpenCase& c = GetParam();
  if (c.arrange) c.arrange();
  // Taken after the arrangement, so a filled table gives kTableFull here and must give it again at
  // the end. In the other cases a leaked entry would make the second answer differ.
  int avail_before = zorv_avail_socket();
  // This drops the recorded calls but must leave the queued results in place, since the
  // arrangement has just scripted the failure under test.
  fake::clear_calls();
  EXPECT_EQ(c.call(), c.expected);
  EXPECT_EQ(platform_calls(), c.calls);
  std::vector<winplat::SOCKET> closed;
  for (const fake::Call& call : fake::calls())
    if (call.function == "closesocket") closed.push_back(call.socket);
  EXPECT_EQ(closed, c.closed);
  EXPECT_EQ(zorv_avail_socket(), avail_before) << "the entry was not freed";
}

const OpenCase kOpenCases[] = {
    {"ConnectFullTableBeatsNullAddress",
     [] { FakeNet::fill_table(); },
     [] { return zorv_connect(nullptr, 0); },
     ZORV_NET_TABLE_FULL,
     {},
     {}},
    {"ConnectNullAddress", nullptr, [] { return zorv_connect(nullptr, 80); }, ZORV_NET_BAD_ARGUMENT, {}, {}},
    {"ConnectPortZero", nullptr, [] { return zorv_connect("10.0.0.1", 0); }, ZORV_NET_BAD_ARGUMENT, {}, {}},
    {"ConnectPortNegative", nullptr, [] { return zorv_connect("10.0.0.1", -80); }, ZORV_NET_BAD_ARGUMENT, {}, {}},
    {"ConnectPortWrappingToZero",
     nullptr,
     [] { return zorv_connect("10.0.0.1", 65536); },
     ZORV_NET_BAD_ARGUMENT,
     {},
     {}},
    {"ConnectSocketFails",
     [] { fake::queue_result("socket", static_cast<long long>(kInvalid)); },
     [] { return zorv_connect("10.0.0.1", 80); },
     ZORV_NET_SOCKET_FAILED,
     {"inet_addr", "htons", "socket"},
     {}},
    {"ConnectRefused",
     [] { fake::queue_result("connect", kSocketError, 10061); },
     [] { return zorv_connect("10.0.0.1", 80); },
     ZORV_NET_CONNECT_FAILED,
     {"inet_addr", "htons", "socket", "connect", "closesocket"},
     {100}},
    {"ListenFullTableBeatsBadBacklog",
     [] { FakeNet::fill_table(); },
     [] { return zorv_listen(80, 0); },
     ZORV_NET_TABLE_FULL,
     {},
     {}},
    {"ListenPortZero", nullptr, [] { return zorv_listen(0, 5); }, ZORV_NET_BAD_ARGUMENT, {}, {}},
    {"ListenPortWrappingToZero", nullptr, [] { return zorv_listen(131072, 5); }, ZORV_NET_BAD_ARGUMENT, {}, {}},
    {"ListenBacklogZero", nullptr, [] { return zorv_listen(80, 0); }, ZORV_NET_BAD_ARGUMENT, {}, {}},
    {"ListenBacklog1025", nullptr, [] { return zorv_listen(80, 1025); }, ZORV_NET_BAD_ARGUMENT, {}, {}},
    {"ListenSocketFails",
     [] { fake::queue_result("socket", static_cast<long long>(kInvalid)); },
     [] { return zorv_listen(80, 5); },
     ZORV_NET_SOCKET_FAILED,
     {"socket"},
     {}},
    {"ListenBindFails",
     [] { fake::queue_result("bind", kSocketError, 10048); },
     [] { return zorv_listen(80, 5); },
     ZORV_NET_BIND_FAILED,
     {"socket", "htonl", "htons", "bind", "closesocket"},
     {100}},
    {"ListenListenFails",
     [] { fake::queue_result("listen", kSocketError, 10022); },
     [] { return zorv_listen(80, 5); },
     ZORV_NET_LISTEN_FAILED,
     {"socket", "htonl", "htons", "bind", "listen", "closesocket"},
     {100}},
    {"AcceptHandleZero", nullptr, [] { return zorv_accept(0); }, ZORV_NET_BAD_ARGUMENT, {}, {}},
    {"AcceptBadHandleBeatsFullTable",
     [] { FakeNet::fill_table(); },
     [] { return zorv_accept(1024); },
     ZORV_NET_BAD_ARGUMENT,
     {},
     {}},
    {"AcceptFullTable", [] { FakeNet::fill_table(); }, [] { return zorv_accept(1); }, ZORV_NET_TABLE_FULL, {}, {}},
    {"AcceptFails",
     [] { fake::queue_result("accept", static_cast<long long>(kInvalid), 10035); },
     [] { return zorv_accept(1); },
     ZORV_NET_ACCEPT_FAILED,
     {"accept"},
     {}},
};

INSTANTIATE_TEST_SUITE_P(Codes, FakeNetOpen, ::testing::ValuesIn(kOpenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FakeNet, AcceptOnAFreeEntryHandsTheInvalidSocketToThePlatform) {
  fake::queue_result("accept", static_cast<long long>(kInvalid), 10038);
  EXPECT_EQ(zorv_accept(5), ZORV_NET_ACCEPT_FAILED);
  EXPECT_EQ(last("accept").socket, kInvalid);
  EXPECT_EQ(zorv_avail_socket(), 1);
}

TEST_F(FakeNet, HandlesAreLowestFreeFirstAndReused) {
  EXPECT_EQ(open(3), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(zorv_disconnect(2), ZORV_NET_DONE);
  EXPECT_EQ(zorv_avail_socket(), 2);
  EXPECT_EQ(zorv_listen(80, 5), 2);
  EXPECT_EQ(zorv_avail_socket(), 4);
}

TEST_F(FakeNet, AvailIsTheSearchAloneUnderTheLock) {
  EXPECT_EQ(zorv_avail_socket(), 1);
  // names() is used here, unlike platform_calls(), because the lock calls are exactly what is
  // being checked.
  EXPECT_EQ(fake::names(), (Names{"EnterCriticalSection", "LeaveCriticalSection"}));
}

TEST_F(FakeNet, WithOnlyTheLastEntryFreeAvailReportsIt) {
  fill_table();
  EXPECT_EQ(zorv_avail_socket(), ZORV_NET_TABLE_FULL);
  EXPECT_EQ(zorv_disconnect(1023), ZORV_NET_DONE);
  EXPECT_EQ(zorv_avail_socket(), 1023);
  EXPECT_EQ(zorv_avail_socket(), 1023) << "avail only reports, it holds nothing";
}

TEST_F(FakeNet, DisconnectClosesTheSocketOnceAndFreesTheEntryWhateverTheCloseGives) {
  std::vector<int> h = open(2);
  fake::reset();
  fake::queue_result("closesocket", kSocketError, 10038);
  EXPECT_EQ(zorv_disconnect(h[0]), ZORV_NET_BAD_ARGUMENT);
  EXPECT_EQ(zorv_disconnect(h[1]), ZORV_NET_DONE);
  EXPECT_EQ(zorv_disconnect(h[1]), ZORV_NET_BAD_ARGUMENT);
  ASSERT_EQ(platform_calls(), (Names{"closesocket", "closesocket", "closesocket"}));
  EXPECT_EQ(fake::calls()[0].socket, socket_of_nth(0));
  EXPECT_EQ(fake::calls()[1].socket, socket_of_nth(1));
  EXPECT_EQ(fake::calls()[2].socket, kInvalid) << "a second disconnect must not close the socket again";
  EXPECT_EQ(zorv_avail_socket(), 1);
}

// Another thread disconnects a handle while the call opening it still blocks,
// and a third call takes the freed entry; the failing open must then close
// nothing of theirs and leave the entry to its new owner.
struct OpenRaceCase {
  const char* name;
  const char* blocking;  // the platform call during which the disconnect comes
  std::function<int()> open;
  int expected;
};

void PrintTo(const OpenRaceCase& c, std::ostream* os) { *os << c.name; }

class FakeNetOpenRace : public FakeNet, public ::testing::WithParamInterface<OpenRaceCase> {};

TEST_P(FakeNetOpenRace, FailingOpenLeavesADisconnectedEntryToItsNewOwner) {
  const OpenRaceCase& c = GetParam();
  int reused = 0;
  fake::run_during_next(c.blocking, [&reused, &c] {
    EXPECT_EQ(zorv_disconnect(1), ZORV_NET_DONE);         // closes socket 100, the opening call's
    reused = zorv_listen(4000, 1);                        // socket 101, in entry 1 again
    fake::queue_result(c.blocking, kSocketError, 10061);  // then the blocked call fails
  });
  EXPECT_EQ(c.open(), c.expected);
  EXPECT_EQ(reused, 1);
  std::vector<winplat::SOCKET> closed;
  for (const fake::Call& call : fake::calls())
    if (call.function == "closesocket") closed.push_back(call.socket);
  EXPECT_EQ(closed, (std::vector<winplat::SOCKET>{100})) << "socket 100 closed once, 101 left open";
  EXPECT_EQ(zorv_avail_socket(), 2) << "entry 1 belongs to the listener now";
  EXPECT_STREQ(zorv_net_getpeer(1), "0.0.0.0");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FakeNetOpenRace,
    ::testing::Values(OpenRaceCase{"Connect", "connect", [] { return zorv_connect("10.0.0.1", 80); },
                                   ZORV_NET_CONNECT_FAILED},
                      OpenRaceCase{"Bind", "bind", [] { return zorv_listen(80, 5); }, ZORV_NET_BIND_FAILED},
                      OpenRaceCase{"Listen", "listen", [] { return zorv_listen(80, 5); }, ZORV_NET_LISTEN_FAILED}),
    [](const ::testing::TestParamInfo<OpenRaceCase>& info) { return std::string(info.param.name); });

TEST_F(FakeNet, HandlesOutOfRangeAreRefusedBeforeAnyPlatformCall) {
  for (int h : {0, -1, 1024, 1 << 30, -2147483647 - 1}) {
    SCOPED_TRACE(h);
    EXPECT_EQ(zorv_disconnect(h), ZORV_NET_BAD_ARGUMENT);
    EXPECT_EQ(zorv_net_chmode(h, 1), ZORV_NET_BAD_ARGUMENT);
    EXPECT_EQ(zorv_net_getpeer(h), nullptr);
    EXPECT_EQ(zorv_accept(h), ZORV_NET_BAD_ARGUMENT);
    EXPECT_EQ(zorv_send_msg("x", 1, h), ZORV_NET_BAD_ARGUMENT);
    char b[1];
    EXPECT_EQ(zorv_recv_msg(b, 1, h), ZORV_NET_BAD_ARGUMENT);
  }
  EXPECT_TRUE(fake::calls().empty());
}

TEST_F(FakeNet, ChmodeSetsFionbioAndReportsTheMode) {
  int h = open(1)[0];
  fake::reset();
  EXPECT_EQ(zorv_net_chmode(h, 1), 1);
  EXPECT_EQ(zorv_net_chmode(h, 0), 0);
  EXPECT_EQ(zorv_net_chmode(h, 2), ZORV_NET_BAD_ARGUMENT);
  EXPECT_EQ(zorv_net_chmode(h, -1), ZORV_NET_BAD_ARGUMENT);
  fake::queue_result("ioctlsocket", kSocketError, 10038);
  EXPECT_EQ(zorv_net_chmode(h, 1), ZORV_NET_MODE_FAILED);
  ASSERT_EQ(platform_calls(), (Names{"ioctlsocket", "ioctlsocket", "ioctlsocket"}));
  const auto& c = fake::calls();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(c[i].socket, socket_of_nth(0));
    EXPECT_EQ(static_cast<unsigned long>(c[i].command), 0x8004667Eul);
  }
  EXPECT_EQ(c[0].argument, 1u);
  EXPECT_EQ(c[1].argument, 0u);
}

TEST_F(FakeNet, GetpeerGivesTheAskedAddressAndNullForFreeEntries) {
  int h = zorv_connect("203.0.113.5", 80);
  EXPECT_STREQ(zorv_net_getpeer(h), "203.0.113.5");
  // The entry after h was never opened, and after the disconnect h is in the same state: both give
  // null, not an old address.
  EXPECT_EQ(zorv_net_getpeer(h + 1), nullptr);
  zorv_disconnect(h);
  EXPECT_EQ(zorv_net_getpeer(h), nullptr);
}

// The interface list as the platform gives it, and the address reported.
struct LocalCase {
  const char* name;
  // Flags first, then the address. Bit 0x1 means up and 0x4 loopback, so 0x5 is a running
  // loopback, 0x13 and 0x3 are running ordinary interfaces, and 0x12 is one that is down.
  std::vector<fake::Interface> records;
  int expected;
  const char* text;  // null: destination untouched
};

void PrintTo(const LocalCase& c, std::ostream* os) { *os << c.name; }

class FakeNetLocalIP : public FakeNet, public ::testing::WithParamInterface<LocalCase> {};

TEST_P(FakeNetLocalIP, ReportsTheFirstUpNonLoopbackElseTheFirstRecord) {
  const LocalCase& c = GetParam();
  fake::set_interfaces(c.records);
  char destination[16];
  std::memset(destination, '#', sizeof destination);
  EXPECT_EQ(zorv_net_get_local_IP(destination), c.expected);
  if (c.text)
    EXPECT_STREQ(destination, c.text);
  else
    EXPECT_EQ(std::string(destination, 16), std::string(16, '#'));
}

// With DownInterfaceSkipped, 0x5 fails as loopback and 0x12 as down, so the third record wins.
// When no record qualifies the first is used, even if it is down. An empty list still returns 42
// but writes nothing. Eleven records of 76 bytes need 836 bytes, more than the 760 offered, so the
// query fails.
const LocalCase kLocalCases[] = {
    {"LoopbackListedFirst", {{0x5, "127.0.0.1"}, {0x13, "192.0.2.2"}}, 42, "192.0.2.2"},
    {"OnlyLoopback", {{0x5, "127.0.0.1"}}, 42, "127.0.0.1"},
    {"DownInterfaceSkipped", {{0x5, "127.0.0.1"}, {0x12, "10.1.1.1"}, {0x3, "10.2.2.2"}}, 42, "10.2.2.2"},
    {"NothingUpFallsBackToFirst", {{0x12, "10.1.1.1"}, {0x4, "127.0.0.1"}}, 42, "10.1.1.1"},
    {"LongestAddress", {{0x3, "255.255.255.255"}}, 42, "255.255.255.255"},
    {"EmptyList", {}, 42, nullptr},
    {"ElevenRecordsDoNotFit", std::vector<fake::Interface>(11, fake::Interface{0x3, "10.0.0.1"}), -3, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Records, FakeNetLocalIP, ::testing::ValuesIn(kLocalCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FakeNet, LocalIPQueriesAUdpSocketForTenRecordsAndClosesIt) {
  fake::set_interfaces({{0x13, "192.0.2.2"}});
  char destination[16];
  EXPECT_EQ(zorv_net_get_local_IP(destination), ZORV_NET_STARTED);
  EXPECT_EQ(platform_calls(), (Names{"WSASocketA", "WSAIoctl", "closesocket", "inet_ntoa"}));
  const fake::Call& s = fake::calls()[0];
  EXPECT_EQ(s.af, 2);
  EXPECT_EQ(s.type, 2);
  EXPECT_EQ(s.protocol, 17);
  EXPECT_TRUE(s.pointers_null);
  EXPECT_EQ(s.number, 0);
  const fake::Call& q = fake::calls()[1];
  EXPECT_EQ(q.socket, s.socket);
  EXPECT_EQ(static_cast<unsigned long>(q.command), 0x4004747Ful);
  EXPECT_EQ(q.out_size, 760u);
  EXPECT_EQ(q.number, 0);
  EXPECT_TRUE(q.pointers_null);
  EXPECT_EQ(fake::calls()[2].socket, s.socket);
}

TEST_F(FakeNet, LocalIPFailures) {
  char destination[16] = "untouched";
  EXPECT_EQ(zorv_net_get_local_IP(nullptr), ZORV_NET_BAD_ARGUMENT);
  EXPECT_TRUE(fake::calls().empty());

  fake::queue_result("WSASocketA", static_cast<long long>(kInvalid), 10093);
  EXPECT_EQ(zorv_net_get_local_IP(destination), ZORV_NET_SOCKET_FAILED);
  EXPECT_EQ(platform_calls(), (Names{"WSASocketA"}));

  fake::reset();
  fake::queue_result("WSAIoctl", kSocketError, 10014);
  EXPECT_EQ(zorv_net_get_local_IP(destination), ZORV_NET_SOCKET_FAILED);
  EXPECT_EQ(platform_calls(), (Names{"WSASocketA", "WSAIoctl", "closesocket"}));
  EXPECT_STREQ(destination, "untouched");
}

TEST_F(FakeNet, LocalIPSkipsARecordThatGivesNoText) {
  fake::set_interfaces({{0x13, "10.9.9.9"}, {0x13, "10.8.8.8"}});
  fake::queue_result("inet_ntoa", 0);
  char destination[16];
  EXPECT_EQ(zorv_net_get_local_IP(destination), ZORV_NET_STARTED);
  EXPECT_STREQ(destination, "10.8.8.8");
}

}  // namespace
