#pragma once

#include <cstddef>

// The heap-allocation counter behind AllocationGuard, free of the test framework so the
// benchmarks count with it too. Global operator new/delete and malloc/calloc/realloc are
// replaced for the whole binary that links it (under a sanitizer, its allocator hook counts
// instead), so an allocation anywhere is seen, JUCE's included.
namespace zarvo::test
{

// Counting on the calling thread is on between a begin and its end; they nest.
void beginAllocationCounting() noexcept;
void endAllocationCounting() noexcept;

// Allocations counted on this thread so far, while counting was on.
std::size_t countedAllocations() noexcept;

} // namespace zarvo::test
