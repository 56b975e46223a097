/*
 * Computes one gain per stereo sample from the louder channel and applies it to both, which keeps
 * the stereo balance. The level passes through an envelope, a dB gain curve and a second smoother
 * before it scales the audio. Envelope and gain carry over between calls, so samples must arrive
 * in order, after a reset that sets the rate.
 */
#include "effects/kernels/dynamics/CompressorKernel.h"

#include "effects/kernels/dynamics/DynamicsMath.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

void resetCompressorState (CompressorState& state, double sampleRate) noexcept
{
    state.sampleRate = sampleRate;
    state.envelope = 0.0f;
    state.gain = 1.0f;
}

namespace
{
// Output level of the gain computer for an input level, all in dB; a knee under 0.01 dB is
// the hard knee.
float compressorOutputLevel (float level, float threshold, float ratio, float knee) noexcept
{
    if (knee < 0.01f)
        return level > threshold ? threshold + (level - threshold) / ratio : level;

    if (level < threshold - knee * 0.5f)
        return level;
    if (level > threshold + knee * 0.5f)
        return threshold + (level - threshold) / ratio;

    // The parabola meets both straight lines at the knee edges: over is 0 at the lower edge and
    // equals knee at the upper. With threshold -12, ratio 2, knee 12 and level -12, over is 6 and
    // the result is -12.75 dB.
    const float over = level - threshold + knee * 0.5f;
    return level + (1.0f / ratio - 1.0f) * over * over / (2.0f * knee);
}
} // namespace

void processCompressor (CompressorState& state, float& left, float& right, const EffectSlotParameters& parameters, float mix) noexcept
{
    const float t = percentFraction (parameters.a);
    const float b = clampPercent (parameters.b);
    const float attackTime = 0.001f + 0.00099f * clampPercent (parameters.c);
    const float releaseTime = 0.02f + 0.0048f * clampPercent (parameters.d);
    const float knee = 0.24f * clampPercent (parameters.e);
    const float threshold = -12.0f - 30.0f * t;
    const float ratio = 2.0f + 10.0f * t;

    const double fs = std::max (state.sampleRate, 1.0);
    const float attack = static_cast<float> (1.0 - std::exp (-1.0 / (static_cast<double> (attackTime) * fs)));
    const float release = static_cast<float> (1.0 - std::exp (-1.0 / (static_cast<double> (releaseTime) * fs)));

    const float x = std::max (std::abs (left), std::abs (right));
    state.envelope += (x - state.envelope) * (x > state.envelope ? attack : release);

    const float level = std::max (20.0f * std::log10 (std::max (state.envelope, 0.000001f)), -100.0f);
    const float gainDb = compressorOutputLevel (level, threshold, ratio, knee) - level + 8.0f * t + (b - 50.0f) * 0.24f;
    const float target = dynamicsDbToGain (gainDb);
    // The same two times smooth a second time here; a falling gain takes the attack.
    state.gain += (target - state.gain) * (target < state.gain ? attack : release);

    const float m = wetShare (mix);
    left = state.gain * left * m + (1.0f - m) * left;
    right = state.gain * right * m + (1.0f - m) * right;
}

} // namespace zarvo
