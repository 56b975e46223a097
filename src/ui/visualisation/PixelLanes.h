#pragma once

#include "dsp/SimdSupport.h"

#include <cstdint>

// One register of packed bytes or of 16-bit values, in three widths: 128 bits (SSE2), 256
// bits (AVX2) and 512 bits (AVX-512 with its byte and word instructions). Each width lives in
// its own namespace with the same operations, so a pixel row step written once over them
// builds for every width (PixelRowKernels.h, included once per width). The 256- and 512-bit
// widths are built for their instruction sets only; their callers check the CPU first.
//
// Widening takes a register of bytes to two registers of 16-bit values and narrowing takes
// them back (with saturation). The plain pair keeps whatever order the width's unpacking
// gives, which is all a step working byte by byte needs; the "in order" pair keeps the bytes'
// order, for values that come from rows of 16-bit values.

#if ZARVO_SSE2
namespace zarvo::pixelLanes128
{
using Register = __m128i;
constexpr int registerBytes = 16;

inline Register loadRegister (const void* from) noexcept { return _mm_loadu_si128 (static_cast<const __m128i*> (from)); }
inline void storeRegister (void* to, Register x) noexcept { _mm_storeu_si128 (static_cast<__m128i*> (to), x); }
inline Register splat16 (unsigned value) noexcept { return _mm_set1_epi16 (static_cast<short> (value)); }
inline Register add16 (Register a, Register b) noexcept { return _mm_add_epi16 (a, b); }
inline Register multiplyLow16 (Register a, Register b) noexcept { return _mm_mullo_epi16 (a, b); }
inline Register multiplyHigh16 (Register a, Register b) noexcept { return _mm_mulhi_epu16 (a, b); }
inline Register shiftDown8 (Register a) noexcept { return _mm_srli_epi16 (a, 8); }

inline Register widenLow (Register bytes) noexcept { return _mm_unpacklo_epi8 (bytes, _mm_setzero_si128()); }
inline Register widenHigh (Register bytes) noexcept { return _mm_unpackhi_epi8 (bytes, _mm_setzero_si128()); }
inline Register narrow (Register low, Register high) noexcept { return _mm_packus_epi16 (low, high); }
inline Register widenFirstInOrder (Register bytes) noexcept { return widenLow (bytes); }
inline Register widenSecondInOrder (Register bytes) noexcept { return widenHigh (bytes); }
inline Register narrowInOrder (Register first, Register second) noexcept { return narrow (first, second); }

// Register j of a repeating 48-byte pattern held as three 16-byte parts.
inline Register patternRegister (const __m128i* parts, int j) noexcept { return parts[j]; }
} // namespace zarvo::pixelLanes128
#endif

#if ZARVO_AVX2
ZARVO_TARGET_REGION_BEGIN ("avx2")
namespace zarvo::pixelLanes256
{
using Register = __m256i;
constexpr int registerBytes = 32;

inline Register loadRegister (const void* from) noexcept { return _mm256_loadu_si256 (static_cast<const __m256i*> (from)); }
inline void storeRegister (void* to, Register x) noexcept { _mm256_storeu_si256 (static_cast<__m256i*> (to), x); }
inline Register splat16 (unsigned value) noexcept { return _mm256_set1_epi16 (static_cast<short> (value)); }
inline Register add16 (Register a, Register b) noexcept { return _mm256_add_epi16 (a, b); }
inline Register multiplyLow16 (Register a, Register b) noexcept { return _mm256_mullo_epi16 (a, b); }
inline Register multiplyHigh16 (Register a, Register b) noexcept { return _mm256_mulhi_epu16 (a, b); }
inline Register shiftDown8 (Register a) noexcept { return _mm256_srli_epi16 (a, 8); }

// Unpacking and packing work within each 128-bit half: a pair of them keeps the bytes where
// they were, and the in-order forms move the 64-bit quarters round them.
inline Register widenLow (Register bytes) noexcept { return _mm256_unpacklo_epi8 (bytes, _mm256_setzero_si256()); }
inline Register widenHigh (Register bytes) noexcept { return _mm256_unpackhi_epi8 (bytes, _mm256_setzero_si256()); }
inline Register narrow (Register low, Register high) noexcept { return _mm256_packus_epi16 (low, high); }
inline Register widenFirstInOrder (Register bytes) noexcept
{
    return widenLow (_mm256_permute4x64_epi64 (bytes, _MM_SHUFFLE (3, 1, 2, 0)));
}
inline Register widenSecondInOrder (Register bytes) noexcept
{
    return widenHigh (_mm256_permute4x64_epi64 (bytes, _MM_SHUFFLE (3, 1, 2, 0)));
}
inline Register narrowInOrder (Register first, Register second) noexcept
{
    return _mm256_permute4x64_epi64 (narrow (first, second), _MM_SHUFFLE (3, 1, 2, 0));
}

// Register j holds pattern bytes 32j..32j+31: parts 2j and 2j + 1, counted round the three.
inline Register patternRegister (const __m128i* parts, int j) noexcept
{
    return _mm256_inserti128_si256 (_mm256_castsi128_si256 (parts[(2 * j) % 3]), parts[(2 * j + 1) % 3], 1);
}
} // namespace zarvo::pixelLanes256
ZARVO_TARGET_REGION_END
#endif

#if ZARVO_AVX512
ZARVO_TARGET_REGION_BEGIN ("avx512f,avx512bw")
namespace zarvo::pixelLanes512
{
using Register = __m512i;
constexpr int registerBytes = 64;

inline Register loadRegister (const void* from) noexcept { return _mm512_loadu_si512 (from); }
inline void storeRegister (void* to, Register x) noexcept { _mm512_storeu_si512 (to, x); }
inline Register splat16 (unsigned value) noexcept { return _mm512_set1_epi16 (static_cast<short> (value)); }
inline Register add16 (Register a, Register b) noexcept { return _mm512_add_epi16 (a, b); }
inline Register multiplyLow16 (Register a, Register b) noexcept { return _mm512_mullo_epi16 (a, b); }
inline Register multiplyHigh16 (Register a, Register b) noexcept { return _mm512_mulhi_epu16 (a, b); }
inline Register shiftDown8 (Register a) noexcept { return _mm512_srli_epi16 (a, 8); }

// As in the 256-bit width, per 128-bit quarter; the in-order forms move the 64-bit eighths.
// The zero-masked forms with every lane kept: the plain ones make GCC 12 warn about its own
// placeholder source.
inline Register widenLow (Register bytes) noexcept { return _mm512_unpacklo_epi8 (bytes, _mm512_setzero_si512()); }
inline Register widenHigh (Register bytes) noexcept { return _mm512_unpackhi_epi8 (bytes, _mm512_setzero_si512()); }
inline Register narrow (Register low, Register high) noexcept { return _mm512_packus_epi16 (low, high); }
inline Register quartersForWidening (Register bytes) noexcept
{
    return _mm512_maskz_permutexvar_epi64 (0xff, _mm512_set_epi64 (7, 3, 6, 2, 5, 1, 4, 0), bytes);
}
inline Register widenFirstInOrder (Register bytes) noexcept { return widenLow (quartersForWidening (bytes)); }
inline Register widenSecondInOrder (Register bytes) noexcept { return widenHigh (quartersForWidening (bytes)); }
inline Register narrowInOrder (Register first, Register second) noexcept
{
    return _mm512_maskz_permutexvar_epi64 (0xff, _mm512_set_epi64 (7, 5, 3, 1, 6, 4, 2, 0), narrow (first, second));
}

// Register j holds pattern bytes 64j..64j+63: parts 4j to 4j + 3, counted round the three.
inline Register patternRegister (const __m128i* parts, int j) noexcept
{
    const auto low = _mm256_inserti128_si256 (_mm256_castsi128_si256 (parts[(4 * j) % 3]), parts[(4 * j + 1) % 3], 1);
    const auto high = _mm256_inserti128_si256 (_mm256_castsi128_si256 (parts[(4 * j + 2) % 3]), parts[(4 * j + 3) % 3], 1);
    return _mm512_maskz_inserti64x4 (static_cast<__mmask8> (0xff), _mm512_castsi256_si512 (low), high, 1);
}
} // namespace zarvo::pixelLanes512
ZARVO_TARGET_REGION_END
#endif
