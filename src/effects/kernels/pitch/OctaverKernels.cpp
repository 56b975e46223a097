/*
 * Turns one stereo sample at a time into an octave effect, in place, with four models that share
 * the smoothing, phase and blend helpers at the top. processOctaver picks the divider, shifter or
 * tracker model from the state, while the note-driven oscillators have their own entry because
 * they need a pitch from the caller. Each process call moves filters, envelopes and phases on by
 * one sample, so it must run once per sample. prepareOctaverState has to come first, since it
 * sizes the delay lines that resetOctaverState merely clears.
 */
#include "effects/kernels/pitch/OctaverKernels.h"

#include "dsp/MathConstants.h"
#include "effects/kernels/common/ModulationBlocks.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zarvo
{
namespace
{

float smootherCoefficient (double seconds, double sampleRate) noexcept
{
    // The two floors keep the divisor at one sample or more, so the result never exceeds about
    // 0.632 and smooth cannot overshoot.
    const double samples = std::max (std::max (seconds, 0.00001) * sampleRate, 1.0);
    return static_cast<float> (1.0 - std::exp (-1.0 / samples));
}

void smooth (float& state, float target, float coefficient) noexcept { state += coefficient * (target - state); }

// Increments stay below a cycle for any audible note; the fmod only guards absurd ones.
void advancePhase (double& phase, double increment) noexcept
{
    phase += increment;
    if (phase >= MathConstants<double>::twoPi)
        phase -= MathConstants<double>::twoPi;
    if (phase >= MathConstants<double>::twoPi)
        phase = std::fmod (phase, MathConstants<double>::twoPi);
}

// Adds the wet signal as it stands, so callers must already have multiplied it by the clamped mix;
// blendTrimmedWet applies the mix itself.
void blendDryPlusWet (float& left, float& right, float wet, float mix) noexcept
{
    const float m = std::clamp (mix, 0.0f, 1.0f);
    left = (1.0f - m) * left + wet;
    right = (1.0f - m) * right + wet;
}

void blendTrimmedWet (float& left, float& right, float wetLeft, float wetRight, float trim, float mix) noexcept
{
    const float m = std::clamp (mix, 0.0f, 1.0f);
    left = trim * wetLeft * m + (1.0f - m) * left;
    right = trim * wetRight * m + (1.0f - m) * right;
}

// A fraction of 0 gives 0.65, 0.5 gives unity and 1 gives 1.35.
float octaverWetTrim (float letter) noexcept { return letterFraction (letter) * 0.7f + 0.65f; }

} // namespace

float octaverWave (int shape, double phase) noexcept
{
    switch (shape)
    {
        // asin folds the phase back into ±π/2, and 2/π scales that to ±1: a triangle in step with
        // the sine, 1 at π/2 and 0 at π.
        case 1: return static_cast<float> (std::asin (std::sin (phase)) * 2.0 / MathConstants<double>::pi);
        case 2: return std::sin (phase) >= 0.0 ? 1.0f : -1.0f;
        case 3:
        {
            // Taking the floor lets any phase in, wrapped or not; the ramp runs from −1 at phase 0
            // through 0 at π.
            const double cycles = phase / MathConstants<double>::twoPi;
            return static_cast<float> (2.0 * (cycles - std::floor (cycles)) - 1.0);
        }
        default: return static_cast<float> (std::sin (phase));
    }
}

void resetOctaverState (OctaverState& state, double sampleRate) noexcept
{
    state.classicDivider = ClassicDividerState {};
    state.classicDivider.sampleRate = sampleRate;

    // These voices are cleared in place because their lines own storage sized by prepare, while
    // the other models hold plain values and can be replaced whole. Voice and lines get the same
    // rate, which the shared pass of processOctaveShifterVoices depends on.
    for (auto* voice : { &state.polyphonic.down1, &state.polyphonic.up1, &state.polyphonic.down2 })
    {
        voice->sampleRate = sampleRate;
        voice->left.sampleRate = sampleRate;
        voice->right.sampleRate = sampleRate;
        voice->clear();
    }
    // The cached tone coefficient may stay: it is keyed by letter and rate, so a new rate
    // recomputes it.
    state.polyphonic.toneLeft = 0.0f;
    state.polyphonic.toneRight = 0.0f;

    state.synthOctaver = SynthOctaverState {};
    state.synthOctaver.sampleRate = sampleRate;

    // The fresh state restarts the random sequence from its seed and sets the coefficient keys to
    // NaN, so the next sample works the coefficients out again.
    state.vintageTracker = VintageTrackerState {};
    state.vintageTracker.sampleRate = sampleRate;
}

void prepareOctaverState (OctaverState& state, double sampleRate)
{
    for (auto* voice : { &state.polyphonic.down1, &state.polyphonic.up1, &state.polyphonic.down2 })
        voice->prepare (sampleRate);
    resetOctaverState (state, sampleRate);
}

void listOctaverLongBuffers (OctaverState& state, LongBufferVisitor& visitor) noexcept
{
    for (auto* voice : { &state.polyphonic.down1, &state.polyphonic.up1, &state.polyphonic.down2 })
    {
        voice->left.listAsLongBuffer (visitor, LongBufferVisitor::allRecords);
        voice->right.listAsLongBuffer (visitor, LongBufferVisitor::allRecords);
    }
}

// Halves the pitch by counting: upward zero crossings of the low-passed mono input toggle two
// chained flip-flops, whose signs become square waves at the level of the input envelope. A 200 Hz
// input gives 100 Hz and 50 Hz.
void processClassicDivider (ClassicDividerState& s, float& left, float& right,
                            const EffectSlotParameters& p, float mix, double sampleRate) noexcept
{
    const float mono = (left + right) * 0.5f;
    // The corner runs from 250 Hz at fraction 0 to 4500 Hz at 1; a lower one leaves fewer
    // overtones to cause extra crossings.
    onePoleLowPass (s.trackingState, mono, 250.0f * std::pow (18.0f, letterFraction (p.c)), sampleRate);
    smooth (s.envelope, std::abs (mono),
            smootherCoefficient (static_cast<double> (letterFraction (p.h) * 0.06f + 0.002f), sampleRate));
    const float threshold = letterFraction (p.g) * 0.035f + 0.0005f;

    const bool positive = s.trackingState >= 0.0f;
    if (positive && ! s.previousSign)
    {
        // The second flip-flop toggles only when the first turns on, so it runs at half its rate.
        // From off/off, successive crossings give on/on, off/on, on/off, off/off.
        s.flipFlop1 = ! s.flipFlop1;
        if (s.flipFlop1)
            s.flipFlop2 = ! s.flipFlop2;
    }
    s.previousSign = positive;

    const float s1 = s.flipFlop1 ? 1.0f : -1.0f;
    const float s2 = s.flipFlop2 ? 1.0f : -1.0f;
    float sub = letterFraction (p.a) * s.envelope * s1 + letterFraction (p.b) * s.envelope * s2;
    // The gate sits ahead of the tone filter, which rounds off the abrupt cut.
    if (s.envelope < threshold)
        sub = 0.0f;

    const float drive = letterFraction (p.e) * 3.0f + 1.0f;
    // Dividing by tanh (drive) keeps a sub of 1 at 1 for any drive, while quieter levels rise:
    // 0.25 becomes about 0.32 at drive 1 and 0.76 at drive 4.
    const float shaped = std::tanh (sub * drive) / std::max (std::tanh (drive), 0.001f);
    const float tone = onePoleLowPass (s.toneState, shaped, 180.0f * std::pow (35.0f, letterFraction (p.d)), sampleRate);

    const float m = std::clamp (mix, 0.0f, 1.0f);
    blendDryPlusWet (left, right, (letterFraction (p.i) * 0.8f + 0.6f) * tone * m, mix);
}

void processPolyphonicOctaver (PolyphonicOctaverState& s, float& left, float& right,
                               const EffectSlotParameters& p, float mix, double sampleRate) noexcept
{
    // The three voices hear the same input, so they run as one pass.
    OctaveShifterVoice* const voices[] { &s.down1, &s.up1, &s.down2 };
    // Semitones, in the same order as the voices array and the outputs unpacked below.
    static constexpr float shifts[] { -12.0f, 12.0f, -24.0f };
    float voiceLeft[3] {}, voiceRight[3] {};
    processOctaveShifterVoices (voices, shifts, 3, left, right, p.d, voiceLeft, voiceRight);
    const float down1Left = voiceLeft[0], up1Left = voiceLeft[1], down2Left = voiceLeft[2];
    const float down1Right = voiceRight[0], up1Right = voiceRight[1], down2Right = voiceRight[2];

    const float a = letterFraction (p.a), b = letterFraction (p.b), c = letterFraction (p.c), d = letterFraction (p.g);
    // Weights summing to 1 or less keep their level; only larger sums are scaled down, so two full
    // voices count half each.
    const float n = std::max (a + b + c + d, 1.0f);
    const float wetLeft = (a * down1Left + b * up1Left + c * down2Left + d * left) / n;
    const float wetRight = (a * down1Right + b * up1Right + c * down2Right + d * right) / n;

    const float mid = (wetLeft + wetRight) * 0.5f;
    // Fraction 0 makes the wet signal mono, 2/3 keeps its width and 1 widens the side by half.
    const float side = (wetLeft - wetRight) * 0.5f * letterFraction (p.e) * 1.5f;
    // Written as a negated equality so that the initial NaN keys count as a mismatch and force the
    // first computation; a steady letter then costs no pow or exp.
    if (! (p.h == s.toneLetter && sampleRate == s.toneRate))
    {
        s.toneLetter = p.h;
        s.toneRate = sampleRate;
        s.toneFeedback = onePoleLowPassFeedback (1200.0f * std::pow (15.0f, letterFraction (p.h)), sampleRate);
    }
    onePoleLowPassWith (s.toneLeft, mid + side, s.toneFeedback);
    onePoleLowPassWith (s.toneRight, mid - side, s.toneFeedback);

    blendTrimmedWet (left, right, s.toneLeft, s.toneRight, octaverWetTrim (p.i), mix);
}

void processSynthOctaver (SynthOctaverState& s, float& left, float& right,
                          const EffectSlotParameters& p, float mix, double sampleRate, float lastNoteHz) noexcept
{
    // The negated test also catches NaN. The dry signal still fades with the mix, but glide,
    // phases and envelope stand still, so the next note glides from the last pitch.
    if (! (lastNoteHz > 0.0f))
    {
        const float m = std::clamp (mix, 0.0f, 1.0f);
        left *= 1.0f - m;
        right *= 1.0f - m;
        return;
    }

    // The first note after a reset starts at its pitch; later notes glide.
    if (s.glidedHz > 0.0f)
        smooth (s.glidedHz, lastNoteHz,
                smootherCoefficient (static_cast<double> (letterFraction (p.e) * 0.35f + 0.001f), sampleRate));
    else
        s.glidedHz = lastNoteHz;

    // Rounding splits the letter into four shapes: a fraction of 0.5 gives 1.5, which rounds to 2,
    // the square.
    const int shape = std::clamp (roundHalfAwayFromZero (static_cast<double> (letterFraction (p.d) * 3.0f)), 0, 3);
    const double step = MathConstants<double>::twoPi * static_cast<double> (s.glidedHz) / sampleRate;
    advancePhase (s.phaseDown1, step * 0.5);
    advancePhase (s.phaseDown2, step * 0.25);
    advancePhase (s.phaseUp1, step * 2.0);

    smooth (s.envelope, std::abs ((left + right) * 0.5f), smootherCoefficient (0.012, sampleRate));

    const float a = letterFraction (p.a), b = letterFraction (p.b), c = letterFraction (p.c);
    // The oscillators follow the input's loudness, reaching full level at an envelope of 0.25; an
    // envelope of 0.1 gives a gain of 0.4.
    const float osc = (a * octaverWave (shape, s.phaseDown1) + b * octaverWave (shape, s.phaseDown2)
                       + c * octaverWave (shape, s.phaseUp1))
                      / std::max (a + b + c, 1.0f) * std::min (4.0f * s.envelope, 1.0f);

    const float spread = letterFraction (p.g) * 0.35f;
    const float corner = 500.0f * std::pow (25.0f, letterFraction (p.h));
    const float wetLeft = onePoleLowPass (s.toneLeft, osc * (1.0f - spread), corner, sampleRate);
    const float wetRight = onePoleLowPass (s.toneRight, osc * (1.0f + spread), corner, sampleRate);
    blendTrimmedWet (left, right, wetLeft, wetRight, octaverWetTrim (p.i), mix);
}

// Measures the input's period as the number of samples between upward zero crossings, then drives
// two sub oscillators at a lagged, slightly drifting copy of that pitch.
void processVintageTracker (VintageTrackerState& s, float& left, float& right,
                            const EffectSlotParameters& p, float mix, double sampleRate) noexcept
{
    if (! (p.c == s.trackingLetter && p.d == s.lagLetter && sampleRate == s.coefficientRate))
    {
        s.trackingLetter = p.c;
        s.lagLetter = p.d;
        s.coefficientRate = sampleRate;
        s.trackingFeedback = onePoleLowPassFeedback (180.0f * std::pow (22.0f, letterFraction (p.c)), sampleRate);
        s.lagCoefficient = smootherCoefficient (static_cast<double> (letterFraction (p.d) * 0.18f + 0.003f), sampleRate);
        s.driftCoefficient = smootherCoefficient (0.12, sampleRate);
        s.envelopeCoefficient = smootherCoefficient (0.018, sampleRate);
    }

    const float mono = (left + right) * 0.5f;
    onePoleLowPassWith (s.trackingState, mono, s.trackingFeedback);

    // Crossings closer than five samples are noise: ignored, and the count runs on.
    if (s.crossingCounter < std::numeric_limits<std::int32_t>::max()) // a crossing-free input must not overflow it
        ++s.crossingCounter;
    const bool positive = s.trackingState >= 0.0f;
    if (positive && ! s.previousSign && s.crossingCounter > 4)
    {
        // 480 samples at 48000 Hz read as 100 Hz.
        const auto f = static_cast<float> (sampleRate / s.crossingCounter);
        // The count restarts even when the pitch is rejected. After a long silence the first
        // crossing reads far too low and is dropped, the old pitch holds, and the next crossing
        // measures a true period.
        s.crossingCounter = 0;
        if (f > 25.0f && f < 3000.0f)
            s.detectedHz = f;
    }
    s.previousSign = positive;

    smooth (s.laggedHz, s.detectedHz, s.lagCoefficient);

    const float instability = letterFraction (p.e);
    // A new drift target comes about every 1429 samples at instability 0 and every 213 at 1.
    s.driftClock += static_cast<double> (instability * 0.004f + 0.0007f);
    if (s.driftClock >= 1.0)
    {
        s.driftClock -= 1.0;
        // A xorshift step: it never reaches zero from a nonzero seed, whereas zero would repeat
        // forever.
        std::uint32_t x = s.random;
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        s.random = x;
        s.driftTarget = static_cast<float> (2.0 * static_cast<double> (x) / 4294967295.0 - 1.0);
    }
    smooth (s.smoothedDrift, s.driftTarget, s.driftCoefficient);

    // Drift bends the pitch by at most 2.5% either way, so 110 Hz stays within 107.25 to 112.75
    // Hz.
    const float f = std::max (s.laggedHz * (1.0f + instability * s.smoothedDrift * 0.025f), 20.0f);
    const double step = MathConstants<double>::twoPi * static_cast<double> (f) / sampleRate;
    advancePhase (s.phaseDown1, step * 0.5);
    advancePhase (s.phaseDown2, step * 0.25);

    smooth (s.envelope, std::abs (mono), s.envelopeCoefficient);

    // octaverWave's square and triangle (shapes 2 and 1) from one sine of the phase.
    const float w = letterFraction (p.g);
    const auto sub = [w] (double phase)
    {
        const double sine = std::sin (phase);
        const float square = sine >= 0.0 ? 1.0f : -1.0f;
        const auto triangle = static_cast<float> (std::asin (sine) * 2.0 / MathConstants<double>::pi);
        return (1.0f - w) * square + w * triangle;
    };
    const float a = letterFraction (p.a), b = letterFraction (p.b);
    float x = (a * sub (s.phaseDown1) + b * sub (s.phaseDown2)) / std::max (a + b, 1.0f) * std::min (4.0f * s.envelope, 1.0f);
    // The phases have already advanced, so the oscillators run on silently while the gate is shut.
    if (s.envelope < letterFraction (p.h) * 0.04f + 0.0008f)
        x = 0.0f;

    const float m = std::clamp (mix, 0.0f, 1.0f);
    blendDryPlusWet (left, right, std::tanh (1.35f * x) * octaverWetTrim (p.i) * m, mix);
}

void processOctaver (OctaverState& state, float& left, float& right, const EffectSlotParameters& p,
                     float mix, double sampleRate) noexcept
{
    // Model 2 must go through processSynthOctaver, which takes the note pitch; here it would land
    // in the default branch and run the divider.
    switch (state.model)
    {
        case 1: processPolyphonicOctaver (state.polyphonic, left, right, p, mix, sampleRate); break;
        case 3: processVintageTracker (state.vintageTracker, left, right, p, mix, sampleRate); break;
        default: processClassicDivider (state.classicDivider, left, right, p, mix, sampleRate); break;
    }
}

void processSynthOctaver (OctaverState& state, float& left, float& right, const EffectSlotParameters& p,
                          float mix, double sampleRate, float lastNoteHz) noexcept
{
    processSynthOctaver (state.synthOctaver, left, right, p, mix, sampleRate, lastNoteHz);
}

} // namespace zarvo
