#include "processor/voice/Decimator.h"
#include "processor/SimdSupport.h"

#include <cmath>

namespace zarvo
{
namespace
{
alignas (64) DecimatorKernel kernel {};

// Each tap twice, so one aligned load multiplies a left/right pair.
alignas (32) std::array<double, 2 * decimatorKernelSize> kernelPairs {};

// Kernel design: sinc cut-off at 0.1125 of the oversampled rate (0.225 in units of its
// Nyquist frequency).
constexpr double cutoffFraction = 0.225;

// The number of partial sums of a decimation.
constexpr int decimatorPartialSums = 8;
} // namespace

const DecimatorKernel& buildDecimatorKernel() noexcept
{
    const double pi = 3.14159265358979323846;
    const int last = decimatorKernelSize - 1;
    double sum = 0.0;

    // Taps are computed for one half and mirrored, so the kernel is exactly symmetric and
    // the pair sums of decimateFir equal the full convolution.
    for (int i = 0; i <= decimatorCentreTap; ++i)
    {
        const double window = 0.42 - 0.5 * std::cos (2.0 * pi * i / last) + 0.08 * std::cos (4.0 * pi * i / last);
        const int d = i - decimatorCentreTap;
        const double sinc = d == 0 ? cutoffFraction : std::sin (cutoffFraction * pi * d) / (pi * d);
        const double tap = window * sinc;
        kernel[static_cast<std::size_t> (i)] = tap;
        kernel[static_cast<std::size_t> (last - i)] = tap;
        sum += i == decimatorCentreTap ? tap : 2.0 * tap;
    }

    for (auto& tap : kernel)
        tap /= sum;

    for (std::size_t i = 0; i < kernel.size(); ++i)
        kernelPairs[2 * i] = kernelPairs[2 * i + 1] = kernel[i];

    return kernel;
}

namespace
{
// Built before main, so no audio callback can see an empty kernel.
[[maybe_unused]] const bool kernelBuiltAtStart = (buildDecimatorKernel(), true);
} // namespace

const DecimatorKernel& decimatorKernel() noexcept
{
    return kernel;
}

double decimateFir (const DecimatorHistory& history, int newest) noexcept
{
    const double* x = history.data();
    const double* h = kernel.data();
    const auto pair = [x, newest] (int k) noexcept
    {
        return x[(newest - k) & decimatorHistoryMask] + x[(newest - (decimatorKernelSize - 1) + k) & decimatorHistoryMask];
    };

    // Eight partial sums keep the chain of dependent additions short: sum j takes the
    // pairs k = j mod 8, 63 pairs = 7 x 8 + 7.
    double acc[decimatorPartialSums] {};
    acc[0] = h[decimatorCentreTap] * x[(newest - decimatorCentreTap) & decimatorHistoryMask];
    for (int k = 0; k < decimatorCentreTap; k += decimatorPartialSums)
        for (int j = 0; j < decimatorPartialSums && k + j < decimatorCentreTap; ++j)
            acc[j] += h[k + j] * pair (k + j);

    return ((acc[0] + acc[1]) + (acc[2] + acc[3])) + ((acc[4] + acc[5]) + (acc[6] + acc[7]));
}

namespace
{
// Decimation of one side while both hold the same bits: partial sums, their order and the
// final sum as in decimateFir. `older` runs forwards from 126 entries before the newest,
// `newer` backwards from the newest, so pair sum k is newer[k] + older[k].
double decimateOneSidePlain (const DecimatorState& state, int newest) noexcept
{
    return decimateFir (state.left, newest);
}

#if ZARVO_SSE2
// Two partial sums per register: sums 2m and 2m + 1 in register m.
double decimateOneSideSse2 (const double* older, const double* newer, const double* h) noexcept
{
    const auto products = [older, newer, h] (int k) noexcept
    { return _mm_mul_pd (_mm_loadu_pd (h + k), _mm_add_pd (_mm_loadu_pd (newer + k), _mm_loadu_pd (older + k))); };

    __m128d acc01 = _mm_set_sd (h[decimatorCentreTap] * older[decimatorCentreTap]);
    __m128d acc23 = _mm_setzero_pd(), acc45 = _mm_setzero_pd(), acc67 = _mm_setzero_pd();
    int k = 0;
    for (; k + decimatorPartialSums < decimatorCentreTap; k += decimatorPartialSums)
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

StereoSample decimateStereoSse2 (const double* y, const double* h) noexcept
{
    constexpr int last = decimatorKernelSize - 1;
    const auto pair = [y] (int k) noexcept
    { return _mm_add_pd (_mm_load_pd (y + 2 * (last - k)), _mm_load_pd (y + 2 * k)); };
    const auto tap = [h] (int k) noexcept { return _mm_load_pd (h + 2 * k); };

    __m128d acc[decimatorPartialSums];
    acc[0] = _mm_mul_pd (tap (decimatorCentreTap), _mm_load_pd (y + 2 * decimatorCentreTap));
    for (int j = 1; j < decimatorPartialSums; ++j)
        acc[j] = _mm_setzero_pd();
    int k = 0;
    for (; k + decimatorPartialSums < decimatorCentreTap; k += decimatorPartialSums)
        for (int j = 0; j < decimatorPartialSums; ++j)
            acc[j] = _mm_add_pd (acc[j], _mm_mul_pd (tap (k + j), pair (k + j)));
    for (int j = 0; k + j < decimatorCentreTap; ++j)
        acc[j] = _mm_add_pd (acc[j], _mm_mul_pd (tap (k + j), pair (k + j)));

    const __m128d sum = _mm_add_pd (_mm_add_pd (_mm_add_pd (acc[0], acc[1]), _mm_add_pd (acc[2], acc[3])),
                                    _mm_add_pd (_mm_add_pd (acc[4], acc[5]), _mm_add_pd (acc[6], acc[7])));
    StereoSample out;
    _mm_storel_pd (&out.left, sum);
    _mm_storeh_pd (&out.right, sum);
    return out;
}
#endif

StereoSample decimateStereoPlain (const double* y, const double* h) noexcept
{
    constexpr int last = decimatorKernelSize - 1;
    double out[2];
    for (int side = 0; side < 2; ++side)
    {
        const auto x = [y, side] (int j) noexcept { return y[2 * j + side]; };
        double acc[decimatorPartialSums] {};
        acc[0] = h[2 * decimatorCentreTap] * x (decimatorCentreTap);
        for (int k = 0; k < decimatorCentreTap; k += decimatorPartialSums)
            for (int j = 0; j < decimatorPartialSums && k + j < decimatorCentreTap; ++j)
                acc[j] += h[2 * (k + j)] * (x (last - k - j) + x (k + j));
        out[side] = ((acc[0] + acc[1]) + (acc[2] + acc[3])) + ((acc[4] + acc[5]) + (acc[6] + acc[7]));
    }
    return { out[0], out[1] };
}

#if ZARVO_AVX2
// Taps k and k + 1 times pair sums k and k + 1, both sides.
ZARVO_AVX2_FUNCTION inline __m256d wideProducts (const double* older, const double* newer, const double* h, int k) noexcept
{
    return _mm256_mul_pd (_mm256_load_pd (h + 2 * k), _mm256_add_pd (_mm256_loadu_pd (newer + 2 * k), _mm256_loadu_pd (older + 2 * k)));
}

ZARVO_AVX2_FUNCTION inline __m128d sumOfHalves (__m256d x) noexcept
{
    return _mm_add_pd (_mm256_castpd256_pd128 (x), _mm256_extractf128_pd (x, 1));
}

// decimateStereo's pass with two left/right pairs per register: partial sums 2m and
// 2m + 1 share register m, so every sum sees the same products in the same order as in
// decimateFir and the result is the same to the bit. No fused multiply-add, so each
// product rounds as there.
ZARVO_AVX2_FUNCTION StereoSample decimateStereoWide (const double* older, const double* newer, const double* h) noexcept
{
    // `newer` runs from the newest entry backwards, `older` from 126 entries before it
    // forwards: pair sum k is newer[k] + older[k], two of them per load.
    __m256d acc01 = _mm256_insertf128_pd (_mm256_setzero_pd(), _mm_mul_pd (_mm_load_pd (h + 2 * decimatorCentreTap), _mm_load_pd (older + 2 * decimatorCentreTap)), 0);
    __m256d acc23 = _mm256_setzero_pd(), acc45 = _mm256_setzero_pd(), acc67 = _mm256_setzero_pd();
    int k = 0;
    for (; k + decimatorPartialSums < decimatorCentreTap; k += decimatorPartialSums)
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

    const __m128d sum = _mm_add_pd (_mm_add_pd (sumOfHalves (acc01), sumOfHalves (acc23)),
                                    _mm_add_pd (sumOfHalves (acc45), _mm_add_pd (acc6, _mm256_extractf128_pd (acc67, 1))));
    StereoSample out;
    _mm_storel_pd (&out.left, sum);
    _mm_storeh_pd (&out.right, sum);
    return out;
}

// One side with four partial sums per register: sums 0 to 3 in the first, 4 to 7 in the
// second.
ZARVO_AVX2_FUNCTION inline __m256d oneSideProducts (const double* older, const double* newer, const double* h, int k) noexcept
{
    return _mm256_mul_pd (_mm256_loadu_pd (h + k), _mm256_add_pd (_mm256_loadu_pd (newer + k), _mm256_loadu_pd (older + k)));
}

ZARVO_AVX2_FUNCTION double decimateOneSideWide (const double* older, const double* newer, const double* h) noexcept
{
    __m256d acc0123 = _mm256_set_pd (0.0, 0.0, 0.0, h[decimatorCentreTap] * older[decimatorCentreTap]);
    __m256d acc4567 = _mm256_setzero_pd();
    int k = 0;
    for (; k + decimatorPartialSums < decimatorCentreTap; k += decimatorPartialSums)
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
} // namespace

StereoSample decimateStereo (const DecimatorState& state) noexcept
{
    return decimateStereo (state, widestSimdPath());
}

StereoSample decimateStereo (const DecimatorState& state, [[maybe_unused]] SimdPath path) noexcept
{
    const int newest = (state.writeIndex - 1) & decimatorHistoryMask;

    if (state.sidesMatchOverWindow())
    {
        // Window entry j lies at newest - 126 + j; the mirrored copies keep every run of
        // the window in a row.
        [[maybe_unused]] const double* older = state.leftForwards.data() + (newest + decimatorHistorySize - (decimatorKernelSize - 1));
        [[maybe_unused]] const double* newer = state.leftReversed.data() + (decimatorHistoryMask - newest);
        double out;
#if ZARVO_AVX2
        if (path == SimdPath::avx2 && avx2Available)
            out = decimateOneSideWide (older, newer, kernel.data());
        else
#endif
#if ZARVO_SSE2
        if (path != SimdPath::plain)
            out = decimateOneSideSse2 (older, newer, kernel.data());
        else
#endif
            out = decimateOneSidePlain (state, newest);
        return { out, out };
    }

    // Pair j of the window is history entry newest - 126 + j; the mirrored copy keeps all
    // 127 in a row. Pair sums, accumulators and their final order are those of
    // decimateFir, so each side comes out the same to the last bit.
    const double* y = state.stereo.data() + 2 * (newest + decimatorHistorySize - (decimatorKernelSize - 1));
    const double* h = kernelPairs.data();

#if ZARVO_AVX2
    if (path == SimdPath::avx2 && avx2Available)
        return decimateStereoWide (y, state.stereoReversed.data() + 2 * (decimatorHistoryMask - newest), h);
#endif
#if ZARVO_SSE2
    if (path != SimdPath::plain)
        return decimateStereoSse2 (y, h);
#endif
    return decimateStereoPlain (y, h);
}

} // namespace zarvo
