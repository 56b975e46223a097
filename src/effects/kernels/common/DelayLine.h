#pragma once

#include "effects/kernels/common/LongBuffers.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace zarvo
{

// One channel of delay memory. Only setSize allocates (prepare paths); every other
// member is audio-thread safe.
struct DelayLine
{
    std::vector<float> samples;
    std::int32_t writePosition = 0; // next slot written, so also the oldest sample
    double sampleRate = 44100.0;
    // Samples from here on still hold sound from before the last reset and read as silence
    // (see LongBufferVisitor::visitMarked); the size when every sample counts.
    std::int32_t staleFrom = 0;

    // Sizes the line to n zeros at the given rate, write position 0. Allocates.
    void setSize (int n, double rate);

    // Zeroes the samples and the write position; size and rate stay.
    void clear() noexcept;

    // Writes one sample at the write position and advances it.
    void push (float x) noexcept
    {
        if (samples.empty())
            return;
        writeMarked (samples, staleFrom, writePosition, x);
        if (++writePosition >= static_cast<std::int32_t> (samples.size()))
            writePosition = 0;
    }

    // Hands the samples to a visitor of long buffers as a marked buffer.
    void listAsLongBuffer (LongBufferVisitor& visitor, std::uint32_t records) noexcept
    {
        visitor.visitMarked (records, samples, staleFrom);
    }

    // Four-point Catmull-Rom read; the delay is held to 1 .. size − 4 samples. An empty
    // line reads 0.
    float readCubic (double seconds) const noexcept { return readCubicSamples (seconds * sampleRate); }
    float readCubicMs (double milliseconds) const noexcept { return readCubicSamples (milliseconds * 0.001 * sampleRate); }

    // readCubicMs of two lines at once, the same bits as two calls: kernels that read a left
    // and a right line every sample do both reads' arithmetic side by side.
    static void readCubicMsPair (const DelayLine& a, double msA, const DelayLine& b, double msB,
                                 float& outA, float& outB) noexcept;

    // The same read with the delay already in samples. Inline: kernels call it up to a dozen
    // times a sample.
    float readCubicSamples (double delaySamples) const noexcept
    {
        const auto n = static_cast<std::int32_t> (samples.size());
        if (n < 5)
            return readCubicShortLine (delaySamples);

        double d = delaySamples;
        if (d > static_cast<double> (n - 4))
            d = static_cast<double> (n - 4);
        else if (! (d >= 1.0)) // NaN falls to the lower bound
            d = 1.0;

        const double whole = std::trunc (d);
        const double t = d - whole;

        const auto taps = tapValues (cubicTapIndices (static_cast<std::int32_t> (whole), n));
        return cubicFromTaps (taps.base, taps.older, taps.newer, taps.oldest, t);
    }

    // The four ring positions a cubic read takes for a whole delay of 1 .. n − 4 samples:
    // the base lies within one line length below the write position and its neighbours step
    // across the ends one at a time.
    struct CubicTaps
    {
        std::int32_t base, newer, older, oldest;
    };

    // The samples at the four positions as a read hears them.
    struct CubicTapValues
    {
        float base, newer, older, oldest;
    };

    CubicTapValues tapValues (CubicTaps at) const noexcept
    {
        const float* x = samples.data();
        if (! holdsStaleHistory (samples, staleFrom))
            return { x[at.base], x[at.newer], x[at.older], x[at.oldest] };
        return { heard (at.base), heard (at.newer), heard (at.older), heard (at.oldest) };
    }

    // One sample as a read hears it: stale history is silence.
    float heard (std::int32_t index) const noexcept { return heardSample (samples, staleFrom, index); }

    CubicTaps cubicTapIndices (std::int32_t wholeDelay, std::int32_t n) const noexcept
    {
        std::int32_t j = writePosition - wholeDelay;
        if (j < 0)
            j += n;
        const std::int32_t older = j == 0 ? n - 1 : j - 1;
        return { j, j + 1 == n ? 0 : j + 1, older, older == 0 ? n - 1 : older - 1 };
    }

    // Twelve taps spread evenly from centre − spread/2 to centre + spread/2 ms (never under
    // 0.15 ms); the fractional part of the position scans across them, blending each pair of
    // neighbours at equal power and wrapping from the longest tap back to the shortest.
    float readScannerTaps (double position, double centreMs, double spreadMs) const noexcept;

    // The same twelve taps as delays in samples at this line's rate, for callers that keep
    // them while the centre and spread stay; readScannerTapsAt then reads what
    // readScannerTaps does, bit for bit, without forming the delays again.
    struct ScannerTapDelays
    {
        double samples[12] {};
        // Each delay as readCubicSamples splits it (held to 1 .. size − 4) for a line of
        // `lineSize` samples; other sizes read from `samples`.
        std::int32_t whole[12] {};
        double fraction[12] {};
        std::int32_t lineSize = -1;
    };
    void getScannerTapDelays (double centreMs, double spreadMs, ScannerTapDelays& delays) const noexcept;
    float readScannerTapsAt (double position, const ScannerTapDelays& delays) const noexcept;

private:
    float readHeldCubic (const ScannerTapDelays& delays, int tap) const noexcept;

    // Lines shorter than 5 samples (and empty ones) take the general path.
    float readCubicShortLine (double delaySamples) const noexcept;

    static float cubicFromTaps (double y0, double y1, double yn, double y2, double t) noexcept
    {
        const double a1 = 0.5 * (y1 - yn);
        const double a2 = yn - 2.5 * y0 + 2.0 * y1 - 0.5 * y2;
        const double a3 = 1.5 * (y0 - y1) + 0.5 * (y2 - yn);
        return static_cast<float> (((a3 * t + a2) * t + a1) * t + y0);
    }
};

// Equal-power dry/wet blend: amount 0 gives the dry pair, 1 the wet pair.
void equalPowerCrossfade (float dryLeft, float dryRight, float wetLeft, float wetRight,
                          float amount, float& outLeft, float& outRight) noexcept;

} // namespace zarvo
