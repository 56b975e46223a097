/*
 * Each processPhaser call handles one stereo sample. A sine LFO moves the tuning frequency of a
 * chain of first-order all-passes, and mixing the phase-shifted result with the dry input makes
 * notches that sweep. Both channels read one LFO phase, the right one at an offset, but each keeps
 * its own filter states and feedback sample from call to call.
 */
#include "effects/kernels/modulation/PhaserKernel.h"

#include "dsp/MathConstants.h"
#include "effects/kernels/common/ModulationBlocks.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

void resetPhaserState (PhaserState& state, double) noexcept
{
    state = PhaserState {};
}

double allpassCascade (double input, double coefficient, double feedback, int stages, double* states, double& last) noexcept
{
    // The output of the previous call is fed back, so the loop holds one sample of delay and can
    // be computed directly.
    double v = input + feedback * last;
    for (int k = 0; k < stages; ++k)
    {
        // Transposed first-order all-pass, (a + z⁻¹) / (1 + a z⁻¹).
        const double y = coefficient * v + states[k];
        states[k] = v - coefficient * y;
        v = y;
    }
    last = v;
    return v;
}

int phaserStageCount (float d) noexcept
{
    // A fraction of 0.5 gives 1.5, which ties to 2 and so to 8 stages.
    return 4 + 2 * std::clamp (roundHalfToEven (static_cast<double> (letterFraction (d) * 3.0f)), 0, 3);
}

void processPhaser (PhaserState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept
{
    // Exponential from 0.05 to 5 Hz; a fraction of 0.5 gives 0.5 Hz.
    const double rate = state.rate.get (static_cast<double> (letterFraction (p.a)), [] (double x) { return 0.05 * std::pow (100.0, x); });
    state.lfoPhase += MathConstants<double>::twoPi * rate / sampleRate;
    wrapPhaseOnce (state.lfoPhase);

    const double top = 0.45 * sampleRate;
    double centre = state.centre.get (static_cast<double> (letterFraction (p.e)), [] (double x) { return 100.0 * std::pow (30.0, x); });
    if (centre > top - 30.0)
        centre = top - 30.0;
    else if (centre < 30.0)
        centre = 30.0;

    // At most 90 % of the centre: 1000 Hz sweeps between 100 and 1900 Hz.
    const double swing = static_cast<double> (letterFraction (p.b)) * 0.9 * centre;
    const double low = std::max (centre - swing, 20.0);
    const double high = std::min (centre + swing, top);
    const double span = high - low;

    const double stereo = static_cast<double> (letterFraction (p.f)) * MathConstants<double>::pi;
    const double fLeft = (0.5 * std::sin (state.lfoPhase) + 0.5) * span + low;
    const double fRight = (0.5 * std::sin (state.lfoPhase + stereo) + 0.5) * span + low;

    const auto coefficient = [sampleRate] (double hz) noexcept
    {
        // At a quarter of the sample rate g is 1 and the coefficient 0. The ceiling of 0.45 times
        // the rate keeps tan away from its pole at half the rate.
        const double g = std::tan (MathConstants<double>::pi * hz / sampleRate);
        return (g - 1.0) / (g + 1.0);
    };

    // All-passes have unit gain, so a loop factor below 1 makes the feedback die away.
    const double feedback = static_cast<double> (letterFraction (p.c)) * 0.95;
    const int stages = phaserStageCount (p.d);

    const double wetLeft = allpassCascade (left, coefficient (fLeft), feedback, stages, state.left.data(), state.lastLeft);
    const double wetRight = allpassCascade (right, coefficient (fRight), feedback, stages, state.right.data(), state.lastRight);

    const float w = std::clamp (mix, 0.0f, 1.0f);
    left = w * static_cast<float> (wetLeft) + (1.0f - w) * left;
    right = w * static_cast<float> (wetRight) + (1.0f - w) * right;
}

} // namespace zarvo
