#pragma once

#include <cstddef>

namespace zarvo::bench
{

// Counts heap allocations (new, malloc, calloc, realloc) made on the calling thread while
// an AllocationCounting object lives on it. The whole benchmark binary's allocator is
// replaced to make this possible; the count costs one thread-local test per allocation.
class AllocationCounting
{
public:
    AllocationCounting() noexcept;
    ~AllocationCounting();

    std::size_t count() const noexcept;

    AllocationCounting (const AllocationCounting&) = delete;
    AllocationCounting& operator= (const AllocationCounting&) = delete;

private:
    std::size_t startCount;
};

} // namespace zarvo::bench
