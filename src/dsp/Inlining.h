#pragma once

// Where the hot kernels need the compiler to inline a helper or to keep one out of line
// (rare paths, or one function per variant so each gets the registers to itself). Plain
// `inline` on compilers that know neither form.
#if defined(__GNUC__)
 #define ZARVO_FORCE_INLINE inline __attribute__ ((always_inline))
 #define ZARVO_NO_INLINE __attribute__ ((noinline))
#elif defined(_MSC_VER)
 #define ZARVO_FORCE_INLINE __forceinline
 #define ZARVO_NO_INLINE __declspec (noinline)
#else
 #define ZARVO_FORCE_INLINE inline
 #define ZARVO_NO_INLINE
#endif
