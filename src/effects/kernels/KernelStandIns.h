/*
 * Holds one slot's settings, a circular delay memory and a constant-power dry/wet mix. A caller
 * sizes the delay line's buffer and sets its rate, then pushes samples and reads back at
 * fractional delays. Reads leave the line unchanged, so several taps can share one write position.
 */
#pragma once

// Stand-ins for the slot engine's record and shared building blocks, so the Delay and
// Reverb kernels build before the engine lands. Signatures and field orders follow the
// engine's; delete this file once the engine's headers are in.

#include "effects/catalogue/EffectTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace zarvo
{

struct EffectSlotParameters
{
    InstrumentEffectType type = InstrumentEffectType::None;
    std::int32_t model = 0;
    float mix = 0.0f;
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f, e = 0.0f, f = 0.0f, g = 0.0f, h = 0.0f;
    float i = 0.0f, j = 0.0f, k = 0.0f, l = 0.0f, m = 0.0f, n = 0.0f, o = 0.0f, p = 0.0f;
    std::int32_t tempoSync = 0;
};

struct DelayLine
{
    // Sized from outside; after shrinking it, call clear() so writePosition stays below its size.
    std::vector<float> samples;
    std::int32_t writePosition = 0;
    double sampleRate = 44100.0;

    void clear() noexcept
    {
        std::fill (samples.begin(), samples.end(), 0.0f);
        writePosition = 0;
    }

    void push (float x) noexcept
    {
        if (samples.empty())
            return;
        samples[(size_t) writePosition] = x;
        if (++writePosition >= (std::int32_t) samples.size())
            writePosition = 0;
    }

    float readCubic (double seconds) const noexcept
    {
        const auto n = (std::int32_t) samples.size();
        if (n == 0)
            return 0.0f;
        double d = seconds * sampleRate;
        // Keeps all four points inside the buffer. The upper limit is tested first, so it wins
        // over the minimum of 1 in very short buffers.
        if (d > n - 4)
            d = n - 4;
        else
            d = std::max (d, 1.0);
        const auto i = (std::int32_t) d;
        const double t = d - i;
        const auto at = [&] (std::int32_t k) {
            k %= n;
            if (k < 0)
                k += n;
            return (double) samples[(size_t) k];
        };
        // writePosition is the next slot to write, so a delay of 1 is the newest sample. A delay
        // of 2.25 gives i = 2, t = 0.25: a quarter of the way from y0 towards the older y1.
        const std::int32_t base = writePosition - i;
        const double y0 = at (base), y1 = at (base - 1), yn = at (base + 1), y2 = at (base - 2);
        const double a1 = 0.5 * (y1 - yn);
        const double a2 = yn - 2.5 * y0 + 2.0 * y1 - 0.5 * y2;
        const double a3 = 1.5 * (y0 - y1) + 0.5 * (y2 - yn);
        return (float) (((a3 * t + a2) * t + a1) * t + y0);
    }

    float readCubicMs (double milliseconds) const noexcept { return readCubic (milliseconds * 0.001); }
};

// Squared gains sum to 1: amount 0.5 scales both sides by about 0.707. Inputs are copies, so the
// outputs may overwrite the caller's dry or wet variables.
inline void equalPowerCrossfade (float dryLeft, float dryRight, float wetLeft, float wetRight, float amount,
                                 float& outLeft, float& outRight) noexcept
{
    const float a = std::clamp (amount, 0.0f, 1.0f) * 1.5707964f;
    const float c = std::cos (a), s = std::sin (a);
    outLeft = s * wetLeft + c * dryLeft;
    outRight = s * wetRight + c * dryRight;
}

} // namespace zarvo
