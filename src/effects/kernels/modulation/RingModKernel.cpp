/*
 * Each processRingMod call multiplies one stereo sample by a carrier, saturates the product by the
 * drive letter and mixes it with the dry input. Letter E chooses whether letter A sets a frequency
 * or a harmonic of the last note. The phase step uses the rate stored by the reset, so a rate
 * change must go through a reset.
 */
#include "effects/kernels/modulation/RingModKernel.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
// Single precision: 20 × 100^A%.
double hzModeFrequency (double aFraction) noexcept
{
    return static_cast<double> (20.0f * std::pow (100.0f, static_cast<float> (aFraction)));
}
} // namespace

void resetRingModState (RingModState& state, double sampleRate) noexcept
{
    state.sampleRate = std::max (sampleRate, 1.0);
}

double ringModCarrierHz (const EffectSlotParameters& p, float lastNoteHz) noexcept
{
    if (p.e >= 50.0f)
    {
        // Harmonics 1 to 16: a fraction of 0.5 gives 7.5, rounds to 8 and becomes harmonic 9, or
        // 990 Hz on the 110 Hz fallback.
        const int harmonic = roundHalfAwayFromZero (static_cast<double> (letterFraction (p.a) * 15.0f)) + 1;
        const double base = lastNoteHz > 0.0f ? static_cast<double> (lastNoteHz) : 110.0;
        return harmonic * base;
    }
    return hzModeFrequency (static_cast<double> (letterFraction (p.a)));
}

void processRingMod (RingModState& state, float& left, float& right, const EffectSlotParameters& p, float mix, float lastNoteHz) noexcept
{
    // Only the hertz law is cached, since its result depends on letter A alone; the ratio also
    // follows the note.
    const double frequency = p.e >= 50.0f ? ringModCarrierHz (p, lastNoteHz)
                                          : state.hzLaw.get (static_cast<double> (letterFraction (p.a)), hzModeFrequency);
    const float drive = letterFraction (p.b);
    const float k = 4.0f * drive + 1.0f;
    // Wave choices tie to even, unlike the harmonic above.
    const int wave = std::clamp (roundHalfToEven (static_cast<double> (letterFraction (p.c) * 2.0f)), 0, 2);

    const double phase = state.carrierPhase;
    state.carrierPhase = wrapCycles (phase + frequency / state.sampleRate);
    // Without this, one non-finite frequency would stay in the phase for good.
    if (! std::isfinite (state.carrierPhase))
        state.carrierPhase = 0.0;

    const float cL = ringCarrierWave (wave, phase) * left;
    // Letter D shifts the right carrier by up to half a cycle.
    const float cR = ringCarrierWave (wave, wrapCycles (phase + static_cast<double> (letterFraction (p.d)) * 0.5)) * right;
    // Drive both steepens the tanh and fades it in: at 0 the product passes unchanged, at 1 it is
    // tanh(5 × product).
    const float wetL = std::tanh (cL * k) * drive + cL * (1.0f - drive);
    const float wetR = std::tanh (cR * k) * drive + cR * (1.0f - drive);

    const float w = std::clamp (mix, 0.0f, 1.0f);
    left = w * wetL + (1.0f - w) * left;
    right = w * wetR + (1.0f - w) * right;
}

} // namespace zarvo
