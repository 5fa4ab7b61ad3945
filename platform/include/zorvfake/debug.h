// A recording debug channel for tests: OutputDebugStringA keeps each text
// (nothing reaches stderr), so a test can see which calls reported what.
#pragma once

#include <string>
#include <vector>

namespace zorvfake {
namespace debug {

void reset();
// The texts sent since the last reset, oldest first.
std::vector<std::string> lines();

}  // namespace debug
}  // namespace zorvfake
