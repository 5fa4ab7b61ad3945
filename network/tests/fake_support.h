// Shared fixture of the tests against the scripted Winsock.
#pragma once

#include <gtest/gtest.h>
#include <zorv_net.h>
#include <zorvfake/winsock.h>

#include <cstring>
#include <string>
#include <vector>

namespace fake = zorvfake::winsock;
using Names = std::vector<std::string>;

// Starts each test with an initialised library over a fresh fake whose call
// log is empty, and checks after each that no platform call was made while
// the table lock was held.
class FakeNet : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::reset();
    zorv_net_kill();
    ASSERT_EQ(zorv_net_init(), ZORV_NET_STARTED);
    fake::reset();
  }
  void TearDown() override {
    EXPECT_EQ(fake::calls_under_lock(), 0) << "a platform call ran under the table lock";
    zorv_net_kill();
  }

 public:
  // The calls made since the last reset, without the lock's own calls.
  static Names platform_calls() { return fake::names(false); }

  // Opens n connections; the fake hands them sockets 100, 101, ... in order.
  static std::vector<int> open(int n) {
    std::vector<int> handles;
    for (int i = 0; i < n; ++i) handles.push_back(zorv_connect("10.0.0.1", 5000));
    return handles;
  }
  static winplat::SOCKET socket_of_nth(int i) { return 100 + i; }

  static void fill_table() {
    for (int i = 0; i < 1023; ++i) ASSERT_EQ(zorv_connect("10.0.0.1", 5000), i + 1);
  }

  static fake::Call last(const std::string& function) {
    const auto& all = fake::calls();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
      if (it->function == function) return *it;
    ADD_FAILURE() << "no call of " << function;
    return fake::Call{};
  }
};
