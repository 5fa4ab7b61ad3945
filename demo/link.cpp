// The demo's wire format: frames of "ZRVD", a position count (1 byte) and that
// many little-endian 16-bit x, y pairs. TCP keeps no boundaries, so frames are
// cut from an inbox.
#include "link.h"

#include <zorv_net.h>
#include <zorvcore.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace demo {
namespace {
constexpr char kMagic[4] = {'Z', 'R', 'V', 'D'};
// Limits both directions: longer lists are cut when sending, and a larger count from the peer ends
// the connection. The count travels in one byte, so it can't go above 255.
constexpr size_t kMaxSprites = 64;
constexpr size_t kMaxOutbox = 16384;  // a slow peer loses frames, not memory

// The library takes dotted IPv4 addresses only; the one name the demo knows
// is this machine's.
bool dotted_address(const std::string& name, std::string& dotted) {
  if (name == "localhost") return dotted = "127.0.0.1", true;
  int parts = 0;
  for (size_t at = 0; at <= name.size(); ++parts) {
    const size_t dot = std::min(name.find('.', at), name.size());
    const std::string part = name.substr(at, dot - at);
    if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(part) > 255)
      return false;
    at = dot + 1;
  }
  if (parts != 4) return false;
  dotted = name;
  return true;
}
}  // namespace

// The wait in exchange() must never hold up a frame: a loopback connection
// that is always writable sits in its write list. It goes through a listener
// of its own, on a port nobody joins, so a joining demo can never be taken
// for it.
bool Link::make_wake(int from_port) {
  for (int p = from_port; p < from_port + 63 && wake_ <= 0; ++p) {
    int wake_listener = zorv_listen(p & 0xFFFF, 1);
    if (wake_listener < 0) continue;
    wake_ = zorv_connect("127.0.0.1", p & 0xFFFF);
    if (wake_ > 0) wake_accepted_ = zorv_accept(wake_listener);
    zorv_disconnect(wake_listener);
    if (wake_accepted_ <= 0 && wake_ > 0) {
      zorv_disconnect(wake_);
      wake_ = 0;
    }
  }
  if (wake_ < 0) wake_ = 0;
  return wake_ > 0;
}

bool Link::host(int port) {
  if (zorv_net_init() != ZORV_NET_STARTED) return error_ = "network init failed", false;
  started_ = true;
  listener_ = zorv_listen(port, 4);
  if (listener_ < 0) return error_ = "cannot listen on port " + std::to_string(port), false;
  if (!make_wake(port + 1)) return error_ = "cannot make the wake connection", false;
  zorv_net_chmode(listener_, 1);
  zorv_logstd("demo: hosting, waiting for a peer");
  return true;
}

bool Link::join(const std::string& name, int port) {
  std::string address;
  if (!dotted_address(name, address))
    return error_ = "cannot find the address of " + name + " (a dotted address or localhost)", false;
  if (zorv_net_init() != ZORV_NET_STARTED) return error_ = "network init failed", false;
  started_ = true;
  const std::string where = name + ":" + std::to_string(port);
  // The host may still be starting: try for up to three seconds.
  for (int attempt = 0; attempt < 30; ++attempt) {
    peer_ = zorv_connect(address.c_str(), port);
    if (peer_ > 0 || peer_ == ZORV_NET_BAD_ARGUMENT) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (peer_ < 0) {
    peer_ = 0;
    return error_ = "cannot connect to " + where + ": no demo hosts there", false;
  }
  zorv_net_chmode(peer_, 1);
  zorv_logstd(("demo: joined " + where).c_str());
  state_ = PeerState::kInStep;
  // Where nothing may listen (a page), the wait ends only when the peer's
  // connection can be read or written.
  if (!make_wake(port + 1)) zorv_logerr("demo: no wake connection; a full send buffer may hold up a frame");
  return true;
}

void Link::drop_peer(const char* why) {
  zorv_logerr((std::string(why) + ", frame " + std::to_string(frame_) + ": the other player left").c_str());
  zorv_disconnect(peer_);
  peer_ = 0;
  inbox_.clear();
  outbox_.clear();
  theirs_.clear();
  state_ = PeerState::kLeft;
}

void Link::heard(int bytes) {
  received_ += bytes;
  silent_frames_ = 0;
  if (state_ == PeerState::kWaiting)
    zorv_logstd(("demo: frame " + std::to_string(frame_) + ": the other player is back").c_str());
  state_ = PeerState::kInStep;
}

// A cut link gives no error for minutes (TCP keeps resending), so silence is
// what tells the player.
void Link::silent() {
  ++silent_frames_;
  if (silent_frames_ == kWaitFrames) {
    state_ = PeerState::kWaiting;
    zorv_logstd(("demo: frame " + std::to_string(frame_) + ": waiting for the other player").c_str());
  }
  if (silent_frames_ >= kGoneFrames) drop_peer("demo: nothing from the peer for 30 s");
}

void Link::parse() {
  size_t at = 0;
  while (inbox_.size() - at >= 5) {
    if (std::memcmp(&inbox_[at], kMagic, 4) != 0) {
      drop_peer("demo: peer sent garbage");
      return;
    }
    size_t count = inbox_[at + 4];
    if (count > kMaxSprites) {
      drop_peer("demo: peer sent too many sprites");
      return;
    }
    if (inbox_.size() - at < 5 + count * 4) break;
    std::vector<Position> next(count);
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* p = &inbox_[at + 5 + i * 4];
      next[i].x = static_cast<int16_t>(p[0] | (p[1] << 8));
      next[i].y = static_cast<int16_t>(p[2] | (p[3] << 8));
    }
    ++peer_frames_;
    if (!theirs_.empty() && !next.empty() && (theirs_[0].x != next[0].x || theirs_[0].y != next[0].y)) ++peer_moves_;
    theirs_.swap(next);
    at += 5 + count * 4;
  }
  inbox_.erase(inbox_.begin(), inbox_.begin() + static_cast<long>(at));
}

// A waiting player, taken as the peer.
bool Link::accept_peer() {
  int h = zorv_accept(listener_);
  if (h <= 0) return false;
  peer_ = h;
  state_ = PeerState::kInStep;
  silent_frames_ = 0;
  zorv_net_chmode(peer_, 1);
  const char* who = zorv_net_getpeer(peer_);
  zorv_logstd((std::string("demo: peer joined from ") + (who ? who : "?")).c_str());
  return true;
}

// What the peer sent, read once its handle is ready; a frame without it counts silent.
void Link::receive(bool readable, bool joined_now) {
  if (!readable) {
    if (!joined_now) silent();
    return;
  }
  uint8_t buffer[4096];
  int got = zorv_recv_msg(buffer, sizeof buffer, peer_);
  if (got > 0) {
    heard(got);
    inbox_.insert(inbox_.end(), buffer, buffer + got);
    parse();
  } else if (got == 0 || got == ZORV_NET_RECEIVE_FAILED) {
    drop_peer(got == 0 ? "demo: peer closed the connection" : "demo: connection to the peer lost");
  } else {
    silent();
  }
}

// This frame's ships, queued as one message: magic, count, then x and y of each.
void Link::queue(const std::vector<Position>& mine) {
  size_t count = mine.size() < kMaxSprites ? mine.size() : kMaxSprites;
  if (outbox_.size() + 5 + count * 4 > kMaxOutbox) return;
  outbox_.insert(outbox_.end(), kMagic, kMagic + 4);
  outbox_.push_back(static_cast<uint8_t>(count));
  for (size_t i = 0; i < count; ++i) {
    uint16_t x = static_cast<uint16_t>(mine[i].x), y = static_cast<uint16_t>(mine[i].y);
    uint8_t bytes[4] = {static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(y),
                        static_cast<uint8_t>(y >> 8)};
    outbox_.insert(outbox_.end(), bytes, bytes + 4);
  }
}

// As much of the queue as the peer's handle takes now.
void Link::send_queued() {
  if (outbox_.empty()) return;
  int put = zorv_send_msg(outbox_.data(), static_cast<int>(outbox_.size()), peer_);
  if (put > 0) {
    sent_ += put;
    outbox_.erase(outbox_.begin(), outbox_.begin() + put);
  } else {
    drop_peer("demo: cannot send to the peer");
  }
}

void Link::exchange(const std::vector<Position>& mine) {
  if (!started_) return;
  ++frame_;
  int reads[1], writes[2], accepts[1];
  int nread = 0, nwrite = 0, naccept = 0;
  if (peer_) {
    reads[nread++] = peer_;
    writes[nwrite++] = peer_;
  }
  if (wake_) writes[nwrite++] = wake_;
  if (listener_ && !peer_) accepts[naccept++] = listener_;
  if (nread + nwrite + naccept == 0) return;
  if (zorv_net_multiplex(reads, writes, accepts, &nread, &nwrite, &naccept) < 0) return;

  // A peer accepted now was in no list of this wait.
  const bool joined_now = naccept > 0 && accept_peer();
  if (!peer_) return;
  receive(nread > 0, joined_now);
  if (!peer_) return;
  queue(mine);
  bool writable = false;
  for (int i = 0; i < nwrite; ++i) writable |= writes[i] == peer_;
  if (writable) send_queued();
}

void Link::close() {
  // Ends the whole network layer instead of closing handle by handle. The byte totals stay
  // readable.
  if (started_) zorv_net_kill();
  started_ = false;
  listener_ = wake_ = wake_accepted_ = peer_ = 0;
}

}  // namespace demo
