#pragma once

#include <cstddef>

namespace zarvo::test
{

// Counts heap allocations made on the calling thread while armed. Global operator
// new/delete and malloc/calloc/realloc are replaced for the whole test binary (under a
// sanitizer, its allocator hook counts instead), so an allocation anywhere below
// processBlock is seen, JUCE's included.
class AllocationGuard
{
public:
    // Arms counting on the calling thread; the destructor disarms it and, unless
    // expectAllocations() was called, fails the running test if anything was allocated.
    AllocationGuard();
    ~AllocationGuard();

    std::size_t count() const noexcept;
    void expectAllocations() noexcept { reportOnExit = false; }

    AllocationGuard (const AllocationGuard&) = delete;
    AllocationGuard& operator= (const AllocationGuard&) = delete;

private:
    bool reportOnExit = true;
    std::size_t startCount = 0;
};

// Allocations counted on this thread while any guard was armed.
std::size_t armedAllocationCount() noexcept;

} // namespace zarvo::test
