#include "effects/kernels/delay/DelayKernel.h"

#include "effects/kernels/common/OnePole.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{
namespace
{
constexpr double pitchBufferSeconds = 0.14;
constexpr double pitchWindowSeconds = 0.075;

struct DelayTap
{
    double baseRatio;
    double patternRatio;
    double rightSkew; // right tap time grows by rightSkew * spread
};

// Tap Pattern slides every tap from its base ratio to its pattern ratio.
constexpr DelayTap delayTaps[] = {
    { 0.5,  0.333, -0.012 },
    { 0.75, 0.667,  0.015 },
    { 1.0,  1.0,   -0.012 },
    { 1.5,  1.333,  0.015 },
};

// Letter percentages are taken in double and then rounded once to float.
double percent (float letter) noexcept { return (double) clampPercent (letter) / 100.0; }
float percentF (float letter) noexcept { return (float) percent (letter); }

int lineSize (double sampleRate) noexcept
{
    // About 6.5 s plus headroom for the interpolator at any rate.
    return (int) std::max (16.0, 16.0 + std::trunc (6.5 * sampleRate));
}
} // namespace

void prepareDelayState (DelayState& state, double sampleRate)
{
    state.lineLeft.setSize (lineSize (sampleRate), sampleRate);
    state.lineRight.setSize (lineSize (sampleRate), sampleRate);
    const auto pitchSize = (std::size_t) std::max (512.0, std::trunc (pitchBufferSeconds * sampleRate));
    state.pitchLeft.setSize (pitchSize);
    state.pitchRight.setSize (pitchSize);
    resetDelayState (state, sampleRate);
}

void resetDelayState (DelayState& state, double sampleRate) noexcept
{
    state.sampleRate = sampleRate;
    state.lineLeft.sampleRate = state.lineRight.sampleRate = sampleRate;
    state.lineLeft.clear();
    state.lineRight.clear();
    state.dampingLeft = state.dampingRight = 0.0f;
    state.tapDampingLeft = state.tapDampingRight = 0.0f;
    // The right shifter starts half a cycle on, so the channels never crossfade together.
    state.pitchLeft.reset (0.0);
    state.pitchRight.reset (0.5);
    // The coefficients stay: they hold for the letters and rate they are keyed by, and
    // working them out again would fall on the block that wakes the slot, when the maths
    // library's code has long gone cold.
}

void listDelayLongBuffers (DelayState& state, LongBufferVisitor& visitor) noexcept
{
    state.lineLeft.listAsLongBuffer (visitor, LongBufferVisitor::allRecords);
    state.lineRight.listAsLongBuffer (visitor, LongBufferVisitor::allRecords);
    state.pitchLeft.listAsLongBuffer (visitor, LongBufferVisitor::allRecords);
    state.pitchRight.listAsLongBuffer (visitor, LongBufferVisitor::allRecords);
}

void processDelay (DelayState& state, float& left, float& right, const EffectSlotParameters& parameters,
                   float mix, double sampleRate, double timeSeconds) noexcept
{
    const float xL = left, xR = right;

    // Both reads come before this sample's write, so a delay of d reads d samples back.
    const float tapL = state.lineLeft.readCubic (timeSeconds);
    const float tapR = state.lineRight.readCubic (timeSeconds);

    auto& cached = state.coefficients;
    if (! (cached.dampingLetter == parameters.c && cached.rate == sampleRate))
    {
        const auto cutoff = (float) (20000.0 * std::pow (0.075, percent (parameters.c)));
        cached.damping = onePoleCoefficient (holdCutoff (cutoff, sampleRate), sampleRate);
        cached.dampingLetter = parameters.c;
        cached.rate = sampleRate;
    }
    const float a = cached.damping;

    state.dampingLeft += a * (tapL - state.dampingLeft);
    state.dampingRight += a * (tapR - state.dampingRight);
    const float dL = state.dampingLeft, dR = state.dampingRight;

    float eL = dL, eR = dR;
    const float tapMix = percentF (parameters.j);
    if (tapMix > 0.0f)
    {
        const float pattern = percentF (parameters.k);
        const float spread = percentF (parameters.l);
        const auto density = (float) (percent (parameters.m) * 0.65 + 0.35);
        float sumL = 0.0f, sumR = 0.0f;
        for (int i = 0; i < 4; ++i)
        {
            const auto& tap = delayTaps[i];
            const double tapTime = (tap.baseRatio + pattern * (tap.patternRatio - tap.baseRatio)) * timeSeconds;
            const float l = state.lineLeft.readCubic (std::max (tapTime, 0.001));
            const float r = state.lineRight.readCubic (std::max (tapTime * (1.0 + tap.rightSkew * spread), 0.001));
            const float pan = ((float) (2 * i) / 3.0f - 1.0f) * spread;
            const float gain = (1.0f - 0.13f * (float) i) * density * 0.28f;
            sumL += gain * ((1.0f - 0.45f * pan) * l + (0.15f + 0.15f * pan) * r);
            sumR += gain * ((0.15f - 0.15f * pan) * l + (1.0f + 0.45f * pan) * r);
        }
        state.tapDampingLeft += a * (sumL - state.tapDampingLeft);
        state.tapDampingRight += a * (sumR - state.tapDampingRight);
        eL = dL + (state.tapDampingLeft - dL) * tapMix;
        eR = dR + (state.tapDampingRight - dR) * tapMix;
    }

    float sL = eL, sR = eR;
    const float pitchMix = percentF (parameters.h);
    if (pitchMix > 0.0f)
    {
        if (! (cached.pitchLetter == parameters.g && cached.spreadLetter == parameters.i))
        {
            const auto shift = (float) (percent (parameters.g) * 24.0 - 12.0);
            const auto spread = (float) (percent (parameters.i) * 1.5);
            cached.ratioLeft = std::pow (2.0, (double) (shift - spread) / 12.0);
            cached.ratioRight = std::pow (2.0, (double) (shift + spread) / 12.0);
            cached.pitchLetter = parameters.g;
            cached.spreadLetter = parameters.i;
        }
        sL = state.pitchLeft.process (eL, pitchWindowSeconds, sampleRate, cached.ratioLeft);
        sR = state.pitchRight.process (eR, pitchWindowSeconds, sampleRate, cached.ratioRight);
    }

    // The taps reach the output but only the pitch shifter's share of them is fed back.
    const float wL = eL + (sL - eL) * pitchMix;
    const float wR = eR + (sR - eR) * pitchMix;
    const float fL = dL + (sL - dL) * pitchMix;
    const float fR = dR + (sR - dR) * pitchMix;

    const auto k = (float) (percent (parameters.b) * 0.91);
    if (parameters.d >= 50.0f)
    {
        // Ping-pong: the input enters the left line in mono and each line feeds the other.
        state.lineLeft.push ((xL + xR) * 0.5f + fR * k);
        state.lineRight.push (fL * k);
    }
    else
    {
        state.lineLeft.push (fL * k + xL);
        state.lineRight.push (fR * k + xR);
    }

    const float m = std::clamp (mix, 0.0f, 1.0f);
    left = m * wL + (1.0f - m) * xL;
    right = m * wR + (1.0f - m) * xR;
}

} // namespace zarvo
