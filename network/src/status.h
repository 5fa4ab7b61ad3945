// The network library's results, as zorv_net.h documents them.
#pragma once

namespace zorv {
namespace net_status {

constexpr int kStarted = 42;  // init, and the local address copied
constexpr int kBadArgument = -1;
constexpr int kTableFull = -2;
constexpr int kSocketFailed = -3;  // socket, wait or interface query
constexpr int kConnectFailed = -4;
constexpr int kModeFailed = -5;
constexpr int kNotInitialised = -6;
constexpr int kBindFailed = -8;
constexpr int kListenFailed = -9;
constexpr int kReceiveFailed = -10;
constexpr int kSendFailed = -11;
constexpr int kStartupFailed = -12;
constexpr int kNothingReady = -13;  // also: would block
constexpr int kAlreadyInitialised = -15;
constexpr int kAcceptFailed = -16;

}  // namespace net_status
}  // namespace zorv
