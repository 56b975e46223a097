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

#if ZARVO_AVX2
namespace
{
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

bool cpuHasAvx2() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
}

const bool useWidePass = cpuHasAvx2();
} // namespace
#endif

StereoSample decimateStereo (const DecimatorState& state) noexcept
{
    // Pair j of the window is history entry newest - 126 + j; the mirrored copy keeps all
    // 127 in a row. Pair sums, accumulators and their final order are those of
    // decimateFir, so each side comes out the same to the last bit.
    const int newest = (state.writeIndex - 1) & decimatorHistoryMask;
    const double* y = state.stereo.data() + 2 * (newest + decimatorHistorySize - (decimatorKernelSize - 1));
    const double* h = kernelPairs.data();
    constexpr int last = decimatorKernelSize - 1;

#if ZARVO_AVX2
    if (useWidePass)
        return decimateStereoWide (y, state.stereoReversed.data() + 2 * (decimatorHistoryMask - newest), h);
#endif

#if ZARVO_SSE2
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
#else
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
#endif
}

} // namespace zarvo
