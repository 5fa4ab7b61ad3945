// What the network exports tell the debug channel: one line for each failure,
// naming the export, the code and the cause; nothing for a success.
#include <zorvfake/debug.h>

#include <functional>

#include "fake_support.h"

namespace {

namespace debug = zorvfake::debug;
using winplat::WSAEADDRINUSE;
using winplat::WSAECONNREFUSED;
using winplat::WSAECONNRESET;
using winplat::WSAENETUNREACH;
using winplat::WSAENOTSOCK;
using winplat::WSAEWOULDBLOCK;
using winplat::WSANOTINITIALISED;
using winplat::WSAVERNOTSUPPORTED;
// Serves both as the value queued for a refused platform call and, in cleanup_refused, as the
// result expected back from zorv_net_kill, whose line prints it as -1.
constexpr int kSocketError = winplat::SOCKET_ERROR;

// One row of the table: arrange brings the library and the fake into a state, call makes the one
// call under test, and result and lines are what that call must return and report.
struct Case {
  const char* name;
  // May be null when the state left by the fixture's SetUp, an initialised library with an empty
  // table, is enough.
  std::function<void()> arrange;
  std::function<long long()> call;  // a result, or for getpeer whether it was null (0)
  long long result;
  // Compared whole and in order, so an extra line fails the row as surely as a missing one; an
  // empty list demands silence.
  Names lines;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case;
// without it a failing row would be printed as raw bytes instead of its name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The row lambdas capture nothing, so the buffers and counts they pass by address live here and
// are shared by all rows. zorv_net_multiplex can rewrite the lists and counts it is given, so a
// new row that lets a wait succeed should use its own.
char bytes[8];
// Handle 1 is the first one a fresh table gives out, so it is open only in rows whose arrange step
// connects first.
int list[1] = {1};
int count = 1;
int negative = -1;
// A list with a count of zero passes the argument checks, unlike a null count, and so reaches
// select.
int zero = 0;

// Results use the named constants while the lines spell out the number, such as
// ZORV_NET_CONNECT_FAILED beside -4, so a row ties the returned code to the printed one.
const Case kCases[] = {
    {"connect_done", nullptr, [] { return zorv_connect("10.0.0.1", 80); }, 1, {}},
    {"send_and_receive_done",
     [] { zorv_connect("10.0.0.1", 80); },
     [] { return zorv_send_msg("hi", 2, 1) + zorv_recv_msg(bytes, 8, 1); },
     2,
     {}},
    {"init_twice",
     nullptr,
     [] { return zorv_net_init(); },
     ZORV_NET_ALREADY_INITIALISED,
     {"network: zorv_net_init -15: already initialised"}},
    {"startup_refused",
     [] {
       // The fixture has already initialised the library; without this kill, init would answer
       // "already initialised" as in init_twice.
       zorv_net_kill();
       debug::reset();
       // WSAStartup returns its error code directly, so the error is queued as the result itself;
       // the other calls return SOCKET_ERROR and take the error as a separate argument.
       fake::queue_result("WSAStartup", WSAVERNOTSUPPORTED);
     },
     [] { return zorv_net_init(); },
     ZORV_NET_STARTUP_FAILED,
     {"network: zorv_net_init -12: WSAStartup for version 2.2 refused: WSAVERNOTSUPPORTED"}},
    {"cleanup_refused",
     [] { fake::queue_result("WSACleanup", kSocketError, WSANOTINITIALISED); },
     [] { return zorv_net_kill(); },
     kSocketError,
     {"network: zorv_net_kill -1: WSACleanup refused: WSANOTINITIALISED"}},
    {"send_before_init",
     [] {
       zorv_net_kill();
       debug::reset();
     },
     [] { return zorv_send_msg("hi", 2, 1); },
     ZORV_NET_NOT_INITIALISED,
     {"network: zorv_send_msg -6: not initialised"}},
    {"table_full",
     [] { FakeNet::fill_table(); },
     [] { return zorv_avail_socket(); },
     ZORV_NET_TABLE_FULL,
     {"network: zorv_avail_socket -2: all 1023 handles are in use"}},
    {"null_address",
     nullptr,
     [] { return zorv_connect(nullptr, 80); },
     ZORV_NET_BAD_ARGUMENT,
     {"network: zorv_connect -1: address is null"}},
    {"port_zero",
     nullptr,
     [] { return zorv_connect("10.0.0.1", 0); },
     ZORV_NET_BAD_ARGUMENT,
     {"network: zorv_connect -1: port 0 below 1"}},
    {"port_wrapping_to_zero",
     nullptr,
     [] { return zorv_listen(65536, 5); },
     ZORV_NET_BAD_ARGUMENT,
     {"network: zorv_listen -1: port 65536 names port 0 (its low 16 bits)"}},
    {"backlog_too_large",
     nullptr,
     [] { return zorv_listen(7000, 1025); },
     ZORV_NET_BAD_ARGUMENT,
     {"network: zorv_listen -1: backlog 1025 outside 1..1024"}},
    {"connect_refused",
     [] { fake::queue_result("connect", kSocketError, WSAECONNREFUSED); },
     [] { return zorv_connect("10.0.0.1", 80); },
     ZORV_NET_CONNECT_FAILED,
     {"network: zorv_connect -4: connect to 10.0.0.1 port 80 refused: WSAECONNREFUSED"}},
    {"port_in_use",
     [] { fake::queue_result("bind", kSocketError, WSAEADDRINUSE); },
     [] { return zorv_listen(7000, 5); },
     ZORV_NET_BIND_FAILED,
     {"network: zorv_listen -8: bind to port 7000 refused: WSAEADDRINUSE"}},
    {"accept_handle_out_of_range",
     nullptr,
     [] { return zorv_accept(0); },
     ZORV_NET_BAD_ARGUMENT,
     {"network: zorv_accept -1: handle 0 outside 1..1023"}},
    {"unknown_mode",
     [] { zorv_connect("10.0.0.1", 80); },
     [] { return zorv_net_chmode(1, 2); },
     ZORV_NET_BAD_ARGUMENT,
     {"network: zorv_net_chmode -1: mode 2, only 0 (blocking) and 1 (non-blocking)"}},
    {"peer_of_a_free_handle",
     nullptr,
     [] { return zorv_net_getpeer(5) != nullptr ? 1LL : 0LL; },
     0,
     {"network: zorv_net_getpeer null: handle 5 is not connected"}},
    {"send_of_nothing",
     [] { zorv_connect("10.0.0.1", 80); },
     [] { return zorv_send_msg("hi", 0, 1); },
     ZORV_NET_BAD_ARGUMENT,
     {"network: zorv_send_msg -1: length 0 below 1"}},
    {"receive_would_block",
     [] {
       zorv_connect("10.0.0.1", 80);
       // Handle 1 was never switched to non-blocking: the queued error alone leads to -13 and to
       // the line's wording.
       fake::queue_result("recv", kSocketError, WSAEWOULDBLOCK);
     },
     [] { return zorv_recv_msg(bytes, 8, 1); },
     ZORV_NET_NOTHING_READY,
     {"network: zorv_recv_msg -13: nothing to receive yet on non-blocking handle 1: WSAEWOULDBLOCK"}},
    {"receive_reset",
     [] {
       zorv_connect("10.0.0.1", 80);
       // Same setup as receive_would_block with a different error, which must give -10 instead of
       // -13.
       fake::queue_result("recv", kSocketError, WSAECONNRESET);
     },
     [] { return zorv_recv_msg(bytes, 8, 1); },
     ZORV_NET_RECEIVE_FAILED,
     {"network: zorv_recv_msg -10: recv on handle 1 refused: WSAECONNRESET"}},
    {"list_without_count",
     nullptr,
     [] { return zorv_net_multiplex(nullptr, list, nullptr, nullptr, nullptr, nullptr); },
     ZORV_NET_BAD_ARGUMENT,
     {"network: zorv_net_multiplex -1: the write list is given but its count is null"}},
    {"negative_count",
     nullptr,
     [] { return zorv_net_multiplex(list, nullptr, nullptr, &negative, nullptr, nullptr); },
     ZORV_NET_BAD_ARGUMENT,
     {"network: zorv_net_multiplex -1: the read count -1 is below 0"}},
    {"wait_refused",
     [] {
       // Opens handle 1, the one in the list, so the line ends at the error name with no remark
       // about a free handle.
       zorv_connect("10.0.0.1", 80);
       fake::queue_result("select", kSocketError, WSAENOTSOCK);
     },
     [] { return zorv_net_multiplex(list, nullptr, nullptr, &count, nullptr, nullptr); },
     ZORV_NET_SOCKET_FAILED,
     {"network: zorv_net_multiplex -3: select refused: WSAENOTSOCK"}},
    {"wait_on_a_free_handle",
     [] {
       zorv_connect("10.0.0.1", 80);
       fake::queue_result("select", kSocketError, WSAENOTSOCK);
     },
     [] {
       // Handle 1 is open through the connect above and 7 never was, so the report has to pass
       // over the first entry and name the second.
       static int handles[2] = {1, 7};
       static int two = 2;
       // The third list pairs with the sixth argument as its count; the report calls it the accept
       // list.
       return zorv_net_multiplex(nullptr, nullptr, handles, nullptr, nullptr, &two);
     },
     ZORV_NET_SOCKET_FAILED,
     {"network: zorv_net_multiplex -3: select refused: WSAENOTSOCK: handle 7 of the accept list is free (never "
      "opened, or disconnected)"}},
    {"wait_on_nothing",
     [] { fake::queue_result("select", 0); },
     [] { return zorv_net_multiplex(list, nullptr, nullptr, &zero, nullptr, nullptr); },
     ZORV_NET_NOTHING_READY,
     {"warning: network: zorv_net_multiplex: no handle in any list: the wait has nothing to end it and no timeout",
      "network: zorv_net_multiplex -13: select returned with nothing ready"}},
    {"send_on_a_free_handle",
     [] { fake::queue_result("send", kSocketError, WSAENOTSOCK); },
     [] { return zorv_send_msg("hi", 2, 3); },
     ZORV_NET_SEND_FAILED,
     {"network: zorv_send_msg -11: send on handle 3 refused: WSAENOTSOCK: the handle is free (never opened, or "
      "disconnected)"}},
    {"receive_on_a_free_handle",
     [] { fake::queue_result("recv", kSocketError, WSAENOTSOCK); },
     [] { return zorv_recv_msg(bytes, 8, 3); },
     ZORV_NET_RECEIVE_FAILED,
     {"network: zorv_recv_msg -10: recv on handle 3 refused: WSAENOTSOCK: the handle is free (never opened, or "
      "disconnected)"}},
    {"connect_to_a_name",
     [] { fake::queue_result("connect", kSocketError, WSAENETUNREACH); },
     [] { return zorv_connect("localhost", 5555); },
     ZORV_NET_CONNECT_FAILED,
     {"network: zorv_connect -4: connect to localhost port 5555 refused: WSAENETUNREACH: not a dotted IPv4 address "
      "(no name is looked up)"}},
};

// FakeNet already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base. Each row also gets FakeNet's teardown check
// that no platform call ran under the table lock.
class NetReports : public FakeNet, public testing::WithParamInterface<Case> {};

TEST_P(NetReports, EachFailureSaysWhyAndSuccessesSayNothing) {
  const Case& c = GetParam();
  if (c.arrange) c.arrange();
  // Has to stand between arrange and call: it drops whatever the setup steps reported, leaving
  // only the lines of the call under test.
  debug::reset();
  EXPECT_EQ(c.call(), c.result);
  EXPECT_EQ(debug::lines(), c.lines);
}

// The row name becomes the last part of the test name, as in
// Exports/NetReports.EachFailureSaysWhyAndSuccessesSayNothing/port_zero, so names must be unique
// and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Exports, NetReports, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
