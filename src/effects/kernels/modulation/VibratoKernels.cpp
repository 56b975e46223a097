/*
 * Delays a stereo sample by a time that an LFO keeps changing, which bends its pitch.
 * processVibrato works out the LFO rate and hands the sample to one of four models, each with its
 * own delay lines and phases. Every model advances its phases, derives a delay in milliseconds per
 * channel, reads the lines, pushes the dry input and blends. prepareVibratoState sizes the lines
 * and then resets; only the selected model runs, so the others keep their state as it was.
 */
#include "effects/kernels/modulation/VibratoKernels.h"

#include "dsp/FastTanh.h"
#include "dsp/MathConstants.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
constexpr double lowHz = 0.05, highHz = 12.0;

// Adds 16 samples of headroom and never returns fewer than 32: 0.05 s at 44.1 kHz gives 2205 + 16
// = 2221.
int lineLength (double sampleRate, double seconds)
{
    return std::max (16 + static_cast<int> (seconds * sampleRate), 32);
}

// Base and swing of the Classic, Tape and BBD kernels: the swing never reaches past the
// base delay and never exceeds 7 ms.
struct Excursion
{
    // Milliseconds.
    double base, depth;
};

Excursion excursion (const EffectSlotParameters& p) noexcept
{
    // The base runs from 2 to 15 ms. At 2 ms the swing is limited to 1.65 ms, leaving 0.35 ms as
    // the shortest delay; at 15 ms the 7 ms limit applies instead.
    const double base = static_cast<double> (letterFraction (p.c)) * 13.0 + 2.0;
    return { base, static_cast<double> (letterFraction (p.b)) * std::max (std::min (base - 0.35, 7.0), 0.2) };
}

// Moves a phase in radians on by one sample.
void advance (double& phase, double hz, double sampleRate) noexcept
{
    phase += MathConstants<double>::twoPi * hz / sampleRate;
    wrapPhaseFully (phase);
}

float toneCoefficient (CachedLaw& cache, float base, float fraction, double sampleRate) noexcept
{
    // Keyed by the letter only; a rate change always passes a reset, which empties it.
    return static_cast<float> (cache.get (static_cast<double> (fraction), [base, sampleRate] (double x)
    {
        // The base picks the range of the law: 15000 Hz falls to 3600 Hz at full fraction, 11500
        // Hz to 2185 Hz. The exact float comparison works because callers pass these values as
        // literals, so a new base would get the 0.19 law.
        const float fc = base * std::pow (base == 15000.0f ? 0.24f : 0.19f, static_cast<float> (x));
        return static_cast<double> (cutoffCoefficient (std::clamp (fc, 20.0f, static_cast<float> (0.45 * sampleRate)), sampleRate));
    }));
}

// Overwrites left and right, so it must come after the dry input has been pushed into the lines.
void blend (float& left, float& right, float wetL, float wetR, float mix) noexcept
{
    const float w = std::clamp (mix, 0.0f, 1.0f);
    left = w * wetL + (1.0f - w) * left;
    right = w * wetR + (1.0f - w) * right;
}

// Reads both lines before their inputs go in.
void readAndPush (DelayLine& l, DelayLine& r, double msL, double msR, float& left, float& right, float& wetL, float& wetR) noexcept
{
    DelayLine::readCubicMsPair (l, msL, r, msR, wetL, wetR);
    // Only the dry input is stored, so no model feeds its output back.
    l.push (left);
    r.push (right);
}
} // namespace

void prepareVibratoState (VibratoState& state, double sampleRate)
{
    // The longest delay asked for here is Tape's, under 24 ms for a shape within ±1, so 50 ms
    // leaves ample room.
    const int n = lineLength (sampleRate, 0.05);
    for (auto* line : { &state.classic.left, &state.classic.right, &state.tape.left, &state.tape.right, &state.bbd.left, &state.bbd.right })
        line->setSize (n, sampleRate);
    // Warped can reach 23 ms of base plus about 11 ms of swing and gets longer lines.
    const int warped = lineLength (sampleRate, 0.08);
    state.warped.left.setSize (warped, sampleRate);
    state.warped.right.setSize (warped, sampleRate);
    // Comes after the sizing so that the new lines are cleared and every model takes over the new
    // rate.
    resetVibratoStates (state, sampleRate);
}

void listVibratoLongBuffers (VibratoState& state, LongBufferVisitor& visitor) noexcept
{
    for (auto* line : { &state.classic.left, &state.classic.right, &state.tape.left, &state.tape.right,
                        &state.bbd.left, &state.bbd.right, &state.warped.left, &state.warped.right })
        line->listAsLongBuffer (visitor, LongBufferVisitor::allRecords);
}

void resetVibratoState (VibratoState& state, double sampleRate) noexcept
{
    resetVibratoStates (state, sampleRate);
}

// Restores the start values of all four models, not just the selected one, and leaves the model
// choice alone. The tone and glide caches are emptied because their results depend on the sample
// rate while their keys do not. The rate and tanh caches do not depend on it and may stay.
void resetVibratoStates (VibratoState& state, double sampleRate) noexcept
{
    for (auto* line : { &state.classic.left, &state.classic.right, &state.tape.left, &state.tape.right,
                        &state.bbd.left, &state.bbd.right, &state.warped.left, &state.warped.right })
        line->clear();

    state.classic.sampleRate = sampleRate;
    state.classic.phase = 0.0;

    auto& tape = state.tape;
    tape.sampleRate = sampleRate;
    tape.phase = tape.wowPhase = 0.0;
    // A start away from 0 keeps the flutter sine from setting off in step with the wow sine.
    tape.flutterPhase = 1.2;
    tape.lowPassLeft = tape.lowPassRight = 0.0f;
    tape.tone = {};

    auto& bbd = state.bbd;
    bbd.sampleRate = sampleRate;
    bbd.phase = 0.0;
    // Fixed seeds make the noise repeat after each reset, and different ones keep the channels
    // apart. A xorshift seed must not be 0, or the generator would stay at 0.
    bbd.noiseLeft = 0x58f21a31u;
    bbd.noiseRight = 0xc4917b25u;
    bbd.lowPassLeft = bbd.lowPassRight = 0.0f;
    bbd.tone = {};

    auto& warped = state.warped;
    warped.sampleRate = sampleRate;
    warped.phase = 0.0;
    warped.rateModPhase = 1.3;
    // The delays glide from 8 ms to their first targets.
    warped.smoothedLeftMs = warped.smoothedRightMs = 8.0f;
    warped.glide = {};
}

double vibratoEffectRateHz (float a, bool synced, float tempoBpm) noexcept
{
    return syncableRateHz (a, synced, tempoBpm, lowHz, highHz);
}

void processClassicVibrato (ClassicVibratoState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate, double rateHz) noexcept
{
    advance (state.phase, rateHz, sampleRate);
    const int shape = vibratoShapeIndex (p.d);
    const auto [base, depth] = excursion (p);
    const double msL = base + depth * static_cast<double> (vibratoShape (shape, state.phase));
    // Letter G moves the right LFO ahead by up to half a cycle; at 0 both channels get the same
    // delay.
    const double msR = base + depth * static_cast<double> (vibratoShape (shape, state.phase + static_cast<double> (letterFraction (p.g))
                                                                                             * MathConstants<double>::pi));

    float wetL, wetR;
    readAndPush (state.left, state.right, msL, msR, left, right, wetL, wetR);
    blend (left, right, wetL, wetR, mix);
}

void processTapeVibrato (TapeVibratoState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate, double rateHz) noexcept
{
    const double wow = static_cast<double> (letterFraction (p.h));
    const double flutter = static_cast<double> (letterFraction (p.i));
    advance (state.phase, rateHz, sampleRate);
    // Wow turns at 0.12 to 0.67 Hz and flutter at 3 to 8.5 Hz. Both phases keep running when their
    // letters are 0, where only their share of the delay vanishes.
    advance (state.wowPhase, wow * 0.55 + 0.12, sampleRate);
    advance (state.flutterPhase, flutter * 5.5 + 3.0, sampleRate);

    const float age = letterFraction (p.g);
    const auto [base, depth] = excursion (p);
    // At full letters wow adds up to 1.2 ms either way and flutter up to 0.22 ms, on top of the
    // main swing.
    const double msL = base + depth * static_cast<double> (vibratoShape (vibratoShapeIndex (p.d), state.phase))
                     + 1.2 * wow * std::sin (state.wowPhase) + 0.22 * flutter * std::sin (state.flutterPhase);
    // The right channel follows the left and departs from it only through wow; without wow the
    // delays are equal.
    const double msR = msL + 0.18 * wow * std::sin (1.07 * state.wowPhase + 1.3);

    float readL, readR;
    readAndPush (state.left, state.right, msL, msR, left, right, readL, readR);

    // Age lowers the cutoff of a one-pole low-pass that sits between the delay read and the
    // saturation.
    const float a = toneCoefficient (state.tone, 15000.0f, age, sampleRate);
    state.lowPassLeft += a * (readL - state.lowPassLeft);
    state.lowPassRight += a * (readR - state.lowPassRight);

    float wetL = state.lowPassLeft, wetR = state.lowPassRight;
    if (age > 0.0001f)
    {
        const float k = age + 1.0f;
        // Dividing by tanh(k) keeps an input of 1 at 1 while lifting smaller ones: at full age k
        // is 2, and 0.5 becomes tanh(1) / tanh(2), about 0.79. The divisor is cached because k
        // changes only with letter G.
        const auto norm = static_cast<float> (state.saturationNorm.get (static_cast<double> (k), [] (double x) { return static_cast<double> (std::tanh (static_cast<float> (x))); }));
        wetL = std::tanh (wetL * k) / norm;
        wetR = std::tanh (wetR * k) / norm;
    }
    blend (left, right, wetL, wetR, mix);
}

void processBbdVibrato (BbdVibratoState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate, double rateHz) noexcept
{
    advance (state.phase, rateHz, sampleRate);
    const double steps = static_cast<double> (letterFraction (p.g)) * 120.0 + 8.0;
    // Rounds the LFO to a grid of 8 to 128 steps per unit, so the delay moves in stairs. With 8
    // steps a value of 0.3 becomes 2.4, rounds to 2 and yields 0.25.
    const double q = roundHalfAwayFromZero (static_cast<double> (vibratoShape (vibratoShapeIndex (p.d), state.phase)) * steps) / steps;

    const auto [base, depth] = excursion (p);
    const double msL = base + depth * q;
    // The right channel adds a smooth sine of at most 8 % of the depth, which is not rounded to
    // the grid.
    const double msR = msL + 0.08 * depth * std::sin (state.phase + 0.23);

    float readL, readR;
    readAndPush (state.left, state.right, msL, msR, left, right, readL, readR);

    const float a = toneCoefficient (state.tone, 11500.0f, letterFraction (p.h), sampleRate);
    state.lowPassLeft += a * (readL - state.lowPassLeft);
    state.lowPassRight += a * (readR - state.lowPassRight);

    // The clock noise rides on the output only; the tone states stay clean.
    float wetL = state.lowPassLeft, wetR = state.lowPassRight;
    // At most 0.012 of full scale; at 0 the generators are not advanced.
    const float n = letterFraction (p.i) * 0.012f;
    if (n > 0.0f)
    {
        wetL += (2.0f * xorshiftUnit (state.noiseLeft) - 1.0f) * n;
        wetR += (2.0f * xorshiftUnit (state.noiseRight) - 1.0f) * n;
    }
    blend (left, right, wetL, wetR, mix);
}

void processWarpedVibrato (WarpedVibratoState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate, double rateHz) noexcept
{
    const double warp = static_cast<double> (letterFraction (p.g));
    const double rateMod = static_cast<double> (letterFraction (p.h));
    const double chaos = static_cast<double> (letterFraction (p.i));

    // A slow second LFO that speeds up with the main rate: 0.15 Hz when that is 1 Hz.
    advance (state.rateModPhase, 0.08 * rateHz + 0.07, sampleRate);
    const double rateModSine = sinRadians (state.rateModPhase);
    // The exponent bends the rate by up to 0.85 octave either way, a factor between about 0.55 and
    // 1.8, so speeding up and slowing down are equal in pitch terms.
    advance (state.phase, std::exp2 (0.85 * rateMod * rateModSine) * rateHz, sampleRate);

    const double base = static_cast<double> (letterFraction (p.c)) * 20.0 + 3.0;
    // The swing stops 0.5 ms short of the base and at 11 ms: a 3 ms base allows 2.5 ms, a 23 ms
    // base the full 11.
    const double depth = static_cast<double> (letterFraction (p.b)) * std::max (std::min (base - 0.5, 11.0), 0.5);

    const auto k = static_cast<float> (state.glide.get (warp, [sampleRate] (double w)
    {
        // The glide time grows with warp from 0.8 to 2.6 ms. The cache key is warp alone, so the
        // captured sample rate counts only when the value is recomputed.
        const float seconds = std::max (0.0018f * static_cast<float> (w) + 0.0008f, 0.00001f);
        return static_cast<double> (1.0f - std::exp (-1.0f / std::max (seconds * static_cast<float> (sampleRate), 1.0f)));
    }));

    const double phase = state.phase;
    const double kL = 2.2 * warp + 1.0;
    const double second = sinRadians (2.0 * phase + 0.4);
    const double third = sinRadians (3.0 * phase + 1.1);
    // Warp fades in the second and third harmonics and, through kL, drives the sum harder into the
    // tanh. At warp 0 just the chosen shape remains, still shaped by tanh with a factor of 1.
    const double sL = static_cast<double> (vibratoShape (vibratoShapeIndex (p.d), phase))
                    + 0.65 * warp * second + 0.25 * warp * third;
    // With this divisor a sum of 1 lands exactly on base + depth, whatever the warp.
    const double normL = state.leftShaperNorm.get (kL, [] (double x) { return std::tanh (x); });
    // The voice filter's tanh (within 4e-15 of the library's, relative): the target is rounded
    // to a float of milliseconds next, so at most a rare last float bit of the delay differs.
    const double targetL = base + depth * fastTanh (sL * kL) / normL;

    // The right channel follows a sine whatever the shape choice.
    const double kR = 2.0 * warp + 1.0;
    // Chaos turns the right sine ahead by up to a quarter cycle, so the channels drift apart in
    // pitch.
    const double firstR = sinRadians (phase + chaos * MathConstants<double>::pi / 2.0);
    const double secondR = sinRadians ((2.0 + 0.35 * chaos) * phase + 1.7);
    const double sR = firstR + 0.62 * warp * secondR;
    const double normR = state.rightShaperNorm.get (kR, [] (double x) { return std::tanh (x); });
    const double targetR = base + depth * fastTanh (sR * kR) / normR;

    // Smoothing the delay itself rounds off corners that the LFO shape or a letter change would
    // put into it.
    state.smoothedLeftMs += k * (static_cast<float> (targetL) - state.smoothedLeftMs);
    state.smoothedRightMs += k * (static_cast<float> (targetR) - state.smoothedRightMs);

    float wetL, wetR;
    readAndPush (state.left, state.right, static_cast<double> (state.smoothedLeftMs), static_cast<double> (state.smoothedRightMs), left, right, wetL, wetR);
    blend (left, right, wetL, wetR, mix);
}

void processVibrato (VibratoState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate, float tempoBpm) noexcept
{
    const bool synced = p.e >= 50.0f;
    // The synced rate is computed on each call because it depends on the tempo, which is not part
    // of the cache key.
    const double rate = synced ? vibratoEffectRateHz (p.a, true, tempoBpm)
                               : state.freeRate.get (static_cast<double> (p.a), [] (double a)
                                                     { return vibratoEffectRateHz (static_cast<float> (a), false, 0.0f); });
    // Any value other than 1, 2 or 3 runs Classic.
    switch (state.model)
    {
        case 1:  processTapeVibrato (state.tape, left, right, p, mix, sampleRate, rate); return;
        case 2:  processBbdVibrato (state.bbd, left, right, p, mix, sampleRate, rate); return;
        case 3:  processWarpedVibrato (state.warped, left, right, p, mix, sampleRate, rate); return;
        default: processClassicVibrato (state.classic, left, right, p, mix, sampleRate, rate); return;
    }
}

} // namespace zarvo
