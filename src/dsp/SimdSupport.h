#pragma once

// Which vector paths are built. SSE2 is always there on x86-64 (and on 32-bit x86 where the
// compiler targets it). GCC and Clang on x86-64 also build AVX2 and AVX-512 paths, each used
// only where the CPU reports it at run time. Every vector path has a plain fallback that gives
// the same results, so other compilers and CPUs build and sound the same.
//
// ZARVO_PLAIN_DSP (the CMake option of that name, written into the build's generated
// ZarvoDspOptions.h) builds the plain fallbacks everywhere, with no intrinsics and no inline
// assembly: what an ARM or another compiler's build compiles, checked on this machine.
#if __has_include("ZarvoDspOptions.h")
 #include "ZarvoDspOptions.h"
#endif

#if defined(ZARVO_PLAIN_DSP) && ZARVO_PLAIN_DSP
 #define ZARVO_SSE2 0
#elif defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #define ZARVO_SSE2 1
 #include <emmintrin.h>
#else
 #define ZARVO_SSE2 0
#endif

#if ZARVO_SSE2 && defined(__GNUC__) && defined(__x86_64__)
 #define ZARVO_AVX2 1
 #define ZARVO_AVX2_FUNCTION __attribute__ ((target ("avx2")))
 #include <immintrin.h>
#else
 #define ZARVO_AVX2 0
#endif

// AVX-512 (foundation and doubleword/quadword) for the paths that take eight doubles in one
// register, again only where the CPU reports it at run time.
#if ZARVO_AVX2
 #define ZARVO_AVX512 1
#else
 #define ZARVO_AVX512 0
#endif

// Opens and closes a region of functions built for the named instruction sets (a string such
// as "avx2"); what is inside runs only where the CPU has been asked first.
#if ZARVO_AVX2
 #define ZARVO_PRAGMA_TEXT(...) #__VA_ARGS__
 #if defined(__clang__)
  #define ZARVO_TARGET_REGION_BEGIN(features) \
      _Pragma (ZARVO_PRAGMA_TEXT (clang attribute push (__attribute__ ((target (features))), apply_to = function)))
  #define ZARVO_TARGET_REGION_END _Pragma ("clang attribute pop")
 #else
  #define ZARVO_TARGET_REGION_BEGIN(features) _Pragma ("GCC push_options") _Pragma (ZARVO_PRAGMA_TEXT (GCC target (features)))
  #define ZARVO_TARGET_REGION_END _Pragma ("GCC pop_options")
 #endif
#endif

namespace zarvo
{
// The register widths a vector path can take: one value at a time, SSE2, AVX2 or AVX-512.
// Every path gives the same bits, so tests hold them against each other; asked for a path
// this build or CPU lacks, a function takes the next narrower one.
enum class SimdPath
{
    plain,
    sse2,
    avx2,
    avx512  // only the paths that say so take it; the others run AVX2 there
};

#if ZARVO_AVX2
inline bool cpuHasAvx2() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
}

// Asked once, when the program starts.
inline const bool avx2Available = cpuHasAvx2();
#endif

#if ZARVO_AVX512
inline bool cpuHasAvx512() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512dq");
}

inline const bool avx512Available = cpuHasAvx512();
#endif

// The widest path this build and CPU run, at most AVX2.
inline SimdPath widestSimdPath() noexcept
{
#if ZARVO_AVX2
    if (avx2Available)
        return SimdPath::avx2;
#endif
#if ZARVO_SSE2
    return SimdPath::sse2;
#else
    return SimdPath::plain;
#endif
}

// The same for the paths that also run AVX-512.
inline SimdPath widestSimdPathWithAvx512() noexcept
{
#if ZARVO_AVX512
    if (avx512Available)
        return SimdPath::avx512;
#endif
    return widestSimdPath();
}
} // namespace zarvo
