/*
 * Supplies the slow movement of the creative models and the output mix some of them hold.
 * EvolutionClock gets its phase step here, while CreativeMotionSource::next blends a sine, a
 * smoothed random walk and a note-driven bump into one value per sample. Costly coefficients are
 * cached behind NaN keys, so the first call computes them.
 */
#include "effects/kernels/creative/CreativeKernels.h"

#include "dsp/MathConstants.h"
#include "effects/kernels/creative/CreativeBlocks.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{
using namespace creative;

void EvolutionClock::renewStep (float time) noexcept
{
    cachedTime = time;
    cachedRate = sampleRate;
    // Maps 0..100% to 2..30 s. At 50% and 48 kHz the period is 16 s and the step 1/768000.
    const double period = std::max (0.25, pct (time) * 28.0 + 2.0);
    step = 1.0 / (period * sampleRate);
}

void CreativeMotionSource::reset (double rate) noexcept
{
    sampleRate = rate;
    lfoPhase = 0.0;
    bump = 0.0f;
    smoothedRandom = 0.0f;
    randomTarget = 0.0f;
    generator = motionSeed;
    countdown = 1;
    // next() compares only the speed, so this NaN is what carries a new sample rate into the
    // smoothing and the draw period.
    cachedSpeed = std::numeric_limits<float>::quiet_NaN();
}

void CreativeCrossfade::apply (float dryLeft, float dryRight, float wetLeft, float wetRight, float mixAmount,
                               float& left, float& right) noexcept
{
    if (! (mixAmount == mix))
    {
        mix = mixAmount;
        // Mix 0..1 becomes a quarter turn, so the squares of the gains add up to 1; at 0.5 both
        // are about 0.707.
        const float a = std::clamp (mixAmount, 0.0f, 1.0f) * 1.5707964f;
        dry = std::cos (a);
        wet = std::sin (a);
    }
    left = wet * wetLeft + dry * dryLeft;
    right = wet * wetRight + dry * dryRight;
}

float CreativeMotionSource::next (float speedPercent, float amountPercent, const NoteActivityInfo& activity) noexcept
{
    const float speed = clampPercent (speedPercent);
    if (! (speed == cachedSpeed))
    {
        cachedSpeed = speed;
        // LFO frequency in Hz, from 0.015 to 2. At 2 Hz the smoothing time is about 0.4 s and a
        // target lasts 1/1.3 s, or 36923 samples at 48 kHz.
        cachedRate = pct (speed) * 1.985 + 0.015;
        const double tau = (0.65 / (cachedRate + 0.05) + 0.08) * sampleRate;
        cachedSmoothing = 1.0f - std::exp (-1.0f / static_cast<float> (tau));
        cachedPeriod = std::max (1, static_cast<std::int32_t> (std::trunc (sampleRate / std::max (0.02, cachedRate * 0.65))));
    }

    lfoPhase += cachedRate * MathConstants<double>::twoPi / sampleRate;
    if (lfoPhase >= MathConstants<double>::twoPi)
        lfoPhase -= MathConstants<double>::twoPi;

    // A speed change leaves the running countdown alone, so the new period starts with the next
    // draw.
    if (--countdown < 1)
    {
        randomTarget = static_cast<float> (2.0 * unitDraw (generator) - 1.0);
        countdown = cachedPeriod;
    }

    smoothedRandom += cachedSmoothing * (randomTarget - smoothedRandom);

    // A note adds 0.65 to 1.0 by velocity and a full release takes off 0.75. The decay is counted
    // in samples, halving the bump in about 866.
    if (activity.noteStarted)
        bump += std::clamp (activity.newestVelocity, 0.0f, 1.0f) * 0.35f + 0.65f;
    if (activity.allReleased)
        bump -= 0.75f;
    bump = std::clamp (bump * 0.9992f, -1.0f, 1.0f);

    // The inline sine (within an ulp or two of the library's) saves a call every sample.
    const double sine = sinRadians (lfoPhase);
    // The weights add up to 1, which keeps the sum within ±1 before the amount scales it.
    return static_cast<float> ((sine * 0.45 + static_cast<double> (smoothedRandom) * 0.35
                                + static_cast<double> (bump) * 0.2)
                               * pct (amountPercent));
}

} // namespace zarvo
