/*
 * Pans the mono sum of the input between the sides with an LFO, one sample per call. processPanner
 * advances the phase, shapes it into an LFO value, has pannerPosition turn that into a position,
 * and glides the two gains and the crossfeed toward the values this gives. A reset zeroes these
 * three, so the wet signal fades in from silence.
 */
#include "effects/kernels/spatial/PannerKernel.h"

#include "dsp/MathConstants.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
constexpr double lowHz = 0.03, highHz = 8.0;
}

void resetPannerState (PannerState& state, double sampleRate) noexcept
{
    state.phase = 0.0;
    state.sampleRate = sampleRate;
    state.gainLeft = state.gainRight = state.crossfeed = 0.0f;
}

double pannerRateHz (const EffectSlotParameters& p, float tempoBpm) noexcept
{
    return syncableRateHz (p.a, p.e >= 50.0f, tempoBpm, lowHz, highHz);
}

float pannerPosition (const EffectSlotParameters& p, float v) noexcept
{
    // B and G scale the swing and H moves its centre by up to ±0.7. With fractions 1, 0.5 and 0.75
    // and v = 1, the position is 0.5 + 0.35 = 0.85.
    return std::clamp (letterFraction (p.b) * v * letterFraction (p.g) + (letterFraction (p.h) - 0.5f) * 1.4f, -1.0f, 1.0f);
}

void processPanner (PannerState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate, float tempoBpm) noexcept
{
    state.sampleRate = sampleRate;
    // The exponential is only worked out when the rate changes; coefficientRate starts at 0, so
    // the first call forms it.
    if (sampleRate != state.coefficientRate)
    {
        state.coefficientRate = sampleRate;
        state.smoothing = 1.0f - std::exp (-1.0f / std::max (static_cast<float> (sampleRate) * 0.001f, 1.0f));
    }

    const double rate = cachedSyncableRateHz (state.freeRate, p.a, p.e >= 50.0f, tempoBpm, lowHz, highHz);
    state.phase += MathConstants<double>::twoPi * rate / sampleRate;
    state.phase -= std::floor (state.phase / MathConstants<double>::twoPi) * MathConstants<double>::twoPi;
    if (! std::isfinite (state.phase))
        state.phase = 0.0;

    // Shape choices round halves away from zero.
    const int shape = std::clamp (roundHalfAwayFromZero (static_cast<double> (letterFraction (p.d) * 4.0f)), 0, 4);
    const float position = pannerPosition (p, pannerShape (shape, state.phase));
    // Maps -1..1 to 0..pi/2. With the root2 factor the centre gives a gain of 1 on both sides, and
    // a hard pan gives 1.414 and 0.
    const float theta = (position + 1.0f) * 0.78539819f;
    const float root2 = std::sqrt (2.0f);

    const float k = state.smoothing;
    state.gainLeft += k * (std::cos (theta) * root2 - state.gainLeft);
    state.gainRight += k * (std::sin (theta) * root2 - state.gainRight);
    state.crossfeed += k * (letterFraction (p.i) * 0.35f - state.crossfeed);

    const float mono = (left + right) * 0.5f;
    const float c = state.crossfeed;
    const float wetL = state.gainLeft * mono * (1.0f - c) + c * left;
    const float wetR = state.gainRight * mono * (1.0f - c) + c * right;

    const float w = std::clamp (mix, 0.0f, 1.0f);
    left = w * wetL + (1.0f - w) * left;
    right = w * wetR + (1.0f - w) * right;
}

} // namespace zarvo
