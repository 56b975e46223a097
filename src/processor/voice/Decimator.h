#pragma once

#include <array>

namespace zarvo
{

constexpr int decimatorKernelSize = 127;
constexpr int decimatorCentreTap = 63;
constexpr int decimatorHistorySize = 128;  // a power of two: indices wrap with a mask
constexpr int decimatorHistoryMask = decimatorHistorySize - 1;
constexpr int oversamplingFactor = 4;

using DecimatorKernel = std::array<double, decimatorKernelSize>;
using DecimatorHistory = std::array<double, decimatorHistorySize>;

struct StereoSample
{
    double left = 0.0;
    double right = 0.0;
};

// The voice's four-times-oversampled output waits here until decimation. Both sides are
// written at one shared index.
struct DecimatorState
{
    DecimatorHistory left {};
    DecimatorHistory right {};

    // The same samples as left/right pairs, each written twice 128 pairs apart: the 127
    // pairs one decimation reads then lie one after another wherever the write index is,
    // and both sides filter together in one pass.
    alignas (32) std::array<double, 4 * decimatorHistorySize> stereo {};

    // The same pairs again with time running backwards (entry i at pair 127 - i, and 128
    // pairs further): the newer half of a decimation's window then also lies in a row
    // from its newest entry on, so both halves load front to back.
    alignas (32) std::array<double, 4 * decimatorHistorySize> stereoReversed {};

    int writeIndex = 0;

    void reset() noexcept
    {
        left.fill (0.0);
        right.fill (0.0);
        stereo.fill (0.0);
        stereoReversed.fill (0.0);
        writeIndex = 0;
    }

    void write (double leftSample, double rightSample) noexcept
    {
        const auto i = static_cast<std::size_t> (writeIndex);
        left[i] = leftSample;
        right[i] = rightSample;
        stereo[2 * i] = leftSample;
        stereo[2 * i + 1] = rightSample;
        stereo[2 * (i + decimatorHistorySize)] = leftSample;
        stereo[2 * (i + decimatorHistorySize) + 1] = rightSample;
        const auto r = static_cast<std::size_t> (decimatorHistoryMask) - i;
        stereoReversed[2 * r] = leftSample;
        stereoReversed[2 * r + 1] = rightSample;
        stereoReversed[2 * (r + decimatorHistorySize)] = leftSample;
        stereoReversed[2 * (r + decimatorHistorySize) + 1] = rightSample;
        writeIndex = (writeIndex + 1) & decimatorHistoryMask;
    }

    int newestIndex() const noexcept { return (writeIndex - 1) & decimatorHistoryMask; }
};

// Fills the process-wide Blackman-windowed sinc kernel (pass band to 0.45 of the output
// rate, unity gain at 0 Hz) and returns it. It runs during static initialisation of the
// program; calling it again rewrites the same values and is only ever done off the audio
// thread.
const DecimatorKernel& buildDecimatorKernel() noexcept;

// The kernel built by buildDecimatorKernel; read-only on the audio thread.
const DecimatorKernel& decimatorKernel() noexcept;

// One low-pass filtered sample of the history, centred 63 entries behind `newest`. The
// kernel is symmetric, so 63 pair sums and the centre tap replace the full convolution.
double decimateFir (const DecimatorHistory& history, int newest) noexcept;

// Both sides of the state at its newest entry; each side equals decimateFir of its
// history to the last bit.
StereoSample decimateStereo (const DecimatorState& state) noexcept;

} // namespace zarvo
