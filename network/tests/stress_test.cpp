// Several threads opening, transferring over and closing connections at once:
// no handle is ever held by two callers, and every byte arrives intact.
#include <cstring>

#include "net_support.h"

namespace {

// A worker holds at most three handles at once (listener, client, accepted side), so the run needs
// no more than 8 * 3 = 24.
constexpr int kThreads = 8;
constexpr int kRounds = 40;

class Owners {
 public:
  // Records that thread took handle h; false if h is bad or already held.
  bool claim(int h, int thread) {
    // Failure codes stop here too, and the check keeps the array index in range.
    if (h < 1 || h > 1023) return false;
    int expected = 0;
    // The swap succeeds only from 0, which means free; storing thread + 1 keeps thread 0 distinct
    // from that.
    return owner_[h].compare_exchange_strong(expected, thread + 1);
  }
  // Called before the handle goes back to the library.
  void release(int h) { owner_[h].store(0); }

 private:
  std::atomic<int> owner_[1024] = {};
};

std::vector<char> message(int thread, int round) {
  // Lengths run from 200 to 6199 bytes: thread 1 in round 2 gets 200 + (1994 + 131) % 6000 = 2325.
  std::vector<char> m(200 + (round * 997 + thread * 131) % 6000);
  for (size_t i = 0; i < m.size(); ++i) m[i] = static_cast<char>(thread * 31 + round * 7 + i * 13);
  return m;
}

TEST(NetStress, ThreadsNeverShareAHandleAndEveryByteArrives) {
  ASSERT_EQ(zorv_net_init(), ZORV_NET_STARTED);
  Owners owners;
  std::atomic<int> shared_handles{0}, broken_transfers{0}, other_failures{0};

  auto worker = [&](int thread) {
    int port = 0;
    int l = nettest::listen_somewhere(8, &port);
    if (!owners.claim(l, thread)) {
      (l > 0 ? shared_handles : other_failures)++;
      return;
    }
    for (int round = 0; round < kRounds; ++round) {
      int c = zorv_connect(nettest::kLoopback, port);
      if (!owners.claim(c, thread)) {
        (c > 0 ? shared_handles : other_failures)++;
        break;
      }
      // The listener belongs to this thread alone, so the connection accepted is the one just
      // made, and one thread can play both ends.
      int s = zorv_accept(l);
      if (!owners.claim(s, thread)) {
        (s > 0 ? shared_handles : other_failures)++;
        break;
      }
      std::vector<char> out = message(thread, round);
      std::vector<char> in(out.size()), back(out.size());
      const int n = static_cast<int>(out.size());
      // Nobody reads while a send runs, so the message has to fit in the connection's buffers.
      if (!nettest::send_all(c, out.data(), n) || !nettest::recv_all(s, in.data(), n) ||
          !nettest::send_all(s, in.data(), n) || !nettest::recv_all(c, back.data(), n) || in != out || back != out)
        broken_transfers++;

      int writes[1] = {c}, wc = 1;
      if (zorv_net_multiplex(nullptr, writes, nullptr, nullptr, &wc, nullptr) != 1) other_failures++;
      const char* peer = zorv_net_getpeer(s);
      if (!peer || std::strcmp(peer, "127.0.0.1") != 0) other_failures++;
      // Other threads open and close meanwhile, so only the range of the answer can be checked.
      int avail = zorv_avail_socket();
      if (avail != -2 && (avail < 1 || avail > 1023)) other_failures++;

      // The claim is dropped before the disconnect: once the library has the handle back, another
      // thread may receive and claim it at once.
      owners.release(c);
      if (zorv_disconnect(c) != 0) other_failures++;
      owners.release(s);
      if (zorv_disconnect(s) != 0) other_failures++;
    }
    owners.release(l);
    zorv_disconnect(l);
  };

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(worker, t);
  // The workers use owners and the counters by reference, so all must end before the totals are
  // read.
  for (std::thread& t : threads) t.join();

  EXPECT_EQ(shared_handles.load(), 0) << "a handle was given to two callers";
  EXPECT_EQ(broken_transfers.load(), 0);
  EXPECT_EQ(other_failures.load(), 0);
  EXPECT_EQ(zorv_avail_socket(), 1) << "every handle was given back";
  EXPECT_EQ(zorv_net_kill(), 0);
}

}  // namespace
