#pragma once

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

    // Sizes the line to n zeros at the given rate, write position 0. Allocates.
    void setSize (int n, double rate);

    // Zeroes the samples and the write position; size and rate stay.
    void clear() noexcept;

    // Writes one sample at the write position and advances it.
    void push (float x) noexcept
    {
        if (samples.empty())
            return;
        samples[static_cast<std::size_t> (writePosition)] = x;
        if (++writePosition >= static_cast<std::int32_t> (samples.size()))
            writePosition = 0;
    }

    // Four-point Catmull-Rom read; the delay is held to 1 .. size − 4 samples. An empty
    // line reads 0.
    float readCubic (double seconds) const noexcept;
    float readCubicMs (double milliseconds) const noexcept;

    // The same read with the delay already in samples.
    float readCubicSamples (double delaySamples) const noexcept;

    // Twelve taps spread evenly from centre − spread/2 to centre + spread/2 ms (never under
    // 0.15 ms); the fractional part of the position scans across them, blending each pair of
    // neighbours at equal power and wrapping from the longest tap back to the shortest.
    float readScannerTaps (double position, double centreMs, double spreadMs) const noexcept;
};

// Equal-power dry/wet blend: amount 0 gives the dry pair, 1 the wet pair.
void equalPowerCrossfade (float dryLeft, float dryRight, float wetLeft, float wetRight,
                          float amount, float& outLeft, float& outRight) noexcept;

} // namespace zarvo
