// Two demos sharing their ships over TCP, one hosting and one joining.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace demo {

struct Position {
  int16_t x, y;
};

// What the player is told about the peer. The link counts frames, not time,
// so a run without a peer is the same frame by frame anywhere.
enum class PeerState {
  kAlone,    // no peer yet (or none asked for)
  kInStep,   // the peer's frames arrive
  kWaiting,  // connected, but nothing from the peer for kWaitFrames
  kLeft,     // the peer closed, failed, or was silent for kGoneFrames
};
constexpr int kWaitFrames = 120;   // 2 s at 60 frames a second: longer than a lost packet's resend
constexpr int kGoneFrames = 1800;  // 30 s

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
  PeerState state() const { return state_; }
  const std::vector<Position>& theirs() const { return theirs_; }
  long peer_frames() const { return peer_frames_; }  // position frames received
  long peer_moves() const { return peer_moves_; }    // of them, those that moved the peer's first ship
  long long bytes_sent() const { return sent_; }
  long long bytes_received() const { return received_; }
  const std::string& error() const { return error_; }

 private:
  bool make_wake(int from_port);
  bool accept_peer();
  void receive(bool readable, bool joined_now);
  void queue(const std::vector<Position>& mine);
  void send_queued();
  void drop_peer(const char* why);
  void parse();
  void heard(int bytes);
  void silent();

  int listener_ = 0;
  int wake_ = 0;  // a loopback connection that is always writable, so the wait never blocks
  int wake_accepted_ = 0;
  int peer_ = 0;
  bool started_ = false;
  std::vector<uint8_t> inbox_;
  std::vector<uint8_t> outbox_;
  std::vector<Position> theirs_;
  PeerState state_ = PeerState::kAlone;
  long frame_ = 0;          // exchanges so far: the frame, for the log
  long silent_frames_ = 0;  // since the peer's last bytes
  long peer_frames_ = 0, peer_moves_ = 0;
  long long sent_ = 0, received_ = 0;
  std::string error_;
};

}  // namespace demo
