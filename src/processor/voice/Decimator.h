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

// The voice's four-times-oversampled output waits here until decimation. Both sides are
// written at one shared index.
struct DecimatorState
{
    DecimatorHistory left {};
    DecimatorHistory right {};
    int writeIndex = 0;

    void reset() noexcept
    {
        left.fill (0.0);
        right.fill (0.0);
        writeIndex = 0;
    }

    void write (double leftSample, double rightSample) noexcept
    {
        left[static_cast<std::size_t> (writeIndex)] = leftSample;
        right[static_cast<std::size_t> (writeIndex)] = rightSample;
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

} // namespace zarvo
