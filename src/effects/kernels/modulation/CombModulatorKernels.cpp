/*
 * Runs two stereo effects on the same feedback comb line: a comb with a gliding delay time, and a
 * resonator whose delay is one period of a gliding pitch. Each process function turns letters into
 * delay, feedback and damping, calls combLineStep once per channel, and blends the result linearly
 * with the dry input. The two keep separate lines and glides within one family state, which is
 * prepared and reset as a whole. prepareCombModulatorState must size the lines first, as an empty
 * line yields silence for the wet part.
 */
#include "effects/kernels/modulation/CombModulatorKernels.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zarvo
{

namespace
{
constexpr std::array<float, 12> resonatorRatios { 0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 4.0f, 5.0f, 6.0f, 8.0f };

int combLineLength (double sampleRate)
{
    // A quarter second plus 16 samples, 12016 at 48 kHz. The longest delays asked for are about
    // 43.6 ms by the comb and 50 ms by the resonator.
    return std::max (128, 16 + static_cast<int> (0.25 * sampleRate));
}

// Every glide of these kernels: 1 − exp(−1 / max(τ × fs, 1)), τ at least 10 µs.
float glideCoefficient (float seconds, double sampleRate) noexcept
{
    const float samples = std::max (seconds, 0.00001f) * static_cast<float> (sampleRate);
    // 0.041 s at 48 kHz is 1968 samples and gives about 0.00051. The floor of one sample caps the
    // result at 0.632, so a glide cannot overshoot its target.
    return 1.0f - std::exp (-1.0f / std::max (samples, 1.0f));
}

// The cache key is the time alone, although the law also uses the sample rate. The cache must
// therefore be emptied when the rate changes, which resetCombModulatorState does.
float cachedGlide (CachedLaw& cache, float seconds, double sampleRate) noexcept
{
    return static_cast<float> (cache.get (static_cast<double> (seconds), [sampleRate] (double s)
                                          { return static_cast<double> (glideCoefficient (static_cast<float> (s), sampleRate)); }));
}
} // namespace

void prepareCombModulatorState (CombModulatorState& state, double sampleRate)
{
    const int n = combLineLength (sampleRate);
    for (auto* line : { &state.comb.left, &state.comb.right, &state.resonator.left, &state.resonator.right })
        line->line.setSize (n, sampleRate);
    resetCombModulatorState (state, sampleRate);
}

void resetCombModulatorState (CombModulatorState& state, double sampleRate) noexcept
{
    for (auto* line : { &state.comb.left, &state.comb.right, &state.resonator.left, &state.resonator.right })
        clearCombLine (*line);
    state.comb.sampleRate = sampleRate;
    state.comb.smoothedDelayMs = 5.0f;
    state.comb.glideCoefficient = {};
    state.resonator.sampleRate = sampleRate;
    // Zero marks that no pitch has been set yet, so processTunedResonator starts on its first
    // target instead of gliding up to it.
    state.resonator.smoothedFrequency = 0.0f;
    state.resonator.glideCoefficient = {};
}

void listCombModulatorLongBuffers (CombModulatorState& state, LongBufferVisitor& visitor) noexcept
{
    for (auto* line : { &state.comb.left, &state.comb.right, &state.resonator.left, &state.resonator.right })
        line->line.listAsLongBuffer (visitor, LongBufferVisitor::allRecords);
}

float bipolarAmount (float percent, float limit) noexcept
{
    // 50 percent is zero; with a limit of 0.88, 75 percent gives 0.44 and 0 percent gives −0.88.
    return std::clamp ((clampPercent (percent) * 0.01f - 0.5f) * 2.0f * limit, -limit, limit);
}

void clearCombLine (CombLine& line) noexcept
{
    line.line.clear();
    line.damping = 0.0f;
    // Keyed by the damping letter only, while its law also reads the line's sample rate, so it is
    // dropped here.
    line.dampingCoefficient = {};
}

float combLineStep (CombLine& line, float input, double delayMs, float feedback, float damping) noexcept
{
    if (line.line.samples.empty())
        return 0.0f;

    // Read before the push below, so the output holds only earlier input.
    const float y = line.line.readCubicMs (delayMs);
    const double rate = line.line.sampleRate;
    const auto a = static_cast<float> (line.dampingCoefficient.get (static_cast<double> (damping), [rate] (double c)
    {
        // Falls exponentially from 18 kHz through about 4930 Hz at the middle to 1350 Hz. The
        // clamp keeps the cutoff below half the sample rate at low rates.
        const float fc = 18000.0f * std::pow (0.075f, letterFraction (static_cast<float> (c)));
        return static_cast<double> (cutoffCoefficient (std::clamp (fc, 20.0f, static_cast<float> (0.45 * rate)), rate));
    }));
    line.damping += a * (y - line.damping);
    // The lowpass sits in the feedback path only; y itself is returned unfiltered. The clamp holds
    // the loop gain under 1 whatever a caller passes, and the two callers here stay within 0.88
    // and 0.94.
    line.line.push (line.damping * std::clamp (feedback, -0.97f, 0.97f) + input);
    return y;
}

void processCombModulator (CombModulatorState& family, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept
{
    auto& state = family.comb;
    const float k = cachedGlide (state.glideCoefficient, letterFraction (p.i) * 0.08f + 0.001f, sampleRate);
    // Exponential from 0.5 ms to 40 ms, about 4.47 ms at the middle.
    const auto target = static_cast<float> (state.targetDelay.get (static_cast<double> (letterFraction (p.a)), [] (double a)
                                            { return static_cast<double> (0.5f * std::pow (80.0f, static_cast<float> (a))); }));
    state.smoothedDelayMs += k * (target - state.smoothedDelayMs);

    // At most ±9 percent: a 5 ms delay becomes 4.55 ms on the left and 5.45 ms on the right.
    const float spread = (letterFraction (p.d) - 0.5f) * 0.18f;
    const float feedback = bipolarAmount (p.b, 0.88f);
    const float polarity = p.g >= 50.0f ? 1.0f : -1.0f;

    const float yL = combLineStep (state.left, left, static_cast<double> ((1.0f - spread) * state.smoothedDelayMs), feedback, p.c);
    const float yR = combLineStep (state.right, right, static_cast<double> ((1.0f + spread) * state.smoothedDelayMs), feedback, p.c);

    // Polarity flips only the wet output; the sign of the feedback comes from letter b.
    const float level = (letterFraction (p.h) * 0.8f + 0.5f) * polarity;
    const float w = std::clamp (mix, 0.0f, 1.0f);
    left = yL * level * w + (1.0f - w) * left;
    right = yR * level * w + (1.0f - w) * right;
}

void processTunedResonator (CombModulatorState& family, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate, float lastNoteHz) noexcept
{
    auto& state = family.resonator;
    const float note = lastNoteHz > 0.0f ? lastNoteHz : 110.0f;
    // Picks one of the twelve ratios: a fraction of 0.5 gives 5.5, rounds to 6 and selects 2.5.
    const int index = std::clamp (roundHalfAwayFromZero (static_cast<double> (letterFraction (p.a) * 11.0f)), 0, 11);
    const auto fine = static_cast<float> (state.fineTune.get (static_cast<double> (letterFraction (p.g)), [] (double g)
                                          { return std::pow (2.0, (g - 0.5) * 100.0 / 1200.0); }));
    const float target = note * resonatorRatios[static_cast<std::size_t> (index)] * fine;

    // The negated test also catches a NaN, which gliding could never leave.
    if (! (state.smoothedFrequency > 0.0f))
        state.smoothedFrequency = target;
    else
        state.smoothedFrequency += cachedGlide (state.glideCoefficient, letterFraction (p.h) * 0.35f + 0.001f, sampleRate)
                                 * (target - state.smoothedFrequency);

    // ±15 cents between the ears; the left is tuned down, the right up.
    const auto up = static_cast<float> (state.detune.get (static_cast<double> (letterFraction (p.d)), [] (double d)
                                        { return std::pow (2.0, (d - 0.5) * 30.0 / 1200.0); }));
    // Positive feedback resonates near multiples of the pitch, negative feedback near odd
    // multiples of half of it.
    const float feedback = bipolarAmount (p.b, 0.94f);
    const float drive = letterFraction (p.i) * 2.2f + 1.0f;
    // Dividing by tanh(drive) keeps a full-scale input of 1 at 1 for every drive setting.
    const auto norm = static_cast<float> (state.driveNorm.get (static_cast<double> (drive), [] (double x) { return std::tanh (x); }));

    // The 20 Hz floor keeps every delay within 50 ms.
    const float delayL = 1000.0f / std::max (state.smoothedFrequency / up, 20.0f);
    // 110 Hz without detune gives 9.09 ms. With letter d below its middle, up is less than 1 and
    // the two sides trade places.
    const float delayR = 1000.0f / std::max (state.smoothedFrequency * up, 20.0f);

    const float yL = combLineStep (state.left, std::tanh (drive * left) / norm, static_cast<double> (delayL), feedback, p.c);
    const float yR = combLineStep (state.right, std::tanh (drive * right) / norm, static_cast<double> (delayR), feedback, p.c);

    const float w = std::clamp (mix, 0.0f, 1.0f);
    // tanh bounds the wet part to ±1 however strongly the line resonates.
    left = std::tanh (1.05f * yL) * w + (1.0f - w) * left;
    right = std::tanh (1.05f * yR) * w + (1.0f - w) * right;
}

} // namespace zarvo
