// Ends a loopback test process when one of its tests runs over a minute.
#include "net_support.h"

namespace {
const bool installed = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new nettest::Watchdog(std::chrono::seconds(60)));
  return true;
}();
}  // namespace
