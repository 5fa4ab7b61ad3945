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

std::vector<std::string> split_command_line(const char* line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false, quoted = false;
  for (const char* c = line ? line : ""; *c; ++c) {
    if (*c == '\\') {
      size_t slashes = 0;
      while (c[slashes] == '\\') ++slashes;
      c += slashes - 1;
      if (c[1] == '"') {  // 2n backslashes and a quote: n and the quote's meaning; 2n+1: n and a plain quote
        word.append(slashes / 2, '\\');
        if (slashes % 2) word += *++c;
      } else {
        word.append(slashes, '\\');
      }
      in_word = true;
    } else if (*c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if ((*c == ' ' || *c == '\t') && !quoted) {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += *c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

std::string parse(const std::vector<std::string>& words, Options& o) {
  const size_t count = words.size();
  for (size_t i = 0; i < count; ++i) {
    const std::string& flag = words[i];
    if (flag == "--help") {
      o.help = true;
      continue;
    }
    if (flag != "--frames" && flag != "--screenshot" && flag != "--script" && flag != "--seed" && flag != "--host" &&
        flag != "--join" && flag != "--assets")
      return "unknown option " + flag;
    if (i + 1 == count) return flag + " needs a value";
    const std::string& value = words[++i];
    if (flag == "--frames") {
      if (!whole_number(value, 1, LONG_MAX, o.frames))
        return "--frames takes a number of frames, 1 or more, not " + value;
    } else if (flag == "--seed") {
      if (!whole_number(value, 0, 2147483647, o.seed))
        return "--seed takes a number from 0 to 2147483647, not " + value;
    } else if (flag == "--host") {
      if (!port_number(value, o.host_port)) return "--host takes a port from 1 to 65535, not " + value;
    } else if (flag == "--join") {
      const size_t colon = value.rfind(':');
      if (colon == std::string::npos || colon == 0 || !port_number(value.substr(colon + 1), o.join_port))
        return "--join takes ADDRESS:PORT with a port from 1 to 65535, not " + value;
      o.join_address = value.substr(0, colon);
    } else if (value.empty()) {
      return flag + " needs a value";
    } else {
      (flag == "--screenshot" ? o.screenshot : flag == "--script" ? o.script : o.assets) = value;
    }
  }
  if (o.host_port && o.join_port) return "--host and --join cannot go together";
  return "";
}

}  // namespace demo
