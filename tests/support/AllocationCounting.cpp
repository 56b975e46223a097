/*
 * Counts heap allocations per thread by taking over the allocation entry points, or by listening
 * to the sanitizer's allocator where one is built in. Each path passes through noteAllocation,
 * which adds to armedCount only while armedDepth is above zero. The total is never reset, so a
 * caller reads it before and after and takes the difference. Releases are not counted.
 */
#include "support/AllocationCounting.h"

#include <cstdlib>
#include <new>

#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define ZARVO_SANITIZER_OWNS_THE_HEAP 1
 #endif
#endif

#if ZARVO_SANITIZER_OWNS_THE_HEAP
 #include <sanitizer/allocator_interface.h>
#endif

namespace
{
// Plain thread-locals in the executable use static TLS, so touching them from inside
// malloc never allocates.
thread_local int armedDepth = 0;
thread_local std::size_t armedCount = 0;

// Runs inside malloc itself, so it must not allocate: that would re-enter the replaced functions.
inline void noteAllocation() noexcept
{
    if (armedDepth > 0)
        ++armedCount;
}
} // namespace

#if ZARVO_SANITIZER_OWNS_THE_HEAP

// Under a sanitizer its allocator must own the heap, or it sees no heap fault at all; its
// hook hears of every allocation (malloc, new, aligned new, realloc) instead.
namespace
{
void onAllocation (const volatile void*, std::size_t) { noteAllocation(); }
// The hooks are installed as a pair, so this one exists only to fill the release slot.
void onRelease (const volatile void*) {}

// Installed during static initialisation, so allocations made before this initialiser runs go
// unseen.
[[maybe_unused]] const bool hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onAllocation, onRelease) != 0;
} // namespace

#else

// glibc's own entry points; calling plain malloc from the replacements below would recurse without
// end.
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
    // Counts once per call, even when the block shrinks or stays in place.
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
    // operator new must return a non-null pointer even for size 0, where malloc may return null,
    // so one byte is requested. Going straight to __libc_malloc keeps one new from counting twice.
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
// Plain, array and aligned blocks all come from glibc's heap, so every delete form can hand them
// to __libc_free.
void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }

#endif

namespace zarvo::test
{

void beginAllocationCounting() noexcept
{
    ++armedDepth;
}

void endAllocationCounting() noexcept
{
    --armedDepth;
}

std::size_t countedAllocations() noexcept
{
    return armedCount;
}

} // namespace zarvo::test
