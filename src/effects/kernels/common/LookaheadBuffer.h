#pragma once

#include "effects/kernels/common/LongBuffers.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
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
    // Each channel's mark (LongBufferVisitor::visitMarked). Both channels are pushed in step,
    // so everything from the lower mark on reads as silence in both.
    std::int32_t leftStaleFrom = 0, rightStaleFrom = 0;

    // Sizes both channels to max(trunc(sampleRate * seconds) + 8, 32) zeros.
    void prepare (double newSampleRate, double seconds);

    void clear() noexcept;
    void push (float leftSample, float rightSample) noexcept
    {
        const int n = size();
        if (n == 0)
            return;

        writeMarked (left, leftStaleFrom, writeIndex, leftSample);
        writeMarked (right, rightStaleFrom, writeIndex, rightSample);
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
        return { heardSample (left, heardTo(), index), heardSample (right, heardTo(), index) };
    }

    void listAsLongBuffers (LongBufferVisitor& visitor, std::uint32_t records) noexcept
    {
        visitor.visitMarked (records, left, leftStaleFrom);
        visitor.visitMarked (records, right, rightStaleFrom);
    }

    // Ring samples from here on read as silence.
    std::int32_t heardTo() const noexcept { return std::min (leftStaleFrom, rightStaleFrom); }

    // Fractional read of `channel` (left or right of this buffer), delay in samples
    // clamped to 0..size-4.
    float readCubic (const std::vector<float>& channel, double delay) const noexcept;

    int size() const noexcept { return static_cast<int> (left.size()); }
};

} // namespace zarvo
