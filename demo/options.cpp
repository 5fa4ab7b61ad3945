// Every value is checked whole: a port is 1 to 65535, a frame count 1 or
// more, and anything else is named in the message.
#include "options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace demo {
namespace {

// The whole of text as a decimal number from low to high.
bool whole_number(const std::string& text, long low, long high, long& out) {
  // strtol alone would take leading spaces, a sign or trailing text, so " 5", "+5" and "80x" are
  // refused here first.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  // strtol sets errno on overflow but does not clear it on success. Without the ERANGE test an
  // overflowing frame count would come back as LONG_MAX and pass, since that is the upper limit
  // for --frames.
  errno = 0;
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (errno == ERANGE || value < low || value > high) return false;
  out = value;
  return true;
}

bool port_number(const std::string& text, int& port) {
  long value = 0;
  if (!whole_number(text, 1, 65535, value)) return false;
  port = static_cast<int>(value);
  return true;
}

}  // namespace

std::string parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag != "--frames" && flag != "--screenshot" && flag != "--host" && flag != "--join" && flag != "--assets")
      return "unknown option " + flag;
    if (i + 1 == argc) return flag + " needs a value";
    const std::string value = argv[++i];
    if (flag == "--frames") {
      if (!whole_number(value, 1, LONG_MAX, o.frames))
        return "--frames takes a number of frames, 1 or more, not " + value;
    } else if (flag == "--host") {
      if (!port_number(value, o.host_port)) return "--host takes a port from 1 to 65535, not " + value;
    } else if (flag == "--join") {
      // The last colon splits the value, so the address may hold colons itself: "::1:7000" gives
      // address "::1" and port 7000.
      const size_t colon = value.rfind(':');
      if (colon == std::string::npos || colon == 0 || !port_number(value.substr(colon + 1), o.join_port))
        return "--join takes ADDRESS:PORT with a port from 1 to 65535, not " + value;
      o.join_address = value.substr(0, colon);
    } else if (value.empty()) {
      return flag + " needs a value";
    } else {
      (flag == "--screenshot" ? o.screenshot : o.assets) = value;
    }
  }
  // Accepted ports are 1 or more and both fields start at 0, so nonzero means the option was
  // given, in either order.
  if (o.host_port && o.join_port) return "--host and --join cannot go together";
  return "";
}

}  // namespace demo
