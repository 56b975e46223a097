/*
 * Blends each channel with a copy passed through six phase-shifting stages whose tuning a sine
 * keeps moving. The phase and stage states live in the caller's BuiltInPhaser, so one object
 * serves one stereo stream, called once per sample in order.
 */
#include "effects/builtin/BuiltInPhaser.h"

#include "dsp/MathConstants.h"
#include "effects/builtin/BuiltInDsp.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
constexpr double lowestNotchHz = 200.0;
constexpr double sweepSpanHz = 3000.0;
constexpr double highestNotchFraction = 0.45;

// At notchHz one stage lags by 90 degrees, so six lag by 540 and the chain's output is inverted
// there: an equal blend with the dry signal cancels.
double allPassCoefficient (double notchHz, double sampleRate) noexcept
{
    const double t = std::tan (MathConstants<double>::pi * notchHz / sampleRate);
    return (t - 1.0) / (t + 1.0);
}

double runChain (std::array<double, BuiltInPhaser::numStages>& states, double x, double a) noexcept
{
    for (auto& s : states)
    {
        const double y = a * x + s;
        s = x - a * y;
        x = y;
    }
    return x;
}
} // namespace

void BuiltInPhaser::processSample (BuiltInPhaser& state, float& left, float& right,
                                   double rateHz, float depth, float mix, double sampleRate) noexcept
{
    left = builtin::finiteOrZero (left);
    right = builtin::finiteOrZero (right);

    builtin::advanceLfoPhase (state.lfoPhase, rateHz, sampleRate);

    const double span = static_cast<double> (builtin::clampUnit (depth)) * sweepSpanHz;
    // Below half the sample rate the tangent stays finite and positive, which keeps the
    // coefficient between -1 and 1 and the stages stable.
    const double ceiling = highestNotchFraction * sampleRate;
    const double notchLeft = std::min (ceiling, span * (std::sin (state.lfoPhase) * 0.5 + 0.5) + lowestNotchHz);
    const double notchRight = std::min (ceiling, span * (std::sin (state.lfoPhase + MathConstants<double>::halfPi) * 0.5 + 0.5)
                                                     + lowestNotchHz);

    const double wetLeft = runChain (state.leftStates, left, allPassCoefficient (notchLeft, sampleRate));
    const double wetRight = runChain (state.rightStates, right, allPassCoefficient (notchRight, sampleRate));

    const double m = builtin::clampUnit (mix);
    left = static_cast<float> (wetLeft * m + (1.0 - m) * left);
    right = static_cast<float> (wetRight * m + (1.0 - m) * right);
}

} // namespace zarvo
