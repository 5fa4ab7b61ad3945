// The network library's results under the names the library's code uses;
// the values are zorv_net.h's.
#pragma once

#include <zorv_net.h>

namespace zorv {
namespace net_status {

constexpr int kStarted = ZORV_NET_STARTED;  // init, and the local address copied
constexpr int kBadArgument = ZORV_NET_BAD_ARGUMENT;
constexpr int kTableFull = ZORV_NET_TABLE_FULL;
constexpr int kSocketFailed = ZORV_NET_SOCKET_FAILED;  // socket, wait or interface query
constexpr int kConnectFailed = ZORV_NET_CONNECT_FAILED;
constexpr int kModeFailed = ZORV_NET_MODE_FAILED;
constexpr int kNotInitialised = ZORV_NET_NOT_INITIALISED;
constexpr int kBindFailed = ZORV_NET_BIND_FAILED;
constexpr int kListenFailed = ZORV_NET_LISTEN_FAILED;
constexpr int kReceiveFailed = ZORV_NET_RECEIVE_FAILED;
constexpr int kSendFailed = ZORV_NET_SEND_FAILED;
constexpr int kStartupFailed = ZORV_NET_STARTUP_FAILED;
constexpr int kNothingReady = ZORV_NET_NOTHING_READY;  // also: would block
constexpr int kAlreadyInitialised = ZORV_NET_ALREADY_INITIALISED;
constexpr int kAcceptFailed = ZORV_NET_ACCEPT_FAILED;

}  // namespace net_status
}  // namespace zorv
