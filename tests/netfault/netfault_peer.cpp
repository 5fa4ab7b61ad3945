// One end of the fault tests between two test hosts: a game's network loop
// over zorv_net, run inside a host's network namespace by netfault.sh.
//
//   netfault_peer serve|dial ADDRESS PORT exchange CONNS BYTES [options]
//   netfault_peer serve|dial ADDRESS PORT wait
//   netfault_peer dial ADDRESS PORT blocking MS
//
// exchange: CONNS connections carry BYTES each way, every handle
// non-blocking, driven by zorv_net_multiplex. The dialler opens them (from
// several threads at once) and starts each stream with the connection's index,
// so a byte that reaches the wrong connection is caught. Both ends check every
// byte against the stream they expect and print the sum of the connections'
// FNV-1a checksums of what they sent and received; when done the dialler
// closes and the server must read the end of every stream.
// wait: the dialler waits on a silent connection with a time-out of its own
// and then measures the round trip; the server stays silent, then answers.
// blocking: one blocking connection, one thread receiving and one sending
// without end; after MS the main thread disconnects the handle, which must
// end both calls (the other way a game bounds a blocking call).
//
// The readiness wait has no time-out; a game gives it one with a tick: a
// loopback pair inside the host whose one end a timer thread writes when the
// time is up. Every wait here carries that tick, so no loop ever waits for the
// peer alone.
//
// Results are lines of key=value on stdout; the exit code is 0 when every
// check held, 1 when one failed (its reason on stderr), 2 for bad usage, 3
// when the run went past its limit.
#include <zorv_net.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long long wall_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

int open_descriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
  }
  return n - 1;  // the directory's own
}

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "netfault_peer: %s\n", why.c_str());
  std::fflush(stdout);
  std::exit(1);
}

struct Options {
  bool serve = false;
  std::string address;
  int port = 0;
  std::string mode;
  int conns = 1;
  long long bytes = 0;
  int tick_ms = 100;                  // the time-out of every wait
  int stall_s = 60;                   // give up when no byte moved for this long
  int limit_s = 300;                  // the whole run
  long long stop_reading_after = -1;  // stop reading once this many bytes came in
  bool reopen = false;                // afterwards, connect once more and exchange
  bool loose = false;                 // a failed transfer is an outcome, not a fault
  int connect_threads = 8;
  int disconnect_after_ms = 0;
  long long rate = 0;  // bytes a second over all connections; 0: as fast as they go
};

// The stream of one direction of one connection: byte k is a byte of a
// splitmix64 value of (seed, k / 8).
struct Stream {
  uint64_t seed = 0;
  long long offset = 0;
  uint64_t fnv = 1469598103934665603ull;

  static uint64_t mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
  }
  unsigned char at(long long k) const {
    return static_cast<unsigned char>(mix(seed * 0x100000001B3ull + static_cast<uint64_t>(k / 8)) >> (8 * (k % 8)));
  }
  void fill(unsigned char* out, int n) const {
    for (int i = 0; i < n; ++i) out[i] = at(offset + i);
  }
  void advance(const unsigned char* data, int n) {
    for (int i = 0; i < n; ++i) fnv = (fnv ^ data[i]) * 1099511628211ull;
    offset += n;
  }
  // The first byte of data that differs from the stream, or -1.
  long long mismatch(const unsigned char* data, int n) const {
    for (int i = 0; i < n; ++i)
      if (data[i] != at(offset + i)) return offset + i;
    return -1;
  }
};

uint64_t seed_of(int index, bool from_dialler) { return static_cast<uint64_t>(index) * 2 + (from_dialler ? 1 : 0) + 7; }

// The wait's time-out: arm(ms) has the timer write one byte into the tick
// connection once ms have passed.
class Tick {
 public:
  bool open() {
    int port = 0, listener = -1;
    for (int p = 40000; p < 40100 && listener < 0; ++p) {
      int h = zorv_listen(p, 1);
      if (h > 0) listener = h, port = p;
    }
    if (listener < 0) return false;
    writer_ = zorv_connect("127.0.0.1", port);
    reader_ = writer_ > 0 ? zorv_accept(listener) : -1;
    zorv_disconnect(listener);
    if (reader_ <= 0 || zorv_net_chmode(reader_, 1) != 1) return false;
    thread_ = std::thread([this] { run(); });
    return true;
  }
  void close() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    zorv_disconnect(writer_);
    zorv_disconnect(reader_);
  }
  void arm(int ms) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      due_ = Clock::now() + std::chrono::milliseconds(ms);
      armed_ = true;
    }
    wake_.notify_all();
  }
  // Reads whatever ticks arrived, so that the next wait is not woken by an old one.
  void drain() {
    char buf[64];
    while (zorv_recv_msg(buf, sizeof buf, reader_) > 0) {
    }
  }
  int reader() const { return reader_; }

 private:
  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!done_) {
      if (!armed_) {
        wake_.wait(lock);
        continue;
      }
      if (wake_.wait_until(lock, due_) == std::cv_status::timeout && armed_ && Clock::now() >= due_) {
        armed_ = false;
        lock.unlock();
        zorv_send_msg("t", 1, writer_);
        lock.lock();
      }
    }
  }
  int writer_ = -1, reader_ = -1;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  Clock::time_point due_;
  bool armed_ = false, done_ = false;
};

// One readiness wait over the tick and the given handles, with its duration.
struct Wait {
  std::vector<int> reads, writes, accepts;
  int result = 0;
  bool tick_ready = false;
  double ms = 0;
};

void wait_once(Tick& tick, int timeout_ms, Wait& w) {
  std::vector<int> reads{tick.reader()};
  reads.insert(reads.end(), w.reads.begin(), w.reads.end());
  int rc = static_cast<int>(reads.size()), wc = static_cast<int>(w.writes.size()),
      ac = static_cast<int>(w.accepts.size());
  tick.arm(timeout_ms);
  auto start = Clock::now();
  w.result = zorv_net_multiplex(reads.data(), wc ? w.writes.data() : nullptr, ac ? w.accepts.data() : nullptr, &rc,
                                wc ? &wc : nullptr, ac ? &ac : nullptr);
  w.ms = ms_since(start);
  if (w.result < 0) fail("zorv_net_multiplex gave " + std::to_string(w.result));
  w.tick_ready = false;
  w.reads.clear();
  for (int i = 0; i < rc; ++i) {
    if (reads[i] == tick.reader())
      w.tick_ready = true;
    else
      w.reads.push_back(reads[i]);
  }
  w.writes.resize(wc);
  w.accepts.resize(ac);
  if (w.tick_ready) tick.drain();
}

struct Conn {
  int handle = -1;
  int index = -1;  // known to the server once the first 4 bytes came
  unsigned char head[4] = {};
  int head_have = 0;
  Stream out, in;
  bool eof = false;
  int failure = 0;  // the first failing result, -10 or -11
  std::string failed_in;
};

// Every figure a run reports, besides its verdict.
struct Report {
  double longest_wait_ms = 0, longest_call_ms = 0;
  long long moved = 0;
  int waits = 0;
  std::string outcome = "complete";
  int first_failure = 0;
  std::string failed_in;
  long long failed_at_ms = 0;
  int next_recv = 0;
  long long drained = 0;  // bytes received after the first failure
};

class Exchange {
 public:
  Exchange(const Options& o, Tick& tick) : o_(o), tick_(tick) {}

  void open_all(int listener) {
    conns_.resize(o_.conns);
    if (o_.serve) {
      accept_all(listener);
    } else {
      connect_all();
    }
    for (Conn& c : conns_)
      if (zorv_net_chmode(c.handle, 1) != 1) fail("zorv_net_chmode refused a new handle");
  }

  // Moves every byte, or stops at the first failure, a stall or (with
  // stop_reading_after) when the peer goes.
  Report run() {
    auto last_progress = Clock::now();
    int rotate = 0;
    while (!done()) {
      Wait w;
      pick(w, rotate++);
      wait_once(tick_, o_.tick_ms, w);
      report_.waits++;
      report_.longest_wait_ms = std::max(report_.longest_wait_ms, w.ms);
      long long before = report_.moved;
      for (size_t i = 0; i < w.writes.size() && !stopped_; ++i) write_some(by_handle(w.writes[i]));
      for (size_t i = 0; i < w.reads.size() && !stopped_; ++i) read_some(by_handle(w.reads[i]));
      if (report_.first_failure) drain(*failed_conn_);
      if (stopped_) break;
      if (report_.moved != before) last_progress = Clock::now();
      if (ms_since(last_progress) > o_.stall_s * 1000.0) {
        report_.outcome = "stalled";
        break;
      }
    }
    return report_;
  }

  // The server reads the end of every stream the dialler closed.
  bool all_closed() {
    auto start = Clock::now();
    while (ms_since(start) < o_.stall_s * 1000.0) {
      Wait w;
      for (Conn& c : conns_)
        if (!c.eof && w.reads.size() < 63) w.reads.push_back(c.handle);
      if (w.reads.empty()) return true;
      wait_once(tick_, o_.tick_ms, w);
      for (int h : w.reads) {
        Conn& c = by_handle(h);
        char buf[256];
        int n = zorv_recv_msg(buf, sizeof buf, c.handle);
        if (n == 0) c.eof = true;
        if (n > 0 || n == -10) return false;  // bytes past the stream, or a reset instead of a close
      }
    }
    return false;
  }

  void disconnect_all() {
    for (Conn& c : conns_)
      if (zorv_disconnect(c.handle) != 0) fail("zorv_disconnect refused handle " + std::to_string(c.handle));
    conns_.clear();
  }

  uint64_t sent_sum() const {
    uint64_t s = 0;
    for (const Conn& c : conns_) s += c.out.fnv;
    return s;
  }
  uint64_t received_sum() const {
    uint64_t s = 0;
    for (const Conn& c : conns_) s += c.in.fnv;
    return s;
  }
  bool complete() const {
    for (const Conn& c : conns_)
      if (c.index < 0 || c.out.offset < o_.bytes || c.in.offset < o_.bytes) return false;
    return true;
  }
  int count() const { return static_cast<int>(conns_.size()); }

 private:
  void connect_all() {
    std::atomic<int> next{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < std::min(o_.connect_threads, o_.conns); ++t) {
      threads.emplace_back([&] {
        for (int i; (i = next++) < o_.conns;) {
          Conn& c = conns_[i];
          c.handle = zorv_connect(o_.address.c_str(), o_.port);
          if (c.handle <= 0) refused = c.handle;
          start(c, i);
          uint32_t le = static_cast<uint32_t>(i);
          for (int b = 0; b < 4; ++b) c.head[b] = static_cast<unsigned char>(le >> (8 * b));
        }
      });
    }
    for (auto& t : threads) t.join();
    if (refused.load()) fail("zorv_connect gave " + std::to_string(refused.load()));
  }

  void accept_all(int listener) {
    auto start_time = Clock::now();
    for (int got = 0; got < o_.conns;) {
      if (ms_since(start_time) > o_.stall_s * 1000.0) fail("connections did not come");
      Wait w;
      w.accepts.push_back(listener);
      wait_once(tick_, o_.tick_ms, w);
      if (w.accepts.empty()) continue;
      int h = zorv_accept(listener);
      if (h <= 0) fail("zorv_accept gave " + std::to_string(h));
      conns_[got++].handle = h;
    }
  }

  void start(Conn& c, int index) const {
    c.index = index;
    c.out.seed = seed_of(index, !o_.serve);
    c.in.seed = seed_of(index, o_.serve);
  }

  bool done() const {
    for (const Conn& c : conns_)
      if (!finished(c)) return false;
    return true;
  }
  bool finished(const Conn& c) const { return c.index >= 0 && c.out.offset >= o_.bytes && reading_done(c); }
  bool reading_done(const Conn& c) const {
    return c.in.offset >= o_.bytes || (o_.stop_reading_after >= 0 && c.in.offset >= o_.stop_reading_after);
  }
  bool head_pending(const Conn& c) const { return !o_.serve && c.head_have < 4; }

  // At most 63 handles to read (the tick is the 64th) and 64 to write, from
  // a rotating start so that every connection gets its turn.
  void pick(Wait& w, int rotate) {
    int n = count();
    for (int k = 0; k < n; ++k) {
      Conn& c = conns_[(k + rotate) % n];
      if (!reading_done(c) && w.reads.size() < 63) w.reads.push_back(c.handle);
      if (c.index >= 0 && (c.out.offset < o_.bytes || head_pending(c)) && w.writes.size() < 64 && may_send())
        w.writes.push_back(c.handle);
    }
  }

  // Under --rate the side sends no faster than that many bytes a second.
  bool may_send() const {
    return o_.rate <= 0 || static_cast<double>(sent_) < o_.rate * (ms_since(started_) / 1000.0 + 0.1);
  }

  Conn& by_handle(int h) {
    for (Conn& c : conns_)
      if (c.handle == h) return c;
    fail("the wait reported handle " + std::to_string(h) + ", which was not in its lists");
  }

  void failed(Conn& c, const char* call, int code) {
    if (report_.first_failure) return;
    report_.first_failure = code;
    report_.failed_in = call;
    report_.failed_at_ms = wall_ms();
    report_.outcome = "failed";
    failed_conn_ = &c;
    stopped_ = true;
  }

  // After a failure the bytes the peer sent before it went still arrive, in
  // order, and then the receive fails: its result is next_recv.
  void drain(Conn& c) {
    auto start_time = Clock::now();
    int n = 1;
    while (ms_since(start_time) < o_.stall_s * 1000.0) {
      n = read_some(c);
      if (n == -13) {
        Wait w;
        w.reads.push_back(c.handle);
        wait_once(tick_, o_.tick_ms, w);
        continue;
      }
      if (n <= 0) break;
      report_.drained += n;
    }
    report_.next_recv = n;
  }

  template <class F>
  int timed(F call) {
    auto start_time = Clock::now();
    int n = call();
    report_.longest_call_ms = std::max(report_.longest_call_ms, ms_since(start_time));
    return n;
  }

  void write_some(Conn& c) {
    if (head_pending(c)) {
      int n = timed([&] { return zorv_send_msg(c.head + c.head_have, 4 - c.head_have, c.handle); });
      if (n < 0) return failed(c, "send", n);
      c.head_have += n;
      return;
    }
    unsigned char buf[16384];
    int n = static_cast<int>(std::min<long long>(sizeof buf, o_.bytes - c.out.offset));
    if (n <= 0) return;
    c.out.fill(buf, n);
    int sent = timed([&] { return zorv_send_msg(buf, n, c.handle); });
    if (sent < 0) return failed(c, "send", sent);
    c.out.advance(buf, sent);
    report_.moved += sent;
    sent_ += sent;
  }

  // The result of the receive: a byte count, 0 (only after a failure), -13 or a failure.
  int read_some(Conn& c) {
    if (o_.serve && c.index < 0) {
      int n = timed([&] { return zorv_recv_msg(c.head + c.head_have, 4 - c.head_have, c.handle); });
      if (n < 0 && n != -13) failed(c, "recv", n);
      if (n == 0 && !report_.first_failure) fail("a connection closed before it named itself");
      if (n > 0 && (c.head_have += n) == 4) {
        int index = c.head[0] | c.head[1] << 8 | c.head[2] << 16 | c.head[3] << 24;
        if (index < 0 || index >= o_.conns) fail("a connection named itself " + std::to_string(index));
        for (const Conn& other : conns_)
          if (other.index == index) fail("two connections named themselves " + std::to_string(index));
        start(c, index);
      }
      return n;
    }
    unsigned char buf[16384];
    long long want = std::max(1LL, o_.bytes - c.in.offset);
    int n =
        timed([&] { return zorv_recv_msg(buf, static_cast<int>(std::min<long long>(sizeof buf, want)), c.handle); });
    if (n == -13) return n;  // the wait saw data that a later read had already taken
    if (n < 0) {
      failed(c, "recv", n);
      return n;
    }
    if (n == 0 && report_.first_failure) return 0;
    if (n == 0 && o_.loose) {  // the peer closed before the end: an outcome, with every byte before it checked
      report_.outcome = "closed";
      stopped_ = true;
      return 0;
    }
    if (n == 0)
      fail("connection " + std::to_string(c.index) + " ended after " + std::to_string(c.in.offset) + " bytes");
    long long bad = c.in.mismatch(buf, n);
    if (bad >= 0) {
      long long k = bad - c.in.offset;
      char what[160];
      std::snprintf(what, sizeof what,
                    "connection %d: byte %lld is %02x, not %02x (byte %lld of a read of %d), at %lld ms", c.index, bad,
                    buf[k], c.in.at(bad), k, n, wall_ms());
      // Where in the stream the wrong bytes belong: a shift tells lost or repeated bytes.
      long long found = -1;
      for (long long at = std::max(0LL, bad - (8 << 20)); at < bad + (8 << 20) && found < 0; ++at) {
        int m = 0;
        while (m < 16 && k + m < n && c.in.at(at + m) == buf[k + m]) ++m;
        if (m == 16 || (m > 0 && k + m == n)) found = at;
      }
      fail(std::string(what) +
           (found >= 0 ? ", from stream offset " + std::to_string(found) : ", from no offset near"));
    }
    c.in.advance(buf, n);
    report_.moved += n;
    return n;
  }

  const Options& o_;
  Tick& tick_;
  std::vector<Conn> conns_;
  Report report_;
  Conn* failed_conn_ = nullptr;
  bool stopped_ = false;
  long long sent_ = 0;  // a failure or an early close ends the transfer
  Clock::time_point started_ = Clock::now();
};

void print_report(const Report& r) {
  std::printf("outcome=%s\nwaits=%d\nlongest_wait_ms=%.1f\nlongest_call_ms=%.1f\nmoved=%lld\n", r.outcome.c_str(),
              r.waits, r.longest_wait_ms, r.longest_call_ms, r.moved);
  if (r.first_failure)
    std::printf("first_failure=%s:%d\nfailed_at_ms=%lld\ndrained=%lld\nnext_recv=%d\n", r.failed_in.c_str(),
                r.first_failure, r.failed_at_ms, r.drained, r.next_recv);
}

int listen_on(const Options& o) {
  int h = zorv_listen(o.port, 1024);
  if (h <= 0) fail("zorv_listen gave " + std::to_string(h));
  return h;
}

int run_exchange(const Options& o, Tick& tick, int listener) {
  Exchange x(o, tick);
  auto start = Clock::now();
  x.open_all(listener);
  std::printf("opened=%d\nopen_ms=%.0f\n", x.count(), ms_since(start));
  Report r = x.run();
  print_report(r);
  std::printf("transfer_ms=%.0f\nsent_sum=%016llx\nreceived_sum=%016llx\n", ms_since(start),
              static_cast<unsigned long long>(x.sent_sum()), static_cast<unsigned long long>(x.received_sum()));
  std::fflush(stdout);
  if (r.outcome == "complete" && !x.complete()) fail("the transfer ended early");
  if ((r.outcome == "stalled" || r.outcome == "closed") && !o.loose) fail("the transfer " + r.outcome);
  if (r.outcome == "failed") {
    if (r.first_failure != (r.failed_in == "send" ? -11 : -10))
      fail(r.failed_in + " failed with " + std::to_string(r.first_failure));
    if (r.next_recv != -10) fail("the receive after the failure gave " + std::to_string(r.next_recv));
    if (!o.loose && o.stop_reading_after < 0) fail("the transfer failed");
  }
  if (r.outcome == "complete") {
    if (o.serve && !x.all_closed()) fail("not every connection was closed by its peer");
  }
  x.disconnect_all();
  return 0;
}

// The dialler waits on a connection the server keeps silent for 2.5 s: every
// wait must end by its time-out, then the server's byte ends one. Then 20
// round trips of one byte.
void run_wait(const Options& o, Tick& tick, int listener) {
  if (o.serve) {
    for (int i = 0; i < 100; ++i) {
      Wait w;
      w.accepts.push_back(listener);
      wait_once(tick, 100, w);
      if (!w.accepts.empty()) break;
    }
    int h = zorv_accept(listener);
    if (h <= 0) fail("zorv_accept gave " + std::to_string(h));
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    char c = 'x';
    if (zorv_send_msg(&c, 1, h) != 1) fail("the server could not send");
    for (int i = 0; i < 21; ++i) {
      int n = zorv_recv_msg(&c, 1, h);
      if (n == 0) break;
      if (n != 1 || zorv_send_msg(&c, 1, h) != 1) fail("the echo failed");
    }
    zorv_disconnect(h);
    return;
  }
  int h = zorv_connect(o.address.c_str(), o.port);
  if (h <= 0) fail("zorv_connect gave " + std::to_string(h));
  double longest = 0, data_after = 0;
  int timeouts = 0;
  auto start = Clock::now();
  for (int i = 0; i < 100; ++i) {
    Wait w;
    w.reads.push_back(h);
    wait_once(tick, o.tick_ms, w);
    if (!w.reads.empty()) {
      data_after = ms_since(start);
      break;
    }
    ++timeouts;
    longest = std::max(longest, w.ms);
    if (w.ms < o.tick_ms - 1) fail("a wait ended early, after " + std::to_string(w.ms) + " ms");
  }
  char c;
  if (zorv_recv_msg(&c, 1, h) != 1) fail("the server's byte did not come");
  double rtt_min = 1e9, rtt_max = 0, rtt_sum = 0;
  for (int i = 0; i < 20; ++i) {
    auto t = Clock::now();
    if (zorv_send_msg(&c, 1, h) != 1 || zorv_recv_msg(&c, 1, h) != 1) fail("the echo failed");
    double ms = ms_since(t);
    rtt_min = std::min(rtt_min, ms), rtt_max = std::max(rtt_max, ms), rtt_sum += ms;
  }
  zorv_disconnect(h);
  std::printf("timeouts=%d\nlongest_timeout_wait_ms=%.1f\ndata_after_ms=%.0f\nrtt_ms=%.0f/%.0f/%.0f\n", timeouts,
              longest, data_after, rtt_min, rtt_sum / 20, rtt_max);
  if (timeouts < 5) fail("the silent connection ended the wait");
  if (longest > o.tick_ms + 50) fail("a wait ran past its time-out: " + std::to_string(longest) + " ms");
}

// A blocking receive and a blocking send on one connection, each on its own
// thread, ended by zorv_disconnect from the main thread: how long each took
// to return after it, and with what.
void run_blocking(const Options& o) {
  int h = zorv_connect(o.address.c_str(), o.port);
  if (h <= 0) fail("zorv_connect gave " + std::to_string(h));
  uint32_t name = 0;  // connection 0, as the exchange expects
  if (zorv_send_msg(&name, 4, h) != 4) fail("the connection could not name itself");
  std::atomic<bool> disconnected{false};
  Clock::time_point disconnected_at;
  struct Ended {
    int result = 0;
    double after_ms = -1;  // after the disconnect; negative if before it
  } received, sent;
  auto finish = [&](Ended& e, int result) {
    e.result = result;
    e.after_ms = disconnected ? ms_since(disconnected_at) : -1;
  };
  std::thread receiver([&] {
    std::vector<char> buf(16384);
    int n;
    while ((n = zorv_recv_msg(buf.data(), static_cast<int>(buf.size()), h)) > 0) {
    }
    finish(received, n);
  });
  std::thread sender([&] {
    Stream out;
    out.seed = seed_of(0, true);
    std::vector<unsigned char> buf(16384);
    int n;
    do {
      out.fill(buf.data(), static_cast<int>(buf.size()));
      n = zorv_send_msg(buf.data(), static_cast<int>(buf.size()), h);
      if (n > 0) out.advance(buf.data(), n);
    } while (n > 0);
    finish(sent, n);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(o.disconnect_after_ms));
  disconnected_at = Clock::now();
  disconnected = true;
  int closed = zorv_disconnect(h);
  double disconnect_ms = ms_since(disconnected_at);
  receiver.join();
  sender.join();
  std::printf(
      "disconnect=%d\ndisconnect_ms=%.0f\nrecv_result=%d\nrecv_after_ms=%.0f\nsend_result=%d\nsend_after_ms=%.0f\n",
      closed, disconnect_ms, received.result, received.after_ms, sent.result, sent.after_ms);
  if (closed != 0) fail("zorv_disconnect gave " + std::to_string(closed));
  if (received.after_ms < 0 || sent.after_ms < 0) fail("a call ended before the disconnect");
  if (received.result != -10) fail("the blocked receive gave " + std::to_string(received.result));
  if (sent.result != -11) fail("the blocked send gave " + std::to_string(sent.result));
}

bool parse(int argc, char** argv, Options& o) {
  if (argc < 5) return false;
  std::string role = argv[1];
  if (role != "serve" && role != "dial") return false;
  o.serve = role == "serve";
  o.address = argv[2];
  o.port = std::atoi(argv[3]);
  o.mode = argv[4];
  int i = 5;
  if (o.mode == "exchange") {
    if (argc < 7) return false;
    o.conns = std::atoi(argv[5]);
    o.bytes = std::atoll(argv[6]);
    i = 7;
    if (o.conns < 1 || o.conns > 1000 || o.bytes < 1) return false;
  } else if (o.mode == "blocking") {
    if (argc < 6 || o.serve) return false;
    o.disconnect_after_ms = std::atoi(argv[5]);
    i = 6;
    if (o.disconnect_after_ms < 1) return false;
  } else if (o.mode != "wait") {
    return false;
  }
  for (; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> long long { return i + 1 < argc ? std::atoll(argv[++i]) : -1; };
    if (a == "--tick-ms")
      o.tick_ms = static_cast<int>(value());
    else if (a == "--stall-s")
      o.stall_s = static_cast<int>(value());
    else if (a == "--limit-s")
      o.limit_s = static_cast<int>(value());
    else if (a == "--stop-reading-after")
      o.stop_reading_after = value();
    else if (a == "--rate")
      o.rate = value();
    else if (a == "--connect-threads")
      o.connect_threads = static_cast<int>(value());
    else if (a == "--reopen")
      o.reopen = true;
    else if (a == "--loose")
      o.loose = true;
    else
      return false;
  }
  return o.port > 0 && o.tick_ms > 0 && o.stall_s > 0 && o.limit_s > 0 && o.connect_threads > 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: netfault_peer serve|dial ADDRESS PORT exchange CONNS BYTES [--tick-ms MS] [--stall-s S]\n"
                 "         [--limit-s S] [--stop-reading-after BYTES] [--connect-threads N] [--rate BYTES] [--reopen] "
                 "[--loose]\n"
                 "       netfault_peer serve|dial ADDRESS PORT wait [--tick-ms MS]\n"
                 "       netfault_peer dial ADDRESS PORT blocking MS\n");
    return 2;
  }
  std::thread([limit = o.limit_s] {
    std::this_thread::sleep_for(std::chrono::seconds(limit));
    std::fprintf(stderr, "netfault_peer: still running after %d s\n", limit);
    std::fflush(stdout);
    std::_Exit(3);
  }).detach();

  const int descriptors_before = open_descriptors();
  if (zorv_net_init() != 42) fail("zorv_net_init failed");
  Tick tick;
  if (!tick.open()) fail("no tick connection on 127.0.0.1");
  int listener = o.serve ? listen_on(o) : -1;

  if (o.mode == "wait") {
    run_wait(o, tick, listener);
  } else if (o.mode == "blocking") {
    run_blocking(o);
  } else {
    run_exchange(o, tick, listener);
    if (o.reopen) {
      // The handles of the first transfer are gone; a new connection must work.
      Options again = o;
      again.conns = 1;
      again.bytes = 65536;
      again.stop_reading_after = -1;
      again.loose = false;
      std::printf("reopen:\n");
      run_exchange(again, tick, listener);
    }
  }

  if (listener > 0 && zorv_disconnect(listener) != 0) fail("the listener did not close");
  tick.close();
  const int descriptors_left = open_descriptors();
  std::printf("descriptors_before=%d\ndescriptors_after=%d\n", descriptors_before, descriptors_left);
  if (zorv_avail_socket() != 1) fail("a handle is still taken after every disconnect");
  if (zorv_net_kill() != 0) fail("zorv_net_kill failed");
  if (descriptors_left != descriptors_before)
    fail("descriptors open: " + std::to_string(descriptors_left) + ", before " + std::to_string(descriptors_before));
  std::printf("pass\n");
  return 0;
}
