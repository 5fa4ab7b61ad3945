// zorv_net against raw POSIX sockets on 127.0.0.1, in one run:
//   a 64 MiB one-way transfer (zorv_send_msg/zorv_recv_msg vs send/recv), and
//   1-byte ping-pong over 1 and 64 connections (zorv_net_multiplex vs poll).
// Each case runs several times (the short transfer more often), the two sides
// back to back; prints median rates and the median ratio library / raw.
#include <zorv_net.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTransferBytes = 64 << 20;
constexpr int kChunk = 64 << 10;

[[noreturn]] void die(const char* what) {
  std::perror(what);
  std::exit(1);
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Runs side(false), the echo, on a thread and side(true), the client, here;
// the seconds until the client is done.
template <typename Side>
double time_ping_pong(const Side& side) {
  Clock::time_point start = Clock::now();
  std::thread echo(side, false);
  side(true);
  double t = seconds_since(start);
  echo.join();
  return t;
}

// ---- raw POSIX ----

struct RawPair {
  int client, server;
};

std::vector<RawPair> raw_pairs(int n) {
  int l = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (l < 0 || ::bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(l, 128) != 0 ||
      ::getsockname(l, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    die("raw listen");
  std::vector<RawPair> out;
  for (int i = 0; i < n; ++i) {
    int c = ::socket(AF_INET, SOCK_STREAM, 0);
    if (c < 0 || ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) die("raw connect");
    int s = ::accept(l, nullptr, nullptr);
    if (s < 0) die("raw accept");
    out.push_back({c, s});
  }
  ::close(l);
  return out;
}

void raw_close(std::vector<RawPair>& pairs) {
  for (RawPair& p : pairs) {
    ::close(p.client);
    ::close(p.server);
  }
}

double raw_transfer() {
  std::vector<RawPair> p = raw_pairs(1);
  std::vector<char> out(kChunk, 'z'), in(kChunk);
  Clock::time_point start = Clock::now();
  std::thread sender([&] {
    for (int sent = 0; sent < kTransferBytes;) {
      ssize_t n = ::send(p[0].client, out.data(), std::min(kChunk, kTransferBytes - sent), MSG_NOSIGNAL);
      if (n <= 0) die("raw send");
      sent += static_cast<int>(n);
    }
  });
  for (int got = 0; got < kTransferBytes;) {
    ssize_t n = ::recv(p[0].server, in.data(), kChunk, 0);
    if (n <= 0) die("raw recv");
    got += static_cast<int>(n);
  }
  double t = seconds_since(start);
  sender.join();
  raw_close(p);
  return kTransferBytes / t / (1 << 20);
}

// One side of a ping-pong: waits with poll for any of its sockets, then
// reads a byte from each ready one and (echo side) answers it.
double raw_pingpong(int connections, int rounds) {
  std::vector<RawPair> p = raw_pairs(connections);
  for (RawPair& q : p) {
    int one = 1;
    ::setsockopt(q.client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::setsockopt(q.server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  auto side = [&](bool client) {
    std::vector<pollfd> fds(connections);
    for (int i = 0; i < connections; ++i) fds[i] = {client ? p[i].client : p[i].server, POLLIN, 0};
    char byte = 'p';
    for (int r = 0; r < rounds; ++r) {
      if (client)
        for (RawPair& q : p)
          if (::send(q.client, &byte, 1, MSG_NOSIGNAL) != 1) die("raw ping");
      for (int answered = 0; answered < connections;) {
        if (::poll(fds.data(), fds.size(), -1) <= 0) die("poll");
        for (pollfd& f : fds) {
          if (!(f.revents & POLLIN)) continue;
          if (::recv(f.fd, &byte, 1, 0) != 1) die("raw pong");
          if (!client && ::send(f.fd, &byte, 1, MSG_NOSIGNAL) != 1) die("raw echo");
          ++answered;
        }
      }
    }
  };
  double t = time_ping_pong(side);
  raw_close(p);
  return static_cast<double>(rounds) * connections / t;
}

// ---- zorv_net ----

struct NetPair {
  int client, server;
};

int net_port = 0;

std::vector<NetPair> net_pairs(int n, int* listener) {
  std::mt19937 engine{std::random_device{}()};
  int l = -8;
  for (int attempt = 0; attempt < 200 && l < 0; ++attempt) {
    net_port = std::uniform_int_distribution<int>(20000, 32000)(engine);
    l = zorv_listen(net_port, 128);
  }
  if (l < 0) die("zorv_listen");
  std::vector<NetPair> out;
  for (int i = 0; i < n; ++i) {
    int c = zorv_connect("127.0.0.1", net_port);
    int s = c > 0 ? zorv_accept(l) : -1;
    if (s < 0) die("zorv_connect/accept");
    out.push_back({c, s});
  }
  *listener = l;
  return out;
}

void net_close(std::vector<NetPair>& pairs, int listener) {
  for (NetPair& p : pairs) {
    zorv_disconnect(p.client);
    zorv_disconnect(p.server);
  }
  zorv_disconnect(listener);
}

double net_transfer() {
  int l;
  std::vector<NetPair> p = net_pairs(1, &l);
  std::vector<char> out(kChunk, 'z'), in(kChunk);
  Clock::time_point start = Clock::now();
  std::thread sender([&] {
    for (int sent = 0; sent < kTransferBytes;) {
      int n = zorv_send_msg(out.data(), std::min(kChunk, kTransferBytes - sent), p[0].client);
      if (n <= 0) die("zorv_send_msg");
      sent += n;
    }
  });
  for (int got = 0; got < kTransferBytes;) {
    int n = zorv_recv_msg(in.data(), kChunk, p[0].server);
    if (n <= 0) die("zorv_recv_msg");
    got += n;
  }
  double t = seconds_since(start);
  sender.join();
  net_close(p, l);
  return kTransferBytes / t / (1 << 20);
}

// The library offers no TCP_NODELAY; with one byte in flight per connection
// and an answer awaited, Nagle's rule never holds a byte back.
double net_pingpong(int connections, int rounds) {
  int l;
  std::vector<NetPair> p = net_pairs(connections, &l);
  auto side = [&](bool client) {
    std::vector<int> all(connections), list(connections);
    for (int i = 0; i < connections; ++i) all[i] = client ? p[i].client : p[i].server;
    char byte = 'p';
    for (int r = 0; r < rounds; ++r) {
      if (client)
        for (NetPair& q : p)
          if (zorv_send_msg(&byte, 1, q.client) != 1) die("zorv ping");
      for (int answered = 0; answered < connections;) {
        list = all;
        int count = connections;
        if (zorv_net_multiplex(list.data(), nullptr, nullptr, &count, nullptr, nullptr) <= 0) die("multiplex");
        for (int i = 0; i < count; ++i) {
          if (zorv_recv_msg(&byte, 1, list[i]) != 1) die("zorv pong");
          if (!client && zorv_send_msg(&byte, 1, list[i]) != 1) die("zorv echo");
          ++answered;
        }
      }
    }
  };
  double t = time_ping_pong(side);
  net_close(p, l);
  return static_cast<double>(rounds) * connections / t;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs the two sides back to back, alternating which goes first; the ratio
// of each such pair cancels most of the load that other processes put on the
// machine, and the median of the pairs is reported.
template <typename Raw, typename Lib>
void compare(const char* name, const char* unit, int runs, Raw raw, Lib lib) {
  std::vector<double> raws, libs, ratios;
  for (int run = 0; run < runs; ++run) {
    double r, l;
    if (run % 2) {
      l = lib();
      r = raw();
    } else {
      r = raw();
      l = lib();
    }
    raws.push_back(r);
    libs.push_back(l);
    ratios.push_back(l / r);
  }
  std::printf("%-28s raw %12.1f %-6s zorv_net %12.1f %-6s ratio %.3f (pairs %.3f..%.3f)\n", name, median(raws), unit,
              median(libs), unit, median(ratios), *std::min_element(ratios.begin(), ratios.end()),
              *std::max_element(ratios.begin(), ratios.end()));
}

}  // namespace

int main() {
  if (zorv_net_init() != ZORV_NET_STARTED) die("zorv_net_init");
  compare("64 MiB transfer", "MiB/s", 15, raw_transfer, net_transfer);
  compare(
      "ping-pong, 1 connection", "rt/s", 5, [] { return raw_pingpong(1, 20000); },
      [] { return net_pingpong(1, 20000); });
  compare(
      "ping-pong, 64 connections", "rt/s", 5, [] { return raw_pingpong(64, 1000); },
      [] { return net_pingpong(64, 1000); });
  zorv_net_kill();
  return 0;
}
