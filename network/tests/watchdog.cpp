// Every loopback test process ends itself after a minute.
#include "net_support.h"

namespace {
::testing::Environment* const watchdog =
    ::testing::AddGlobalTestEnvironment(new nettest::Watchdog(std::chrono::seconds(60)));
}
