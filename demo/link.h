// Two demos sharing their ships over TCP, one hosting and one joining.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace demo {

struct Position {
  int16_t x, y;
};

class Link {
 public:
  // Listens on port; a joining demo connects later.
  bool host(int port);
  // Connects to name:port; name is a dotted IPv4 address or localhost.
  bool join(const std::string& name, int port);
  // Once per frame: accepts, receives and sends without blocking.
  void exchange(const std::vector<Position>& mine);
  void close();

  bool connected() const { return peer_ > 0; }
  const std::vector<Position>& theirs() const { return theirs_; }
  long long bytes_sent() const { return sent_; }
  long long bytes_received() const { return received_; }
  const std::string& error() const { return error_; }

 private:
  void drop_peer(const char* why);
  void parse();

  int listener_ = 0;
  int wake_ = 0;  // a loopback connection that is always writable, so the wait never blocks
  int wake_accepted_ = 0;
  int peer_ = 0;
  bool started_ = false;
  std::vector<uint8_t> inbox_;
  std::vector<uint8_t> outbox_;
  std::vector<Position> theirs_;
  long long sent_ = 0, received_ = 0;
  std::string error_;
};

}  // namespace demo
