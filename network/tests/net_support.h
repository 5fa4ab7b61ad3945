// Shared helpers of the loopback tests: free ports, connected pairs, and a
// watchdog that ends a test process stuck in a blocking call.
#pragma once

#include <gtest/gtest.h>
#include <zorv_net.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "zorv_wine.h"

namespace nettest {

using zorvtest::running_under_wine;

constexpr const char* kLoopback = "127.0.0.1";

// Ports below every system's ephemeral range, picked at random so that
// parallel test processes rarely meet; a port in use is skipped.
inline int random_port() {
  thread_local std::mt19937 engine{std::random_device{}()};
  return std::uniform_int_distribution<int>(20000, 32000)(engine);
}

// Listens on some free port: the handle, with the port in *port.
inline int listen_somewhere(int backlog, int* port) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    int p = random_port();
    int h = zorv_listen(p, backlog);
    if (h > 0) {
      if (port) *port = p;
      return h;
    }
    if (h != -8 && h != -9) return h;
  }
  return -8;
}

struct Pair {
  int client = -1;
  int server = -1;
};

inline Pair connect_pair(int listener, int port) {
  Pair p;
  p.client = zorv_connect(kLoopback, port);
  if (p.client > 0) p.server = zorv_accept(listener);
  return p;
}

// Sends every byte, however the platform splits them.
inline bool send_all(int handle, const char* data, int length) {
  for (int done = 0; done < length;) {
    int n = zorv_send_msg(data + done, length - done, handle);
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

// Receives exactly length bytes on a blocking handle.
inline bool recv_all(int handle, char* data, int length) {
  for (int done = 0; done < length;) {
    int n = zorv_recv_msg(data + done, length - done, handle);
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

// Ends the process if one test runs longer than its limit: a blocking call
// that never returns is a failure, not a hang. The limit restarts with each
// test, as all tests of a binary may share one process.
class Watchdog : public ::testing::EmptyTestEventListener {
 public:
  explicit Watchdog(std::chrono::seconds limit) : limit_(limit) {}
  void OnTestProgramStart(const ::testing::UnitTest&) override {
    deadline_ = std::chrono::steady_clock::now() + limit_;
    thread_ = std::thread([this] {
      std::unique_lock<std::mutex> lock(mutex_);
      while (!done_) {
        if (wake_.wait_until(lock, deadline_) == std::cv_status::timeout &&
            std::chrono::steady_clock::now() >= deadline_) {
          std::fprintf(stderr, "watchdog: a test is still running after %lld s\n",
                       static_cast<long long>(limit_.count()));
          std::abort();
        }
      }
    });
  }
  void OnTestStart(const ::testing::TestInfo&) override {
    std::lock_guard<std::mutex> lock(mutex_);
    deadline_ = std::chrono::steady_clock::now() + limit_;
  }
  void OnTestProgramEnd(const ::testing::UnitTest&) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  std::chrono::seconds limit_;
  std::chrono::steady_clock::time_point deadline_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
};

// Each test runs on a freshly initialised library.
class Net : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(zorv_net_init(), ZORV_NET_STARTED); }
  void TearDown() override { zorv_net_kill(); }

  // A listener on some free port, or a failed test.
  int listener(int backlog = 16) {
    int h = listen_somewhere(backlog, &port_);
    EXPECT_GT(h, 0) << "no free port to listen on";
    return h;
  }
  Pair pair(int listening) {
    Pair p = connect_pair(listening, port_);
    EXPECT_GT(p.client, 0);
    EXPECT_GT(p.server, 0);
    return p;
  }

  int port_ = 0;
};

}  // namespace nettest
