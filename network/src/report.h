// The network library's failure reports, with Winsock's codes by name.
#pragma once

#include <zorv_report.h>
#include <zorvplat/winsock.h>

namespace zorv {

inline constexpr Reporter fail{"network"};

// "WSAECONNREFUSED" for the calling thread's last Winsock error.
CodeText last_socket_error();
// The same for a code a call returned itself (WSAStartup).
CodeText socket_error_text(int code);

}  // namespace zorv
