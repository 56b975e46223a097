/*
 * Shifts the whole spectrum of a stereo signal by a number of hertz, by turning a pair of signals
 * in quadrature through a running phase. The classic path makes one such shift per channel. The
 * barberpole path sums three voices whose shifts sweep through a range and fade out at its ends.
 * Each path has its own transformers and phases, while both take the base shift from the same
 * cached law.
 */
#include "effects/kernels/modulation/FrequencyShifterKernels.h"

#include "dsp/MathConstants.h"
#include "effects/kernels/common/SinCosSideBySide.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
double coarseShiftHz (double a) noexcept
{
    // The sign is put back separately because a negative base with a fractional power has no real
    // result. A at 75 gives c = 0.5 and about 1127 Hz.
    const double c = (a - 50.0) / 50.0;
    if (std::abs (c) < 1e-9)
        return 0.0;
    return (c < 0.0 ? -1.0 : 1.0) * std::pow (std::abs (c), 2.15) * 5000.0;
}

// Gives the same sum as `frequencyShiftHz`, but caches the costly power by the clamped A, as it
// runs for each sample.
double shiftOf (FrequencyShifterState& state, const EffectSlotParameters& p) noexcept
{
    const double coarse = state.coarseShift.get (static_cast<double> (clampPercent (p.a)), coarseShiftHz);
    return coarse + static_cast<double> (clampPercent (p.b)) - 50.0;
}
} // namespace

void resetFrequencyShifterState (FrequencyShifterState& state, double sampleRate) noexcept
{
    state.sampleRate = sampleRate;
    state.leftTransformer.clear();
    state.rightTransformer.clear();
    state.barberpoleLeft.clear();
    state.barberpoleRight.clear();
    state.leftPhase = state.rightPhase = 0.0;
    // A third of a cycle apart, the three raised-cosine weights sum to a steady 1.5, so the level
    // does not pulse as voices come and go.
    state.sweep = { 0.0, 0.3333333333, 0.6666666667 };
    state.leftVoicePhase = { 0.0, 0.0, 0.0 };
    state.rightVoicePhase = { 0.0, 1.2, 2.4 };
}

double frequencyShiftHz (const EffectSlotParameters& p) noexcept
{
    return coarseShiftHz (static_cast<double> (clampPercent (p.a))) + static_cast<double> (clampPercent (p.b)) - 50.0;
}

void processFrequencyShifterClassic (FrequencyShifterState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept
{
    const double shift = shiftOf (state, p);
    const auto l = state.leftTransformer.process (left);
    const auto r = state.rightTransformer.process (right);
    const double wetL = shiftQuadrature (l.inPhase, l.quadrature, state.leftPhase, shift, sampleRate);
    const double wetR = shiftQuadrature (r.inPhase, r.quadrature, state.rightPhase, shift, sampleRate);

    // Wet gain runs from 0.5 to 1.5 and is 1 at G = 50.
    const double gain = static_cast<double> (clampPercent (p.g)) * 0.01 + 0.5;
    const double m = static_cast<double> (std::clamp (mix, 0.0f, 1.0f));
    left = static_cast<float> (wetL * gain * m + (1.0 - m) * static_cast<double> (left));
    right = static_cast<float> (wetR * gain * m + (1.0 - m) * static_cast<double> (right));
}

void processFrequencyShifterBarberpole (FrequencyShifterState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept
{
    const auto l = state.barberpoleLeft.process (left);
    const auto r = state.barberpoleRight.process (right);
    const double shift = shiftOf (state, p);

    const double direction = p.g >= 50.0f ? 1.0 : -1.0;
    const double range = static_cast<double> (letterFraction (p.h)) * 3500.0 + 50.0;
    // Cycles per sample: the sweep takes 50 seconds at I = 0 and a little over one second at full
    // I.
    const double step = (static_cast<double> (letterFraction (p.i)) * 0.85 + 0.02) * direction / sampleRate;
    const double radiansPerHz = MathConstants<double>::twoPi / sampleRate;

    double sumL = 0.0, sumR = 0.0, weightSum = 0.0;
    for (std::size_t v = 0; v < 3; ++v)
    {
        state.sweep[v] = wrapCycles (state.sweep[v] + step);
        // The sweep itself runs backwards for a falling glide; reading it as 1 − sweep as
        // well would turn the glide round again, so both directions would rise.
        const double f = (state.sweep[v] - 0.5) * 2.0 * range + shift;
        // Zero at both ends of the sweep, where the voice's shift jumps across the whole range, so
        // the jump is silent.
        const double weight = 0.5 - 0.5 * cosRadians (MathConstants<double>::twoPi * state.sweep[v]);

        double& phaseL = state.leftVoicePhase[v];
        double sineL, cosineL;
        sinCosRadiansSideBySide (phaseL, sineL, cosineL);
        const double valueL = cosineL * static_cast<double> (l.inPhase) - sineL * static_cast<double> (l.quadrature);
        phaseL += radiansPerHz * f;
        wrapPhaseFully (phaseL);

        // The right voices run 1.2 % apart in frequency so the two sides never line up.
        double& phaseR = state.rightVoicePhase[v];
        double sineR, cosineR;
        sinCosRadiansSideBySide (phaseR, sineR, cosineR);
        const double valueR = cosineR * static_cast<double> (r.inPhase) - sineR * static_cast<double> (r.quadrature);
        // The factors are 0.988, 1 and 1.012 for the three voices: a 1000 Hz shift becomes 988,
        // 1000 or 1012 Hz.
        phaseR += (1.0 + 0.012 * (static_cast<double> (v) - 1.0)) * radiansPerHz * f;
        wrapPhaseFully (phaseR);

        sumL += weight * valueL;
        sumR += weight * valueR;
        weightSum += weight;
    }
    // Brings the sum back to the level of one voice and avoids dividing by a vanishing weight.
    if (weightSum > 1e-6)
    {
        sumL /= weightSum;
        sumR /= weightSum;
    }

    const float w = std::clamp (mix, 0.0f, 1.0f);
    left = w * static_cast<float> (sumL) + (1.0f - w) * left;
    right = w * static_cast<float> (sumR) + (1.0f - w) * right;
}

} // namespace zarvo
