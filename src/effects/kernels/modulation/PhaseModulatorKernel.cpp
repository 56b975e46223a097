/*
 * Rotates the phase of each channel by an angle that follows a slow oscillator, then blends the
 * result with the dry input. One phase drives both sides, with the right read up to half a cycle
 * ahead. Its rate comes from A, E and the tempo.
 */
#include "effects/kernels/modulation/PhaseModulatorKernel.h"

#include "dsp/MathConstants.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
constexpr double lowHz = 0.03, highHz = 12.0;
}

void resetPhaseModulatorState (PhaseModulatorState& state, double sampleRate) noexcept
{
    state.sampleRate = sampleRate;
    state.phase = 0.0;
    state.leftTransformer.clear();
    state.rightTransformer.clear();
}

double phaseModulatorRateHz (const EffectSlotParameters& p, float tempoBpm) noexcept
{
    return syncableRateHz (p.a, p.e >= 50.0f, tempoBpm, lowHz, highHz);
}

void processPhaseModulator (PhaseModulatorState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate, float tempoBpm) noexcept
{
    const double rate = cachedSyncableRateHz (state.freeRate, p.a, p.e >= 50.0f, tempoBpm, lowHz, highHz);
    state.phase += MathConstants<double>::twoPi * rate / sampleRate;
    wrapPhaseFully (state.phase);

    const int shape = vibratoShapeIndex (p.c);
    const double mL = phaseModShape (shape, state.phase);
    const double mR = phaseModShape (shape, state.phase + static_cast<double> (letterFraction (p.d)) * MathConstants<double>::pi);

    const double depth = static_cast<double> (letterFraction (p.b)) * MathConstants<double>::twoPi;
    // A fixed rotation from -π to π, zero at G = 50, added to the moving one.
    const double offset = (static_cast<double> (letterFraction (p.g)) - 0.5) * MathConstants<double>::twoPi;
    const double k = static_cast<double> (letterFraction (p.h)) * 2.65 + 0.35;
    // Dividing by tanh(k) keeps a shape value of 1 at 1 whatever the k, so H changes the curve but
    // not the peak depth. As k is at least 0.35, the divisor is not zero.
    const double norm = state.softClipNorm.get (k, [] (double x) { return std::tanh (x); });

    const float wetL = state.leftTransformer.phaseRotate (left, std::tanh (mL * k) / norm * depth + offset);
    const float wetR = state.rightTransformer.phaseRotate (right, std::tanh (mR * k) / norm * depth + offset);

    const float trim = letterFraction (p.i) * 0.7f + 0.65f;
    const float w = std::clamp (mix, 0.0f, 1.0f);
    left = trim * wetL * w + (1.0f - w) * left;
    right = trim * wetR * w + (1.0f - w) * right;
}

} // namespace zarvo
