#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace zarvo
{

// Stereo ring through which every delay-compensated stage runs (the lookahead limiters,
// the Haas and time-alignment utilities and the master output limiter). All users share
// this index arithmetic: push the new pair first, then read, so a delay of d returns the
// input of d samples ago.
//
// prepare is the only operation that sizes memory and belongs on prepareToPlay paths;
// every reset or sleep path calls clear, which zeroes in place. Audio thread only.
struct LookaheadBuffer
{
    struct Frame
    {
        float left = 0.0f;
        float right = 0.0f;
    };

    double sampleRate = 0.0;
    std::vector<float> left;
    std::vector<float> right;
    int writeIndex = 0;  // where the next push goes: the oldest sample of the ring

    // Sizes both channels to max(trunc(sampleRate * seconds) + 8, 32) zeros.
    void prepare (double newSampleRate, double seconds);

    void clear() noexcept;
    void push (float leftSample, float rightSample) noexcept
    {
        const int n = size();
        if (n == 0)
            return;

        left[static_cast<size_t> (writeIndex)] = leftSample;
        right[static_cast<size_t> (writeIndex)] = rightSample;
        if (++writeIndex >= n)
            writeIndex = 0;
    }

    // The pair pushed `delay` pushes before the newest; delay clamped to 0..size-1.
    Frame readDelayed (int delay) const noexcept
    {
        const int n = size();
        if (n == 0)
            return {};

        delay = std::clamp (delay, 0, n - 1);
        int index = writeIndex - 1 - delay;
        if (index < 0)
            index += n;
        return { left[static_cast<size_t> (index)], right[static_cast<size_t> (index)] };
    }

    // Fractional read of `channel` (left or right of this buffer), delay in samples
    // clamped to 0..size-4.
    float readCubic (const std::vector<float>& channel, double delay) const noexcept;

    int size() const noexcept { return static_cast<int> (left.size()); }
};

} // namespace zarvo
