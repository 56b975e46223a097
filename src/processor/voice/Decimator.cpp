#include "processor/voice/Decimator.h"

#include <cmath>

namespace zarvo
{
namespace
{
alignas (64) DecimatorKernel kernel {};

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

} // namespace zarvo
