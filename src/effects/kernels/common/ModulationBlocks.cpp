/*
 * Turns percentage settings into modulation rates and shape choices, evaluates periodic waveforms
 * from a running phase, and shifts audio in phase or frequency through a Hilbert filter. The rate
 * and waveform functions keep no state, so the caller advances the phase. The filter owns a ring
 * of past samples and yields a delayed input with its quadrature, which a rotation by an angle
 * then mixes into one output. A fixed angle turns the phase; an angle that grows every sample
 * shifts the frequency.
 */
#include "effects/kernels/common/ModulationBlocks.h"

#include "dsp/MathConstants.h"
#include "effects/catalogue/SyncDivisions.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
double cycleFraction (double phase) noexcept
{
    const double x = phase / MathConstants<double>::twoPi;
    // Taking the floor rather than truncating keeps negative phases rising through the cycle: −π/2
    // gives −0.25, then 0.75.
    return x - std::floor (x);
}

// Triangle that starts at 0 rising, shaped like the sine it follows.
double sineTriangle (double phase) noexcept
{
    return std::asin (std::sin (phase)) * (2.0 / MathConstants<double>::pi);
}

double square (double phase) noexcept
{
    return std::sin (phase) >= 0.0 ? 1.0 : -1.0;
}
} // namespace

int syncableRateDivisionIndex (float ratePercent) noexcept
{
    // Formed in single precision so that 5 and 15 fall just under the half and round down.
    const float v = letterFraction (ratePercent) * 10.0f;
    // Entry 0 of the division table is never chosen: a fraction of 0 gives 1 and a fraction of 0.3
    // gives 4.
    return std::clamp (roundHalfAwayFromZero (static_cast<double> (v)) + 1, 1, numSyncDivisions - 1);
}

double syncableRateHz (float ratePercent, bool synced, float tempoBpm, double lowHz, double highHz) noexcept
{
    if (synced)
    {
        const double beats = static_cast<double> (syncDivisionBeats[static_cast<std::size_t> (syncableRateDivisionIndex (ratePercent))]);
        // Cycles per second for a cycle lasting that many beats: 120 bpm over 2 beats gives 1 Hz.
        return static_cast<double> (tempoBpm) / (beats * 60.0);
    }
    // Equal steps of the fraction multiply the rate equally, so halfway between 0.1 and 10 Hz is 1
    // Hz. lowHz must not be 0.
    return lowHz * std::pow (highHz / lowHz, static_cast<double> (letterFraction (ratePercent)));
}

int vibratoShapeIndex (float percent) noexcept
{
    // The end shapes get half the travel of the middle ones: the changes fall at fractions 1/6,
    // 1/2 and 5/6.
    return std::clamp (roundHalfAwayFromZero (static_cast<double> (letterFraction (percent) * 3.0f)), 0, 3);
}

float vibratoShape (int index, double phase) noexcept
{
    switch (std::clamp (index, 0, 3))
    {
        case 0:  return static_cast<float> (std::sin (phase));
        case 1:  return static_cast<float> (sineTriangle (phase));
        // Dividing by tanh of the drive brings the flattened peaks back to exactly ±1.
        case 2:  return static_cast<float> (std::tanh (2.8 * std::sin (phase)) / std::tanh (2.8));
        default: return static_cast<float> (std::tanh (1.7 * (2.0 * cycleFraction (phase) - 1.0)) / std::tanh (1.7));
    }
}

float tremoloShape (int index, double phase) noexcept
{
    switch (std::clamp (index, 0, 4))
    {
        case 0:  return static_cast<float> (std::sin (phase));
        case 1:  return static_cast<float> (sineTriangle (phase));
        case 2:  return static_cast<float> (square (phase));
        case 3:  return static_cast<float> (2.0 * cycleFraction (phase) - 1.0);
        default: return static_cast<float> (1.0 - 2.0 * cycleFraction (phase));
    }
}

float pannerShape (int index, double phase) noexcept
{
    switch (std::clamp (index, 0, 4))
    {
        case 0:  return static_cast<float> (std::sin (phase));
        // Starts at −1 and peaks at half a cycle, a quarter cycle behind sineTriangle.
        case 1:  return static_cast<float> (1.0 - 4.0 * std::abs (cycleFraction (phase) - 0.5));
        case 2:  return static_cast<float> (square (phase));
        case 3:  return static_cast<float> (2.0 * cycleFraction (phase) - 1.0);
        default: return static_cast<float> (1.0 - 2.0 * cycleFraction (phase));
    }
}

float phaseModShape (int index, double phase) noexcept
{
    switch (std::clamp (index, 0, 3))
    {
        case 0:  return static_cast<float> (std::sin (phase));
        case 1:  return static_cast<float> (sineTriangle (phase));
        case 2:  return static_cast<float> (std::tanh (3.0 * std::sin (phase)) / std::tanh (3.0));
        default: return static_cast<float> (2.0 * cycleFraction (phase) - 1.0);
    }
}

// Takes cycles, not radians. The square compares them directly, so it needs them already wrapped
// to 0 .. 1; an index above 2 gives silence.
float ringCarrierWave (int index, double cycles) noexcept
{
    switch (std::max (index, 0))
    {
        case 0:  return static_cast<float> (std::sin (MathConstants<double>::twoPi * cycles));
        case 1:  return static_cast<float> (std::abs (cycles - std::floor (cycles + 0.5)) * 4.0 - 1.0);
        case 2:  return cycles < 0.5 ? 1.0f : -1.0f;
        default: return 0.0f;
    }
}

FirHilbertTransformer::FirHilbertTransformer() noexcept
{
    for (int k = 0; k < numTaps; ++k)
    {
        const int i = k - centreTap;
        // Testing for non-zero also catches negative odd distances, whose remainder is −1, and the
        // even branch keeps i = 0 out of the division.
        const double h = (i % 2 != 0) ? 2.0 / (MathConstants<double>::pi * static_cast<double> (i)) : 0.0;
        const double window = 0.5 - 0.5 * std::cos (MathConstants<double>::twoPi * static_cast<double> (k) / 30.0);
        taps[static_cast<std::size_t> (k)] = static_cast<float> (h * window);
    }
}

// Call once per input sample, since each call stores x and advances the ring; phaseRotate already
// does so.
FirHilbertTransformer::Output FirHilbertTransformer::process (float x) noexcept
{
    history[static_cast<std::size_t> (index)] = x;

    // Taps an even distance from the centre are zero and would only add exact zeros to the
    // sum, so the loop visits every other tap (the ones an odd distance away).
    static_assert (centreTap % 2 == 1, "the odd-distance taps sit at even k");
    float quadrature = 0.0f;
    int read = index;
    for (int k = 0; k < numTaps; k += 2)
    {
        quadrature += history[static_cast<std::size_t> (read)] * taps[static_cast<std::size_t> (k)];
        // Steps two samples back in time across the ring's start: from slot 1 to the last slot,
        // from 0 to the one before it.
        read = read >= 2 ? read - 2 : read + numTaps - 2;
    }

    // The filter delays its quadrature by centreTap samples, so the direct signal is taken equally
    // late to keep the two aligned.
    int centre = index - centreTap;
    if (centre < 0)
        centre += numTaps;
    const float inPhase = history[static_cast<std::size_t> (centre)];

    if (++index >= numTaps)
        index = 0;
    return { inPhase, quadrature };
}

void FirHilbertTransformer::clear() noexcept
{
    history.fill (0.0f);
    index = 0;
}

float FirHilbertTransformer::phaseRotate (float x, double angle) noexcept
{
    const auto out = process (x);
    // The real part of the pair turned by the angle: a cosine input comes out advanced by it.
    return static_cast<float> (std::cos (angle) * static_cast<double> (out.inPhase)
                               - std::sin (angle) * static_cast<double> (out.quadrature));
}

float shiftQuadrature (float inPhase, float quadrature, double& phase, double shiftHz, double sampleRate) noexcept
{
    const auto result = static_cast<float> (std::cos (phase) * static_cast<double> (inPhase)
                                            - std::sin (phase) * static_cast<double> (quadrature));
    // Advances after use, so a phase of 0 returns inPhase unchanged. A positive shift moves
    // frequencies up; 100 Hz at 48000 Hz completes a turn in 480 samples.
    phase += MathConstants<double>::twoPi * shiftHz / sampleRate;
    wrapPhaseFully (phase);
    return result;
}

} // namespace zarvo
