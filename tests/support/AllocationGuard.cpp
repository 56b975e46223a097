/*
 * Measures a scope as the difference between two readings of the thread's running total, so nested
 * guards each see their own span.
 */
#include "support/AllocationGuard.h"

#include "support/AllocationCounting.h"

#include <gtest/gtest.h>

namespace zarvo::test
{

AllocationGuard::AllocationGuard()
    : startCount (countedAllocations())
{
    beginAllocationCounting();
}

AllocationGuard::~AllocationGuard()
{
    // Disarmed first, because building the failure message allocates.
    endAllocationCounting();
    const auto made = countedAllocations() - startCount;
    if (reportOnExit && made > 0)
        ADD_FAILURE() << made << " heap allocation(s) on the audio thread";
}

std::size_t AllocationGuard::count() const noexcept
{
    return countedAllocations() - startCount;
}

std::size_t armedAllocationCount() noexcept
{
    return countedAllocations();
}

} // namespace zarvo::test
