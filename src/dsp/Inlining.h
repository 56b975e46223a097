#pragma once

// Where the hot kernels need the compiler to inline a helper or to keep one out of line
// (rare paths, or one function per variant so each gets the registers to itself). Plain
// `inline` on compilers that know neither form, and under the sanitizers: what those builds
// check does not depend on it, and forced inlining of the voice lanes' kernels into one
// function makes their compile far too slow there.
#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define ZARVO_SANITIZED_BUILD 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define ZARVO_SANITIZED_BUILD 1
#endif

#if defined(ZARVO_SANITIZED_BUILD)
 #define ZARVO_FORCE_INLINE inline
 #define ZARVO_NO_INLINE __attribute__ ((noinline))
#elif defined(__GNUC__)
 #define ZARVO_FORCE_INLINE inline __attribute__ ((always_inline))
 #define ZARVO_NO_INLINE __attribute__ ((noinline))
#elif defined(_MSC_VER)
 #define ZARVO_FORCE_INLINE __forceinline
 #define ZARVO_NO_INLINE __declspec (noinline)
#else
 #define ZARVO_FORCE_INLINE inline
 #define ZARVO_NO_INLINE
#endif

namespace zarvo
{
// Asks for the cache line at `address` ahead of a write; nothing on compilers without the hint.
inline void prefetchForWrite (const void* address) noexcept
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch (address, 1);
#else
    (void) address;
#endif
}
} // namespace zarvo
