// A test-only global operator new that fails once, on request: the nth
// allocation of the calling thread after arm() throws std::bad_alloc (or gives
// null, for the nothrow forms). Other threads' allocations are never failed.
#pragma once

namespace zorvtest {

// The calling thread's nth allocation from now fails; n >= 1.
void arm_allocation_failure(int n);
// Stops counting; true when the armed allocation was reached and failed.
bool disarm_allocation_failure();

}  // namespace zorvtest
