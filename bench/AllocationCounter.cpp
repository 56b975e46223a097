/*
 * Replaces the C allocation functions and the global new and delete of the whole program with
 * versions that forward to glibc's own __libc_ entry points. Each allocating call first passes
 * through noteAllocation, which adds to a per-thread total while countingDepth is above zero.
 * AllocationCounting raises that depth and remembers the total at its start, so its count is the
 * difference of two readings on one thread.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
// Plain thread-locals in the executable use static TLS, so touching them from inside
// malloc never allocates.
thread_local int countingDepth = 0;
// Never reset, so nested counters can each keep their own starting value.
thread_local std::size_t allocationsCounted = 0;

inline void noteAllocation() noexcept
{
    if (countingDepth > 0)
        ++allocationsCounted;
}

void* allocateOrThrow (std::size_t size);
void* allocateAlignedOrThrow (std::size_t size, std::size_t alignment);
} // namespace

// Calling these names instead of malloc keeps the replacements below from calling themselves.
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void __libc_free (void*);
extern "C" void* __libc_memalign (std::size_t, std::size_t);

extern "C" void* malloc (std::size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

extern "C" void* calloc (std::size_t n, std::size_t size)
{
    noteAllocation();
    return __libc_calloc (n, size);
}

extern "C" void* realloc (void* p, std::size_t size)
{
    // One call counts as one, even when the block stays where it is.
    noteAllocation();
    return __libc_realloc (p, size);
}

extern "C" void free (void* p)
{
    __libc_free (p);
}

namespace
{
void* allocateOrThrow (std::size_t size)
{
    noteAllocation();
    // Going past the malloc above counts a new once, not twice; size 0 becomes 1 because a null
    // result means failure here.
    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAlignedOrThrow (std::size_t size, std::size_t alignment)
{
    noteAllocation();
    if (auto* p = __libc_memalign (alignment, size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAlignedOrThrow (size, static_cast<std::size_t> (a)); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAlignedOrThrow (size, static_cast<std::size_t> (a)); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { noteAllocation(); return __libc_malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { noteAllocation(); return __libc_malloc (size == 0 ? 1 : size); }
void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t) noexcept { __libc_free (p); }
// Memory from __libc_memalign is released by the ordinary free, so the alignment can be ignored.
void operator delete (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }

namespace zarvo::bench
{

AllocationCounting::AllocationCounting() noexcept
    : startCount (allocationsCounted)
{
    ++countingDepth;
}

AllocationCounting::~AllocationCounting()
{
    --countingDepth;
}

std::size_t AllocationCounting::count() const noexcept
{
    // With a start of 5 and a total now of 8 this gives 3; call it on the constructing thread.
    return allocationsCounted - startCount;
}

} // namespace zarvo::bench
