#pragma once

#include "dsp/MathConstants.h"
#include "effects/kernels/common/LongBuffers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace zarvo
{

// A short buffer read by two heads half a window apart whose raised-cosine gains sum to
// one: the pitch shifter of the Delay repeats and the octave of the Shimmer reverb.
struct TwoHeadShifter
{
    std::vector<float> samples;
    std::int32_t writePosition = 0;
    double phase = 0.0;
    // As DelayLine::staleFrom: samples from here on read as silence.
    std::int32_t staleFrom = 0;

    // Message thread: the only place that allocates.
    void setSize (std::size_t size)
    {
        samples.assign (size, 0.0f);
        staleFrom = static_cast<std::int32_t> (samples.size());
    }

    void reset (double startPhase) noexcept
    {
        std::fill (samples.begin(), samples.end(), 0.0f);
        writePosition = 0;
        staleFrom = static_cast<std::int32_t> (samples.size());
        phase = startPhase;
    }

    void listAsLongBuffer (LongBufferVisitor& visitor, std::uint32_t records) noexcept
    {
        visitor.visitMarked (records, samples, staleFrom);
    }

    // Writes x, moves both heads by (1 - ratio) / window per sample and returns their
    // blend. Delays count from the sample just written (delay 0), so a head at q sits
    // q * window samples behind the input.
    float process (float x, double windowSeconds, double sampleRate, double ratio) noexcept
    {
        const auto n = (std::int32_t) samples.size();
        if (n == 0)
            return x;

        writeMarked (samples, staleFrom, writePosition, x);

        const double window = std::min (windowSeconds * sampleRate, (double) (n - 4));
        if (! (window > 0.0)) // a rate of 0 or NaN would send the heads outside the buffer
            return x;
        phase += (1.0 - ratio) / window;
        phase -= std::floor (phase);

        // The second head sits half a cycle on, so its raised cosine is the first one's
        // complement: one cosine serves both.
        const double cosine = std::cos (MathConstants<double>::twoPi * phase);
        double second = phase + 0.5;
        second -= std::floor (second);
        const auto gainFirst = (float) (0.5 - 0.5 * cosine);
        const auto gainSecond = (float) (0.5 + 0.5 * cosine);
        float sum = gainFirst * readBehind (phase * window);
        sum += gainSecond * readBehind (second * window);

        if (++writePosition >= n)
            writePosition = 0;
        return sum;
    }

private:
    float readBehind (double delay) const noexcept
    {
        const auto n = (std::int32_t) samples.size();
        const auto i = (std::int32_t) delay;
        const double t = delay - i;
        // Heads stay within the window, at most n - 4 behind, so one wrap is enough.
        const auto at = [&] (std::int32_t k) {
            if (k < 0)
                k += n;
            else if (k >= n)
                k -= n;
            return (double) heardSample (samples, staleFrom, k);
        };
        const std::int32_t base = writePosition - i;
        const double y0 = at (base), y1 = at (base - 1), yn = at (base + 1), y2 = at (base - 2);
        // Catmull-Rom from y0 towards the older y1, written as four weights for a short
        // dependency chain.
        const double t2 = t * t, t3 = t2 * t;
        const double wn = t2 - 0.5 * (t + t3);
        const double w0 = 1.0 - 2.5 * t2 + 1.5 * t3;
        const double w1 = 0.5 * t + 2.0 * t2 - 1.5 * t3;
        const double w2 = 0.5 * (t3 - t2);
        return (float) ((wn * yn + w0 * y0) + (w1 * y1 + w2 * y2));
    }
};

} // namespace zarvo
