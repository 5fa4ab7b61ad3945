// What every soak test shares: its time limit from ZORV_SOAK_SECONDS (default
// 20), and a watchdog that ends the process should a test run far past it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace soak {

using Clock = std::chrono::steady_clock;

inline int seconds() {
  const char* text = std::getenv("ZORV_SOAK_SECONDS");
  int s = text ? std::atoi(text) : 0;
  return s > 0 && s <= 3600 ? s : 20;
}

inline Clock::time_point deadline() { return Clock::now() + std::chrono::seconds(seconds()); }

// Aborts the process when one test outlives three times the limit plus a
// minute: a call that never returns is a failure, not a hang.
class Watchdog : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override {
    std::lock_guard<std::mutex> hold(mutex_);
    until_ = Clock::now() + std::chrono::seconds(3 * seconds() + 60);
    if (!thread_.joinable()) thread_ = std::thread([this] { watch(); });
  }
  void OnTestProgramEnd(const ::testing::UnitTest&) override {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

 private:
  void watch() {
    std::unique_lock<std::mutex> hold(mutex_);
    while (!done_) {
      if (wake_.wait_until(hold, until_) == std::cv_status::timeout && Clock::now() >= until_) {
        std::fprintf(stderr, "soak watchdog: a test is still running far past its limit\n");
        std::abort();
      }
    }
  }
  Clock::time_point until_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
};

// Installs the watchdog once per test program (include from one file only).
inline bool install_watchdog() {
  ::testing::UnitTest::GetInstance()->listeners().Append(new Watchdog);
  return true;
}

}  // namespace soak
