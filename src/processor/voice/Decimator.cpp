#include "processor/voice/Decimator.h"

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #include <emmintrin.h>
 #define ZARVO_DECIMATOR_SSE2 1
#endif

namespace zarvo
{
namespace
{
alignas (64) DecimatorKernel kernel {};

// Each tap twice, so one aligned load multiplies a left/right pair.
alignas (16) std::array<double, 2 * decimatorKernelSize> kernelPairs {};

// Kernel design: sinc cut-off at 0.1125 of the oversampled rate (0.225 in units of its
// Nyquist frequency).
constexpr double cutoffFraction = 0.225;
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

    // Four partial sums break the chain of dependent additions; 63 pairs = 15 x 4 + 3.
    double acc0 = h[decimatorCentreTap] * x[(newest - decimatorCentreTap) & decimatorHistoryMask];
    double acc1 = 0.0, acc2 = 0.0, acc3 = 0.0;
    const auto pair = [x, newest] (int k) noexcept
    {
        return x[(newest - k) & decimatorHistoryMask] + x[(newest - (decimatorKernelSize - 1) + k) & decimatorHistoryMask];
    };

    int k = 0;
    for (; k + 3 < decimatorCentreTap; k += 4)
    {
        acc0 += h[k] * pair (k);
        acc1 += h[k + 1] * pair (k + 1);
        acc2 += h[k + 2] * pair (k + 2);
        acc3 += h[k + 3] * pair (k + 3);
    }
    for (; k < decimatorCentreTap; ++k)
        acc0 += h[k] * pair (k);

    return (acc0 + acc1) + (acc2 + acc3);
}

StereoSample decimateStereo (const DecimatorState& state) noexcept
{
    // Pair j of the window is history entry newest - 126 + j; the mirrored copy keeps all
    // 127 in a row. Pair sums, accumulators and their final order are those of
    // decimateFir, so each side comes out the same to the last bit.
    const int newest = (state.writeIndex - 1) & decimatorHistoryMask;
    const double* y = state.stereo.data() + 2 * (newest + decimatorHistorySize - (decimatorKernelSize - 1));
    const double* h = kernelPairs.data();
    constexpr int last = decimatorKernelSize - 1;

#if ZARVO_DECIMATOR_SSE2
    const auto pair = [y] (int k) noexcept
    { return _mm_add_pd (_mm_load_pd (y + 2 * (last - k)), _mm_load_pd (y + 2 * k)); };
    const auto tap = [h] (int k) noexcept { return _mm_load_pd (h + 2 * k); };

    __m128d acc0 = _mm_mul_pd (tap (decimatorCentreTap), _mm_load_pd (y + 2 * decimatorCentreTap));
    __m128d acc1 = _mm_setzero_pd(), acc2 = _mm_setzero_pd(), acc3 = _mm_setzero_pd();
    int k = 0;
    for (; k + 3 < decimatorCentreTap; k += 4)
    {
        acc0 = _mm_add_pd (acc0, _mm_mul_pd (tap (k), pair (k)));
        acc1 = _mm_add_pd (acc1, _mm_mul_pd (tap (k + 1), pair (k + 1)));
        acc2 = _mm_add_pd (acc2, _mm_mul_pd (tap (k + 2), pair (k + 2)));
        acc3 = _mm_add_pd (acc3, _mm_mul_pd (tap (k + 3), pair (k + 3)));
    }
    for (; k < decimatorCentreTap; ++k)
        acc0 = _mm_add_pd (acc0, _mm_mul_pd (tap (k), pair (k)));

    const __m128d sum = _mm_add_pd (_mm_add_pd (acc0, acc1), _mm_add_pd (acc2, acc3));
    StereoSample out;
    _mm_storel_pd (&out.left, sum);
    _mm_storeh_pd (&out.right, sum);
    return out;
#else
    double out[2];
    for (int side = 0; side < 2; ++side)
    {
        const auto x = [y, side] (int j) noexcept { return y[2 * j + side]; };
        double acc0 = h[2 * decimatorCentreTap] * x (decimatorCentreTap);
        double acc1 = 0.0, acc2 = 0.0, acc3 = 0.0;
        int k = 0;
        for (; k + 3 < decimatorCentreTap; k += 4)
        {
            acc0 += h[2 * k] * (x (last - k) + x (k));
            acc1 += h[2 * k + 2] * (x (last - k - 1) + x (k + 1));
            acc2 += h[2 * k + 4] * (x (last - k - 2) + x (k + 2));
            acc3 += h[2 * k + 6] * (x (last - k - 3) + x (k + 3));
        }
        for (; k < decimatorCentreTap; ++k)
            acc0 += h[2 * k] * (x (last - k) + x (k));
        out[side] = (acc0 + acc1) + (acc2 + acc3);
    }
    return { out[0], out[1] };
#endif
}

} // namespace zarvo
