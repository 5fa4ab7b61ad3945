// The network library under load for ZORV_SOAK_SECONDS, on 127.0.0.1 only:
// the handle table filled and emptied from many threads while another thread
// closes handles it did not open; a long transfer over many non-blocking
// connections through the readiness wait, every byte checked; peers that
// reset, vanish or half-close.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "net_support.h"
#include "soak_support.h"

namespace {

const bool watched = soak::install_watchdog();

class SoakNet : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(zorv_net_init(), ZORV_NET_STARTED); }
  void TearDown() override {
    EXPECT_EQ(zorv_avail_socket(), 1) << "every handle was given back";
    EXPECT_EQ(zorv_net_kill(), 0);
  }
};

// Who holds each handle, in the test's own books: 0 free, else a state and
// the thread. A parked handle is open and idle: only then may the closer take it.
class Books {
 public:
  static constexpr int kParked = 1 << 16, kInUse = 2 << 16, kStolen = 3 << 16;
  // Records a handle the library just gave thread t; false if another holds it.
  bool claim(int h, int t) { return valid(h) && swap(h, 0, kInUse | t); }
  bool park(int h, int t) { return swap(h, kInUse | t, kParked | t); }
  // The owner takes a parked handle back to use or close it; false once stolen.
  bool unpark(int h, int t) { return swap(h, kParked | t, kInUse | t); }
  // The closer takes any thread's parked handle.
  bool steal(int h) {
    int seen = state_[h].load();
    return (seen & ~0xFFFF) == kParked && swap(h, seen, kStolen);
  }
  void release(int h) { state_[h].store(0); }
  static bool valid(int h) { return h >= 1 && h <= 1023; }

 private:
  bool swap(int h, int from, int to) { return state_[h].compare_exchange_strong(from, to); }
  std::array<std::atomic<int>, 1024> state_{};
};

TEST_F(SoakNet, HandleTableFillsAndEmptiesWhileAnotherThreadClosesHandles) {
  constexpr int kWorkers = 8, kMaxPairs = 128, kMaxRounds = 2000;
  const auto until = soak::deadline();
  Books books;
  std::atomic<long> table_full{0}, stolen{0}, rounds{0};
  std::atomic<int> failures{0};
  std::atomic<bool> stop{false};
  std::mutex log_lock;
  std::string first_failure;
  auto fail = [&](const std::string& what) {
    std::lock_guard<std::mutex> hold(log_lock);
    if (failures++ == 0) first_failure = what;
  };

  auto worker = [&](int t) {
    int port = 0;
    int listener = nettest::listen_somewhere(128, &port);
    if (!books.claim(listener, t)) return fail("listen " + std::to_string(listener));
    int stale = 0;
    for (int round = 0; round < kMaxRounds && soak::Clock::now() < until && failures == 0; ++round) {
      std::vector<int> parked;
      // Connections whose accept found the table full wait in the listener's
      // queue, first in line: each is accepted and closed before a new one.
      while (stale > 0) {
        int s = zorv_accept(listener);
        if (s == -2) break;
        if (!books.claim(s, t)) return fail("accept of a stale one " + std::to_string(s));
        books.release(s);
        zorv_disconnect(s);
        --stale;
      }
      for (int p = 0; p < kMaxPairs && stale == 0; ++p) {
        int c = zorv_connect(nettest::kLoopback, port);
        if (c == -2) {
          table_full++;
          break;
        }
        if (!books.claim(c, t)) return fail("connect " + std::to_string(c));
        int s = zorv_accept(listener);
        if (s == -2) {
          table_full++;
          books.release(c);
          zorv_disconnect(c);
          ++stale;
          break;
        }
        if (!books.claim(s, t)) return fail("accept " + std::to_string(s));
        char out[16], in[16];
        for (int i = 0; i < 16; ++i) out[i] = static_cast<char>(t * 31 + round * 7 + p * 3 + i);
        if (!nettest::send_all(c, out, 16) || !nettest::recv_all(s, in, 16) || std::memcmp(in, out, 16) != 0)
          return fail("transfer on " + std::to_string(c) + "," + std::to_string(s));
        books.park(c, t);
        books.park(s, t);
        parked.push_back(c);
        parked.push_back(s);
      }
      for (int h : parked) {
        if (!books.unpark(h, t)) continue;  // the closer took it
        books.release(h);
        if (zorv_disconnect(h) != ZORV_NET_DONE) return fail("disconnect " + std::to_string(h));
      }
      rounds++;
    }
    books.release(listener);
    zorv_disconnect(listener);
  };

  // Closes parked handles of every worker, and tries handles no one can hold.
  std::thread closer([&] {
    std::mt19937 random(7);
    while (!stop) {
      int h = std::uniform_int_distribution<int>(1, 1023)(random);
      if (books.steal(h)) {
        // Out of the books first: once closed, the library may hand it to anyone.
        books.release(h);
        if (zorv_disconnect(h) != ZORV_NET_DONE) fail("closer's disconnect " + std::to_string(h));
        stolen++;
        // Now and then only, so that the table still fills.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      for (int bad : {0, -1, 1024})
        if (zorv_disconnect(bad) != ZORV_NET_BAD_ARGUMENT) fail("disconnect of " + std::to_string(bad));
    }
  });
  std::vector<std::thread> workers;
  for (int t = 0; t < kWorkers; ++t) workers.emplace_back(worker, t);
  for (auto& w : workers) w.join();
  stop = true;
  closer.join();

  EXPECT_EQ(failures.load(), 0) << first_failure;
  EXPECT_GT(table_full.load(), 0) << "the table never filled";
  EXPECT_GT(stolen.load(), 0) << "the closer closed nothing";
  std::printf("%ld rounds, table full %ld times, %ld handles closed by another thread\n", rounds.load(),
              table_full.load(), stolen.load());
}

// The bytes of stream i at offset n: a different sequence per stream.
inline char byte_of(int stream, uint64_t n) {
  uint64_t x = (n + 1) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(stream) * 0xC2B2AE3D27D4EB4Full;
  return static_cast<char>(x >> 56);
}

TEST_F(SoakNet, LongTransferOverManyNonBlockingConnectionsArrivesByteForByte) {
  constexpr int kPairs = 32;                 // 32 writers and 32 readers: one wait holds both sets
  constexpr uint64_t kMaxEach = 1ull << 30;  // bytes per connection at most
  int port = 0;
  int listener = nettest::listen_somewhere(kPairs, &port);
  ASSERT_GT(listener, 0);
  std::vector<nettest::Pair> pairs;
  for (int i = 0; i < kPairs; ++i) {
    pairs.push_back(nettest::connect_pair(listener, port));
    ASSERT_GT(pairs.back().client, 0);
    ASSERT_GT(pairs.back().server, 0);
    ASSERT_EQ(zorv_net_chmode(pairs.back().client, 1), 1);
    ASSERT_EQ(zorv_net_chmode(pairs.back().server, 1), 1);
  }
  std::vector<uint64_t> sent(kPairs, 0), received(kPairs, 0);
  std::vector<char> chunk(64 * 1024);
  const auto until = soak::deadline();
  uint64_t waits = 0, would_block = 0, wrong = 0, failed = 0;
  std::mt19937 random(11);
  for (;;) {
    const bool sending = soak::Clock::now() < until;
    int reads[kPairs], writes[kPairs], nr = 0, nw = 0;
    for (int i = 0; i < kPairs; ++i) {
      if (received[i] < sent[i]) reads[nr++] = pairs[i].server;
      if (sending && sent[i] < kMaxEach) writes[nw++] = pairs[i].client;
    }
    if (nr == 0 && nw == 0) break;
    int ready = zorv_net_multiplex(nr ? reads : nullptr, nw ? writes : nullptr, nullptr, nr ? &nr : nullptr,
                                   nw ? &nw : nullptr, nullptr);
    ++waits;
    if (ready < 1) {
      ADD_FAILURE() << "wait gave " << ready;
      break;
    }
    for (int k = 0; k < nw; ++k) {
      int i = 0;
      while (pairs[i].client != writes[k]) ++i;
      // A length of its own each time, so chunks never line up with the reads.
      int length = std::uniform_int_distribution<int>(1, static_cast<int>(chunk.size()))(random);
      for (int j = 0; j < length; ++j) chunk[j] = byte_of(i, sent[i] + j);
      int n = zorv_send_msg(chunk.data(), length, writes[k]);
      if (n > 0)
        sent[i] += static_cast<uint64_t>(n);
      else
        ++failed;
    }
    for (int k = 0; k < nr; ++k) {
      int i = 0;
      while (pairs[i].server != reads[k]) ++i;
      int n = zorv_recv_msg(chunk.data(), static_cast<int>(chunk.size()), reads[k]);
      if (n == -13) {
        ++would_block;
        continue;
      }
      if (n <= 0) {
        ++failed;
        continue;
      }
      for (int j = 0; j < n; ++j) wrong += chunk[j] != byte_of(i, received[i] + j);
      received[i] += static_cast<uint64_t>(n);
    }
    if (failed || wrong) break;
  }
  uint64_t total = 0;
  for (int i = 0; i < kPairs; ++i) {
    EXPECT_EQ(received[i], sent[i]) << "connection " << i;
    total += received[i];
  }
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(failed, 0u);
  EXPECT_GT(total, 0u);
  std::printf("%llu MiB over %d connections in %llu waits (%llu reads would block)\n",
              static_cast<unsigned long long>(total >> 20), kPairs, static_cast<unsigned long long>(waits),
              static_cast<unsigned long long>(would_block));
  for (auto& p : pairs) {
    EXPECT_EQ(zorv_disconnect(p.client), ZORV_NET_DONE);
    EXPECT_EQ(zorv_disconnect(p.server), ZORV_NET_DONE);
  }
  EXPECT_EQ(zorv_disconnect(listener), ZORV_NET_DONE);
}

// A plain socket connected to the library's listener: the far peer the test controls.
int raw_connect(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Reads what arrives until the peer has gone: a count of bytes, or -1 when a
// byte differs from the stream's; the end code (0 or -10) in *end.
long drain(int handle, int stream, int* end) {
  char buffer[4096];
  long got = 0;
  for (;;) {
    int n = zorv_recv_msg(buffer, sizeof buffer, handle);
    if (n <= 0) {
      *end = n;
      return got;
    }
    for (int j = 0; j < n; ++j)
      if (buffer[j] != byte_of(stream, static_cast<uint64_t>(got + j))) return -1;
    got += n;
  }
}

struct PeerEnd {
  const char* name;
  // Sends part of the stream from the far end, then leaves in its own way.
  void (*leave)(int fd, int port);
  bool all_arrives;  // every byte the peer sent reaches the library's end
};

constexpr long kStreamBytes = 100000;

// The streams the far peers send, made before any peer forks: a child of a
// threaded process must not allocate.
const std::vector<char>& stream_bytes(int stream) {
  static const std::vector<std::vector<char>> streams = [] {
    std::vector<std::vector<char>> all(4, std::vector<char>(kStreamBytes));
    for (int s = 0; s < 4; ++s)
      for (long j = 0; j < kStreamBytes; ++j) all[s][static_cast<size_t>(j)] = byte_of(s, static_cast<uint64_t>(j));
    return all;
  }();
  return streams[static_cast<size_t>(stream)];
}

void send_stream(int fd, int stream) {
  const char* bytes = stream_bytes(stream).data();
  for (long done = 0; done < kStreamBytes;) {
    ssize_t n = ::send(fd, bytes + done, static_cast<size_t>(kStreamBytes - done), MSG_NOSIGNAL);
    if (n <= 0) return;
    done += n;
  }
}
const PeerEnd kPeerEnds[] = {
    // Closes with a zero linger time: the connection is reset.
    {"resets",
     [](int fd, int) {
       send_stream(fd, 1);
       linger hard{1, 0};
       ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
       ::close(fd);
     },
     false},
    // Closes its sending side only, then reads on.
    {"half-closes",
     [](int fd, int) {
       send_stream(fd, 2);
       ::shutdown(fd, SHUT_WR);
     },
     true},
    // A process that is killed in the middle of sending: its socket goes with it.
    {"vanishes",
     [](int fd, int) {
       pid_t child = fork();
       if (child == 0) {
         send_stream(fd, 3);
         ::pause();
         _exit(0);
       }
       ::close(fd);
       std::this_thread::sleep_for(std::chrono::milliseconds(2));
       ::kill(child, SIGKILL);
       ::waitpid(child, nullptr, 0);
     },
     false},
};

TEST_F(SoakNet, PeersThatResetVanishOrHalfCloseEndCleanly) {
  constexpr int kThreads = 4, kMaxRounds = 3000;
  int port = 0;
  int listener = nettest::listen_somewhere(64, &port);
  ASSERT_GT(listener, 0);
  const auto until = soak::deadline();
  std::atomic<int> failures{0};
  std::atomic<long> ends[3] = {};
  std::mutex accept_lock;  // one accept per connect, in order
  std::mutex log_lock;
  std::string first_failure;
  auto fail = [&](const std::string& what) {
    std::lock_guard<std::mutex> hold(log_lock);
    if (failures++ == 0) first_failure = what;
  };
  stream_bytes(0);
  auto worker = [&](int t) {
    for (int round = 0; round < kMaxRounds && soak::Clock::now() < until && failures == 0; ++round) {
      const int kind = (t + round) % 3;
      const PeerEnd& peer = kPeerEnds[kind];
      int fd, h;
      {
        std::lock_guard<std::mutex> hold(accept_lock);
        fd = raw_connect(port);
        h = fd >= 0 ? zorv_accept(listener) : -1;
      }
      if (fd < 0 || h < 1) return fail(std::string(peer.name) + ": connect " + std::to_string(h));
      peer.leave(fd, port);
      int end = 1;
      long got = drain(h, kind + 1, &end);
      if (got < 0) return fail(std::string(peer.name) + ": a byte differs");
      if (end != 0 && end != -10) return fail(std::string(peer.name) + ": ended with " + std::to_string(end));
      if (peer.all_arrives && (got != kStreamBytes || end != 0))
        return fail(std::string(peer.name) + ": " + std::to_string(got) + " bytes, end " + std::to_string(end));
      if (kind == 1) {
        // The half-closed peer still reads: what the library sends arrives.
        int sent = zorv_send_msg("after", 5, h);
        char back[5];
        if (sent != 5 || ::recv(fd, back, 5, MSG_WAITALL) != 5 || std::memcmp(back, "after", 5) != 0)
          return fail("half-closed peer did not read on");
        ::close(fd);
      }
      // Sending to a peer that is gone fails soon (once its reset is back), and never raises SIGPIPE.
      int last = 0;
      for (int i = 0; i < 1000 && last >= 0; ++i) {
        last = zorv_send_msg("gone", 4, h);
        if (last >= 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      if (last >= 0) return fail(std::string(peer.name) + ": sends to a gone peer still succeed");
      ends[kind]++;
      if (zorv_disconnect(h) != ZORV_NET_DONE) return fail("disconnect");
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(worker, t);
  for (auto& w : threads) w.join();
  EXPECT_EQ(failures.load(), 0) << first_failure;
  for (int k = 0; k < 3; ++k) EXPECT_GT(ends[k].load(), 0) << kPeerEnds[k].name;
  std::printf("ended: %ld reset, %ld half-closed, %ld vanished\n", ends[0].load(), ends[1].load(), ends[2].load());
  EXPECT_EQ(zorv_disconnect(listener), ZORV_NET_DONE);
}

}  // namespace
