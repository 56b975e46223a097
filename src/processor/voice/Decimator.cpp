/*
 * Low-pass filters a voice's oversampled stereo history into single output samples with one
 * symmetric 127-tap kernel. The kernel is computed before main and copied into wider layouts, and
 * filtering only reads these tables. Each write to the history keeps either the left-only copies
 * or the interleaved pairs current; decimateStereo chooses between them by the same test, so it
 * reads the set the last write maintained.
 */
#include "processor/voice/Decimator.h"

#include "dsp/MathConstants.h"
#include "processor/voice/DecimatorKernels.h"

#include <cmath>

namespace zarvo
{
alignas (64) DecimatorKernel decimatorKernels::taps {};
alignas (32) std::array<double, 2 * decimatorKernelSize> decimatorKernels::tapPairs {};
alignas (64) decimatorKernels::TapLanes decimatorKernels::tapLanes {};

namespace
{
using decimatorKernels::partialSums;
DecimatorKernel& kernel = decimatorKernels::taps;

// Kernel design: sinc cut-off at 0.1125 of the oversampled rate (0.225 in units of its
// Nyquist frequency).
constexpr double cutoffFraction = 0.225;
} // namespace

const DecimatorKernel& buildDecimatorKernel() noexcept
{
    const int last = decimatorKernelSize - 1;
    double sum = 0.0;

    // Taps are computed for one half and mirrored, so the kernel is exactly symmetric and
    // the pair sums of decimateFir equal the full convolution.
    for (int i = 0; i <= decimatorCentreTap; ++i)
    {
        // The window is 0.42 - 0.5 + 0.08 = 0 at the outer taps and 0.42 + 0.5 + 0.08 = 1 at the
        // centre, so the sinc fades out instead of being cut off.
        const double window = 0.42 - 0.5 * std::cos (2.0 * MathConstants<double>::pi * i / last)
                              + 0.08 * std::cos (4.0 * MathConstants<double>::pi * i / last);
        const int d = i - decimatorCentreTap;
        // At the centre the quotient would be 0 / 0; its limit there is the cut-off fraction
        // itself.
        const double sinc = d == 0 ? cutoffFraction
                                   : std::sin (cutoffFraction * MathConstants<double>::pi * d) / (MathConstants<double>::pi * d);
        const double tap = window * sinc;
        kernel[static_cast<std::size_t> (i)] = tap;
        kernel[static_cast<std::size_t> (last - i)] = tap;
        // The centre tap has no mirror image and counts once, every other tap twice, so sum covers
        // all 127 taps.
        sum += i == decimatorCentreTap ? tap : 2.0 * tap;
    }

    for (auto& tap : kernel)
        tap /= sum;

    // These copies must follow the division by sum, or the stereo routes would filter with a
    // different gain from decimateFir. Tap i fills entries 2i and 2i + 1, one for each side.
    for (std::size_t i = 0; i < kernel.size(); ++i)
        decimatorKernels::tapPairs[2 * i] = decimatorKernels::tapPairs[2 * i + 1] = kernel[i];
    for (std::size_t i = 0; i < decimatorKernels::tapLanes.size(); ++i)
        decimatorKernels::tapLanes[i].fill (kernel[i]);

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

// The caller must have stored its new sample in left and right first, as write does, because that
// sample reaches the pairs only through this loop.
void DecimatorState::rebuildPairs() noexcept
{
    for (std::size_t i = 0; i < static_cast<std::size_t> (decimatorHistorySize); ++i)
        writePairs (i, left[i], right[i]);
    pairsCurrent = true;
}

// Reading left alone is enough once the newest 127 entries match. The 128th may still differ, but
// it lies outside the window and the next write replaces it.
void DecimatorState::rebuildLeftCopies() noexcept
{
    for (std::size_t i = 0; i < static_cast<std::size_t> (decimatorHistorySize); ++i)
        writeLeftCopies (i, left[i]);
    leftCopiesCurrent = true;
}

double decimateFir (const DecimatorHistory& history, int newest) noexcept
{
    const double* x = history.data();
    const double* h = kernel.data();
    const auto pair = [x, newest] (int k) noexcept
    {
        // The mask also wraps negative indices: with newest = 10 and k = 0 the partners are
        // entries 10 and (10 - 126) & 127 = 12. Entry 11, the oldest, is left out.
        return x[(newest - k) & decimatorHistoryMask] + x[(newest - (decimatorKernelSize - 1) + k) & decimatorHistoryMask];
    };

    // Eight partial sums keep the chain of dependent additions short: sum j takes the
    // pairs k = j mod 8, 63 pairs = 7 x 8 + 7.
    double acc[partialSums] {};
    acc[0] = h[decimatorCentreTap] * x[(newest - decimatorCentreTap) & decimatorHistoryMask];
    // In the last round k is 56 and j stops at 6; j = 7 would reach the centre tap, which acc[0]
    // already holds.
    for (int k = 0; k < decimatorCentreTap; k += partialSums)
        for (int j = 0; j < partialSums && k + j < decimatorCentreTap; ++j)
            acc[j] += h[k + j] * pair (k + j);

    // Floating-point addition depends on its order, so changing this grouping here alone would
    // break the bit-exact match with the stereo routes.
    return ((acc[0] + acc[1]) + (acc[2] + acc[3])) + ((acc[4] + acc[5]) + (acc[6] + acc[7]));
}

namespace
{
// Decimation of one side while both hold the same bits.
double decimateOneSidePlain (const DecimatorState& state, int newest) noexcept
{
    return decimateFir (state.left, newest);
}

StereoSample decimateStereoPlain (const double* y, const double* h) noexcept
{
    constexpr int last = decimatorKernelSize - 1;
    double out[2];
    for (int side = 0; side < 2; ++side)
    {
        const auto x = [y, side] (int j) noexcept { return y[2 * j + side]; };
        double acc[partialSums] {};
        acc[0] = h[2 * decimatorCentreTap] * x (decimatorCentreTap);
        // Taps are read at even indices because h is the doubled table.
        for (int k = 0; k < decimatorCentreTap; k += partialSums)
            for (int j = 0; j < partialSums && k + j < decimatorCentreTap; ++j)
                acc[j] += h[2 * (k + j)] * (x (last - k - j) + x (k + j));
        out[side] = ((acc[0] + acc[1]) + (acc[2] + acc[3])) + ((acc[4] + acc[5]) + (acc[6] + acc[7]));
    }
    return { out[0], out[1] };
}

#if ZARVO_AVX2
ZARVO_AVX2_FUNCTION double decimateOneSideAvx2 (const double* older, const double* newer, const double* h) noexcept
{
    return decimatorKernels::oneSideWide (older, newer, h);
}

ZARVO_AVX2_FUNCTION StereoSample decimateStereoAvx2 (const double* older, const double* newer, const double* h) noexcept
{
    return decimatorKernels::stereoSampleOf (decimatorKernels::stereoWide (older, newer, h));
}
#endif
} // namespace

StereoSample decimateStereo (const DecimatorState& state) noexcept
{
    return decimateStereo (state, widestSimdPath());
}

StereoSample decimateStereo (const DecimatorState& state, [[maybe_unused]] SimdPath path) noexcept
{
    using namespace decimatorKernels;
    const int newest = state.newestIndex();

    if (state.sidesMatchOverWindow())
    {
        double out;
#if ZARVO_AVX2
        // An AVX2 request that fails this test still differs from plain, so it takes the SSE2
        // branch where that is built.
        if (path == SimdPath::avx2 && avx2Available)
            out = decimateOneSideAvx2 (oneSideOlder (state, newest), oneSideNewer (state, newest), taps.data());
        else
#endif
#if ZARVO_SSE2
        if (path != SimdPath::plain)
            out = oneSideSse2 (oneSideOlder (state, newest), oneSideNewer (state, newest), taps.data());
        else
#endif
            out = decimateOneSidePlain (state, newest);
        return { out, out };
    }

    // Pair sums, accumulators and their final order are those of decimateFir, so each
    // side comes out the same to the last bit.
#if ZARVO_AVX2
    if (path == SimdPath::avx2 && avx2Available)
        return decimateStereoAvx2 (stereoOlder (state, newest), stereoNewer (state, newest), tapPairs.data());
#endif
#if ZARVO_SSE2
    if (path != SimdPath::plain)
        return stereoSampleOf (stereoSse2 (stereoOlder (state, newest), tapPairs.data()));
#endif
    return decimateStereoPlain (stereoOlder (state, newest), tapPairs.data());
}

} // namespace zarvo
