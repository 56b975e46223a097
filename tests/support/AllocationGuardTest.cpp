/*
 * Checks both directions of the guard: an armed allocation fails the test, and allocation-free
 * code counts zero.
 */
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <memory>
#include <vector>

namespace zarvo::test
{

// The guard must catch what later audio-thread tests rely on it to catch.
TEST (AllocationGuard, FailsTheTestOnAnAllocationWhileArmed)
{
    EXPECT_NONFATAL_FAILURE (
        {
            AllocationGuard guard;
            auto p = std::make_unique<std::vector<float>> (64);
            (void) p;
        },
        "heap allocation(s) on the audio thread");
}

TEST (AllocationGuard, CountsMallocAndNewButNothingWhenDisarmed)
{
    {
        AllocationGuard guard;
        guard.expectAllocations();
        // The volatile pointers keep the compiler from removing the unused allocations; malloc and
        // new count one each, giving 2.
        void* volatile raw = std::malloc (16);
        int* volatile object = new int (3);
        EXPECT_EQ (guard.count(), 2u);
        delete object;
        std::free (raw);
    }

    // The thread's total already includes the two above, so 0 shows that counting starts afresh.
    AllocationGuard guard;
    float stack[64] {};
    stack[3] = 1.0f;
    EXPECT_EQ (stack[3] + stack[4], 1.0f);
    EXPECT_EQ (guard.count(), 0u);
}

} // namespace zarvo::test
