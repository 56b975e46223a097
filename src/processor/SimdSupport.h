#pragma once

// Which vector paths are built. SSE2 is always there on x86-64 (and on 32-bit x86 where the
// compiler targets it). GCC and Clang on x86-64 also build AVX2 paths, used only where the
// CPU reports AVX2 at run time. Every vector path has a plain fallback that gives the same
// results, so other compilers and CPUs build and sound the same.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #define ZARVO_SSE2 1
 #include <emmintrin.h>
#else
 #define ZARVO_SSE2 0
#endif

#if defined(__GNUC__) && defined(__x86_64__)
 #define ZARVO_AVX2 1
 #define ZARVO_AVX2_FUNCTION __attribute__ ((target ("avx2")))
 #include <immintrin.h>

namespace zarvo
{
// Whether this CPU runs the AVX2 paths; asked once per path when the program starts.
inline bool cpuHasAvx2() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
}
} // namespace zarvo
#else
 #define ZARVO_AVX2 0
#endif
