// Library tests over the scripted DirectDraw: each starts from a library just
// loaded and a fake with nothing queued.
#pragma once

#include <gtest/gtest.h>
#include <zorvfake/ddraw.h>
#include <zorvgraph.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "state.h"

namespace fake = zorvfake::ddraw;

// Gives tests a common starting point and a way to look at surface memory without going through
// the library. SetUp and TearDown reset both the fake and the global zorv::graph, display runs
// init and then set_mode, and fill, put and get reach pixels by the fake's surface name, not by
// handle. The window is a made-up non-null value.
inline zorv_window test_window() { return reinterpret_cast<zorv_window>(static_cast<std::uintptr_t>(0x1000)); }

class FakeGraph : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::reset();
    zorv::graph = zorv::GraphState{};
  }
  void TearDown() override {
    zorv::graph = zorv::GraphState{};
    fake::reset();
  }
  // Initialised with a display mode, the calls so far forgotten.
  void display(int width, int height, int depth) {
    ASSERT_EQ(zorv_graph_init(test_window()), ZORV_GRAPH_DONE);
    ASSERT_EQ(zorv_graph_set_mode(width, height, depth), ZORV_GRAPH_DONE);
    fake::clear_calls();
  }
  static void fill(const std::string& surface, unsigned char value) {
    fake::Pixels p = fake::surface_pixels(surface);
    std::memset(p.data, value, static_cast<size_t>(p.pitch) * p.height);
  }
  static void put(const std::string& surface, int x, int y, uint32_t value) {
    fake::Pixels p = fake::surface_pixels(surface);
    // Copies only the low p.bytes bytes, so at 16 bits 0x12345678 would store 0x5678.
    std::memcpy(p.at(x, y), &value, p.bytes);
  }
  static uint32_t get(const std::string& surface, int x, int y) {
    fake::Pixels p = fake::surface_pixels(surface);
    // Starts at 0 because shorter pixels leave the upper bytes unwritten.
    uint32_t v = 0;
    std::memcpy(&v, p.at(x, y), p.bytes);
    return v;
  }
};

inline std::vector<std::string> expect_trace(std::initializer_list<const char*> names) {
  return std::vector<std::string>(names.begin(), names.end());
}
