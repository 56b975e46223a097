#pragma once

// The vector passes of the decimation, shared by Decimator.cpp and the oscillator block,
// which runs them straight after writing its four sub-samples (no second check of the
// path, no call). Every pass gives each side decimateFir of its history to the last bit.

#include "dsp/Inlining.h"
#include "processor/voice/Decimator.h"

namespace zarvo::decimatorKernels
{

// The kernel, and each tap twice so that one aligned load multiplies a left/right pair;
// filled once by buildDecimatorKernel, read-only on the audio thread.
extern DecimatorKernel taps;
extern std::array<double, 2 * decimatorKernelSize> tapPairs;

// Taps 0 to 63 (the centre tap last), each in a row of eight, so that a lane-wise product
// reads its tap straight from memory.
constexpr int tapLaneWidth = 8;
using TapLanes = std::array<std::array<double, tapLaneWidth>, decimatorCentreTap + 1>;
extern TapLanes tapLanes;

// The number of partial sums of a decimation.
constexpr int partialSums = 8;

// Where one side's window starts in the mirrored left copies: `older` runs forwards from
// 126 entries before the newest, `newer` backwards from the newest, so pair sum k is
// newer[k] + older[k].
inline const double* oneSideOlder (const DecimatorState& state, int newest) noexcept
{
    return state.leftForwards.data() + (newest + decimatorHistorySize - (decimatorKernelSize - 1));
}

inline const double* oneSideNewer (const DecimatorState& state, int newest) noexcept
{
    return state.leftReversed.data() + (decimatorHistoryMask - newest);
}

// The same for left/right pairs: pair j of the window is history entry newest - 126 + j.
inline const double* stereoOlder (const DecimatorState& state, int newest) noexcept
{
    return state.stereo.data() + 2 * (newest + decimatorHistorySize - (decimatorKernelSize - 1));
}

inline const double* stereoNewer (const DecimatorState& state, int newest) noexcept
{
    return state.stereoReversed.data() + 2 * (decimatorHistoryMask - newest);
}

#if ZARVO_SSE2
// A left/right pair in a register as the sample.
ZARVO_FORCE_INLINE StereoSample stereoSampleOf (__m128d sides) noexcept
{
    return { _mm_cvtsd_f64 (sides), _mm_cvtsd_f64 (_mm_unpackhi_pd (sides, sides)) };
}

// One side, two partial sums per register: sums 2m and 2m + 1 in register m.
ZARVO_FORCE_INLINE double oneSideSse2 (const double* older, const double* newer, const double* h) noexcept
{
    const auto products = [older, newer, h] (int k) noexcept
    { return _mm_mul_pd (_mm_loadu_pd (h + k), _mm_add_pd (_mm_loadu_pd (newer + k), _mm_loadu_pd (older + k))); };

    __m128d acc01 = _mm_set_sd (h[decimatorCentreTap] * older[decimatorCentreTap]);
    __m128d acc23 = _mm_setzero_pd(), acc45 = _mm_setzero_pd(), acc67 = _mm_setzero_pd();
    int k = 0;
    for (; k + partialSums < decimatorCentreTap; k += partialSums)
    {
        acc01 = _mm_add_pd (acc01, products (k));
        acc23 = _mm_add_pd (acc23, products (k + 2));
        acc45 = _mm_add_pd (acc45, products (k + 4));
        acc67 = _mm_add_pd (acc67, products (k + 6));
    }
    // Pairs 56 to 62: the last one only into sum 6.
    acc01 = _mm_add_pd (acc01, products (k));
    acc23 = _mm_add_pd (acc23, products (k + 2));
    acc45 = _mm_add_pd (acc45, products (k + 4));
    acc67 = _mm_add_sd (acc67, _mm_mul_sd (_mm_load_sd (h + k + 6), _mm_add_sd (_mm_load_sd (newer + k + 6), _mm_load_sd (older + k + 6))));

    // ((0 + 1) + (2 + 3)) + ((4 + 5) + (6 + 7)).
    const __m128d pairs0145 = _mm_add_pd (_mm_unpacklo_pd (acc01, acc45), _mm_unpackhi_pd (acc01, acc45));
    const __m128d pairs2367 = _mm_add_pd (_mm_unpacklo_pd (acc23, acc67), _mm_unpackhi_pd (acc23, acc67));
    const __m128d halves = _mm_add_pd (pairs0145, pairs2367);
    return _mm_cvtsd_f64 (_mm_add_sd (halves, _mm_unpackhi_pd (halves, halves)));
}

// Both sides, a left/right pair per register; `y` is the window's pairs in a row. Returns
// the sides as a left/right pair.
ZARVO_FORCE_INLINE __m128d stereoSse2 (const double* y, const double* h) noexcept
{
    constexpr int last = decimatorKernelSize - 1;
    const auto pair = [y] (int k) noexcept
    { return _mm_add_pd (_mm_load_pd (y + 2 * (last - k)), _mm_load_pd (y + 2 * k)); };
    const auto tap = [h] (int k) noexcept { return _mm_load_pd (h + 2 * k); };

    __m128d acc[partialSums];
    acc[0] = _mm_mul_pd (tap (decimatorCentreTap), _mm_load_pd (y + 2 * decimatorCentreTap));
    for (int j = 1; j < partialSums; ++j)
        acc[j] = _mm_setzero_pd();
    int k = 0;
    for (; k + partialSums < decimatorCentreTap; k += partialSums)
        for (int j = 0; j < partialSums; ++j)
            acc[j] = _mm_add_pd (acc[j], _mm_mul_pd (tap (k + j), pair (k + j)));
    for (int j = 0; k + j < decimatorCentreTap; ++j)
        acc[j] = _mm_add_pd (acc[j], _mm_mul_pd (tap (k + j), pair (k + j)));

    return _mm_add_pd (_mm_add_pd (_mm_add_pd (acc[0], acc[1]), _mm_add_pd (acc[2], acc[3])),
                       _mm_add_pd (_mm_add_pd (acc[4], acc[5]), _mm_add_pd (acc[6], acc[7])));
}
#endif

#if ZARVO_AVX2
// Taps k and k + 1 times pair sums k and k + 1, both sides.
ZARVO_AVX2_FUNCTION ZARVO_FORCE_INLINE __m256d wideProducts (const double* older, const double* newer, const double* h, int k) noexcept
{
    return _mm256_mul_pd (_mm256_load_pd (h + 2 * k), _mm256_add_pd (_mm256_loadu_pd (newer + 2 * k), _mm256_loadu_pd (older + 2 * k)));
}

ZARVO_AVX2_FUNCTION ZARVO_FORCE_INLINE __m128d sumOfHalves (__m256d x) noexcept
{
    return _mm_add_pd (_mm256_castpd256_pd128 (x), _mm256_extractf128_pd (x, 1));
}

// Both sides with two left/right pairs per register: partial sums 2m and 2m + 1 share
// register m, so every sum sees the same products in the same order as in decimateFir.
// No fused multiply-add, so each product rounds as there. Returns the sides as a
// left/right pair.
ZARVO_AVX2_FUNCTION ZARVO_FORCE_INLINE __m128d stereoWide (const double* older, const double* newer, const double* h) noexcept
{
    __m256d acc01 = _mm256_insertf128_pd (_mm256_setzero_pd(), _mm_mul_pd (_mm_load_pd (h + 2 * decimatorCentreTap), _mm_load_pd (older + 2 * decimatorCentreTap)), 0);
    __m256d acc23 = _mm256_setzero_pd(), acc45 = _mm256_setzero_pd(), acc67 = _mm256_setzero_pd();
    int k = 0;
    for (; k + partialSums < decimatorCentreTap; k += partialSums)
    {
        acc01 = _mm256_add_pd (acc01, wideProducts (older, newer, h, k));
        acc23 = _mm256_add_pd (acc23, wideProducts (older, newer, h, k + 2));
        acc45 = _mm256_add_pd (acc45, wideProducts (older, newer, h, k + 4));
        acc67 = _mm256_add_pd (acc67, wideProducts (older, newer, h, k + 6));
    }
    // Pairs 56 to 62: the last one only into sum 6.
    acc01 = _mm256_add_pd (acc01, wideProducts (older, newer, h, k));
    acc23 = _mm256_add_pd (acc23, wideProducts (older, newer, h, k + 2));
    acc45 = _mm256_add_pd (acc45, wideProducts (older, newer, h, k + 4));
    const __m128d acc6 = _mm_add_pd (_mm256_castpd256_pd128 (acc67),
                                     _mm_mul_pd (_mm_load_pd (h + 2 * (k + 6)), _mm_add_pd (_mm_load_pd (newer + 2 * (k + 6)), _mm_load_pd (older + 2 * (k + 6)))));

    return _mm_add_pd (_mm_add_pd (sumOfHalves (acc01), sumOfHalves (acc23)),
                       _mm_add_pd (sumOfHalves (acc45), _mm_add_pd (acc6, _mm256_extractf128_pd (acc67, 1))));
}

// One side with four partial sums per register: sums 0 to 3 in the first, 4 to 7 in the
// second.
ZARVO_AVX2_FUNCTION ZARVO_FORCE_INLINE __m256d oneSideProducts (const double* older, const double* newer, const double* h, int k) noexcept
{
    return _mm256_mul_pd (_mm256_loadu_pd (h + k), _mm256_add_pd (_mm256_loadu_pd (newer + k), _mm256_loadu_pd (older + k)));
}

ZARVO_AVX2_FUNCTION ZARVO_FORCE_INLINE double oneSideWide (const double* older, const double* newer, const double* h) noexcept
{
    __m256d acc0123 = _mm256_set_pd (0.0, 0.0, 0.0, h[decimatorCentreTap] * older[decimatorCentreTap]);
    __m256d acc4567 = _mm256_setzero_pd();
    int k = 0;
    for (; k + partialSums < decimatorCentreTap; k += partialSums)
    {
        acc0123 = _mm256_add_pd (acc0123, oneSideProducts (older, newer, h, k));
        acc4567 = _mm256_add_pd (acc4567, oneSideProducts (older, newer, h, k + 4));
    }
    // Pairs 56 to 62: the fourth lane of the last load (tap 63) stays out of sum 7.
    acc0123 = _mm256_add_pd (acc0123, oneSideProducts (older, newer, h, k));
    acc4567 = _mm256_blend_pd (acc4567, _mm256_add_pd (acc4567, oneSideProducts (older, newer, h, k + 4)), 0x7);

    // ((0 + 1) + (2 + 3)) + ((4 + 5) + (6 + 7)).
    const __m256d adjacent = _mm256_hadd_pd (acc0123, acc4567);  // 0+1, 4+5, 2+3, 6+7
    const __m128d halves = _mm_add_pd (_mm256_castpd256_pd128 (adjacent), _mm256_extractf128_pd (adjacent, 1));
    return _mm_cvtsd_f64 (_mm_add_sd (halves, _mm_unpackhi_pd (halves, halves)));
}
#endif

} // namespace zarvo::decimatorKernels
