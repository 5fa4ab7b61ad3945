// What a hosting demo tells the player about its peer, frame by frame. The
// peer here is the test itself over 127.0.0.1, writing the demo's frames by
// hand, so it can fall silent, come back, close or send garbage when it likes.
#include <gtest/gtest.h>
#include <zorv_net.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "link.h"

namespace demo {
namespace {

// A frame of the demo's wire format: "ZRVD", a count, then x, y pairs.
std::string frame_bytes(const std::vector<Position>& ships, int count) {
  std::string bytes = "ZRVD";
  bytes += static_cast<char>(count);
  for (const Position& p : ships)
    for (int16_t v : {p.x, p.y}) {
      bytes += static_cast<char>(v & 0xFF);
      bytes += static_cast<char>((v >> 8) & 0xFF);
    }
  return bytes;
}
std::string frame_bytes(Position p) { return frame_bytes({p}, 1); }

class HostLink : public ::testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 pick(std::random_device{}());
    for (int attempt = 0; attempt < 20 && port_ == 0; ++attempt) {
      const int port = 20000 + static_cast<int>(pick() % 12000);
      if (link_.host(port))
        port_ = port;
      else
        link_.close();
    }
    ASSERT_NE(port_, 0) << link_.error();
  }
  void TearDown() override { link_.close(); }

  // A peer connects; the host takes it within a bounded number of frames.
  int join() {
    int peer = zorv_connect("127.0.0.1", port_);
    EXPECT_GT(peer, 0);
    if (peer > 0) zorv_net_chmode(peer, 1);
    EXPECT_TRUE(frames_until([&] { return link_.state() == PeerState::kInStep; }));
    return peer;
  }
  void send(int peer, const std::string& bytes) {
    ASSERT_EQ(zorv_send_msg(bytes.data(), static_cast<int>(bytes.size()), peer), static_cast<int>(bytes.size()));
  }
  // Frames (1 ms apart, at most 2000) until done() holds.
  template <class Done>
  bool frames_until(Done done) {
    for (int i = 0; i < 2000; ++i) {
      link_.exchange(mine_);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // Frames in which the peer says nothing: the state after each.
  std::vector<PeerState> silent_frames(int count) {
    std::vector<PeerState> states;
    for (int i = 0; i < count; ++i) {
      link_.exchange(mine_);
      states.push_back(link_.state());
    }
    return states;
  }

  Link link_;
  int port_ = 0;
  const std::vector<Position> mine_ = {{304, 432}};
};

TEST_F(HostLink, SilenceIsWaitingAfterTwoSecondsAndLeftAfterThirty) {
  EXPECT_EQ(link_.state(), PeerState::kAlone);
  for (PeerState s : silent_frames(5)) EXPECT_EQ(s, PeerState::kAlone);  // no peer: nothing to wait for
  const int peer = join();
  // One frame cut in two: the link waits for the rest.
  const std::string first = frame_bytes({10, 20});
  send(peer, first.substr(0, 3));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  send(peer, first.substr(3));
  ASSERT_TRUE(frames_until([&] { return link_.peer_frames() == 1; }));
  ASSERT_EQ(link_.theirs().size(), 1u);
  EXPECT_EQ(link_.theirs()[0].x, 10);
  EXPECT_EQ(link_.theirs()[0].y, 20);

  std::vector<PeerState> states = silent_frames(kWaitFrames);
  EXPECT_EQ(states[kWaitFrames - 2], PeerState::kInStep);
  EXPECT_EQ(states[kWaitFrames - 1], PeerState::kWaiting);
  EXPECT_TRUE(link_.connected());
  EXPECT_EQ(link_.theirs()[0].x, 10) << "the ship stays where it was last seen";

  // The peer comes back, moved.
  send(peer, frame_bytes({30, 20}));
  ASSERT_TRUE(frames_until([&] { return link_.state() == PeerState::kInStep; }));
  EXPECT_EQ(link_.theirs()[0].x, 30);
  EXPECT_EQ(link_.peer_frames(), 2);
  EXPECT_EQ(link_.peer_moves(), 1);

  // Silent from here: waiting again, and 30 s after its last word, gone.
  states = silent_frames(kGoneFrames);
  EXPECT_EQ(states[kWaitFrames - 1], PeerState::kWaiting);
  EXPECT_EQ(states[kGoneFrames - 2], PeerState::kWaiting);
  EXPECT_EQ(states[kGoneFrames - 1], PeerState::kLeft);
  EXPECT_FALSE(link_.connected());
  EXPECT_TRUE(link_.theirs().empty()) << "no ship drawn for a peer that left";
  for (PeerState s : silent_frames(5)) EXPECT_EQ(s, PeerState::kLeft);

  // The host let go of the connection: past the host's frames, the peer
  // reads its end.
  char buffer[512];
  int got = 1;
  for (int i = 0; i < 2000 && (got > 0 || got == -13); ++i) {
    got = zorv_recv_msg(buffer, sizeof buffer, peer);
    if (got == -13) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(got == 0 || got == -10) << got;
  zorv_disconnect(peer);

  // The next peer to join is in step, and its silence is counted afresh.
  const int next = join();
  EXPECT_EQ(link_.state(), PeerState::kInStep);
  states = silent_frames(kWaitFrames);
  EXPECT_EQ(states[kWaitFrames - 2], PeerState::kInStep);
  EXPECT_EQ(states[kWaitFrames - 1], PeerState::kWaiting);
  zorv_disconnect(next);
}

// Whatever ends the connection tells the player at once, not after 30 s.
TEST_F(HostLink, APeerThatClosesOrSendsGarbageHasLeft) {
  struct Case {
    const char* what;
    std::string bytes;  // sent after a good frame; empty: the peer closes
  };
  const Case cases[] = {
      {"closes", ""},
      {"sends what is no frame", "ZRVX\x01\x00\x00\x00\x00"},
      {"sends 65 ships, one more than a frame holds", frame_bytes(std::vector<Position>(65, {1, 1}), 65)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int peer = join();
    send(peer, frame_bytes({10, 20}));
    ASSERT_TRUE(frames_until([&] { return !link_.theirs().empty(); }));
    if (c.bytes.empty())
      zorv_disconnect(peer);
    else
      send(peer, c.bytes);
    EXPECT_TRUE(frames_until([&] { return link_.state() == PeerState::kLeft; }));
    EXPECT_FALSE(link_.connected());
    EXPECT_TRUE(link_.theirs().empty());
    if (!c.bytes.empty()) zorv_disconnect(peer);
  }
}

}  // namespace
}  // namespace demo
