#pragma once

#include "dsp/SimdSupport.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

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

    // The left side alone, forwards and backwards, each written twice 128 entries apart:
    // while both sides are the same, one pass over these serves both.
    alignas (32) std::array<double, 2 * decimatorHistorySize> leftForwards {};
    alignas (32) std::array<double, 2 * decimatorHistorySize> leftReversed {};

    int writeIndex = 0;

    // How many of the newest entries hold the same bits on both sides (at most 128). A
    // lone voice without stereo width writes the same to both, and the decimation then
    // runs once.
    int sameSidesRun = decimatorHistorySize;

    // Whether the pairs and the left copies hold every entry of the plain histories. Each
    // write knows which of them its decimation reads (the left copies while the sides
    // match over the window, else the pairs) and keeps only that set; the other goes
    // stale and is rebuilt from the plain histories when the sides part or meet again.
    bool pairsCurrent = true;
    bool leftCopiesCurrent = true;

    void reset() noexcept
    {
        left.fill (0.0);
        right.fill (0.0);
        stereo.fill (0.0);
        stereoReversed.fill (0.0);
        leftForwards.fill (0.0);
        leftReversed.fill (0.0);
        writeIndex = 0;
        sameSidesRun = decimatorHistorySize;
        pairsCurrent = true;
        leftCopiesCurrent = true;
    }

    // Counts `entries` more entries with the same bits on both sides, or (when any of them
    // differs) starts the count again.
    void countSameSides (bool same, int entries = 1) noexcept
    {
        sameSidesRun = same ? std::min (sameSidesRun + entries, decimatorHistorySize) : 0;
    }

    void write (double leftSample, double rightSample) noexcept
    {
        const auto i = static_cast<std::size_t> (writeIndex);
        left[i] = leftSample;
        right[i] = rightSample;
        countSameSides (sameBits (leftSample, rightSample));
        if (sidesMatchOverWindow())
        {
            if (leftCopiesCurrent)
                writeLeftCopies (i, leftSample);
            else
                rebuildLeftCopies();
            pairsCurrent = false;
        }
        else
        {
            if (pairsCurrent)
                writePairs (i, leftSample, rightSample);
            else
                rebuildPairs();
            leftCopiesCurrent = false;
        }
        writeIndex = (writeIndex + 1) & decimatorHistoryMask;
    }

    void writePairs (std::size_t i, double leftSample, double rightSample) noexcept
    {
        stereo[2 * i] = leftSample;
        stereo[2 * i + 1] = rightSample;
        stereo[2 * (i + decimatorHistorySize)] = leftSample;
        stereo[2 * (i + decimatorHistorySize) + 1] = rightSample;
        const auto r = static_cast<std::size_t> (decimatorHistoryMask) - i;
        stereoReversed[2 * r] = leftSample;
        stereoReversed[2 * r + 1] = rightSample;
        stereoReversed[2 * (r + decimatorHistorySize)] = leftSample;
        stereoReversed[2 * (r + decimatorHistorySize) + 1] = rightSample;
    }

    void writeLeftCopies (std::size_t i, double leftSample) noexcept
    {
        const auto r = static_cast<std::size_t> (decimatorHistoryMask) - i;
        leftForwards[i] = leftForwards[i + decimatorHistorySize] = leftSample;
        leftReversed[r] = leftReversed[r + decimatorHistorySize] = leftSample;
    }

    // Every entry again from the plain histories; out of line, as it runs only when the
    // sides part or meet.
    void rebuildPairs() noexcept;
    void rebuildLeftCopies() noexcept;

    // Equal values are not enough: 0 and -0 compare equal but can decimate to different bits.
    static bool sameBits (double a, double b) noexcept
    {
        std::uint64_t x, y;
        std::memcpy (&x, &a, sizeof (x));
        std::memcpy (&y, &b, sizeof (y));
        return x == y;
    }

    // Whether the 127 entries of the next decimation hold the same bits on both sides.
    bool sidesMatchOverWindow() const noexcept { return sameSidesRun >= decimatorKernelSize; }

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
// history to the last bit. While both sides hold the same bits over the whole window,
// one side is filtered and copied to the other.
StereoSample decimateStereo (const DecimatorState& state) noexcept;

// The same on a given path; a path this build or CPU lacks falls back to a narrower one.
StereoSample decimateStereo (const DecimatorState& state, SimdPath path) noexcept;

} // namespace zarvo
