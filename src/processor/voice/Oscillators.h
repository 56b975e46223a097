#pragma once

#include "dsp/SimdSupport.h"
#include "processor/voice/Decimator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace zarvo
{

enum OscillatorWave
{
    waveSine = 0,
    waveTriangle = 1,
    waveSaw = 2,
    waveSquare = 3,
    wavePulse = 4
};

enum SubOscillatorWave
{
    subWaveSine = 0,
    subWaveSquare = 1
};

constexpr int maxUnisonIndex = 3;
constexpr int maxUnisonVoices = 2 * maxUnisonIndex + 1;
constexpr int unisonUpdateInterval = 32;  // output samples between set-ups, also the ramp length
constexpr double maxPhaseIncrement = 0.45;  // per sub-sample

// The phases and unison set-up of one voice's oscillators. Unison voice 0 is the centre
// voice; voice i >= 1 belongs to pair (i + 1) / 2, odd voices on the lower side.
struct OscillatorState
{
    // One spare entry past the last voice, so that voices 4 to 7 load as one group.
    using PerUnisonVoice = std::array<double, maxUnisonVoices + 1>;

    PerUnisonVoice osc1Phase {};
    PerUnisonVoice osc2Phase {};
    PerUnisonVoice syncedOsc2Phase {};
    double subPhase = 0.0;

    PerUnisonVoice unisonRatio {};
    PerUnisonVoice unisonLeftGain {};
    PerUnisonVoice unisonRightGain {};
    PerUnisonVoice unisonRatioStep {};
    PerUnisonVoice unisonLeftGainStep {};
    PerUnisonVoice unisonRightGainStep {};
    double osc2Ratio = 1.0;
    double osc2RatioStep = 0.0;

    // The unison targets of the last set-up and what they were made from: a set-up with
    // the same voice count, spread and width reuses them.
    PerUnisonVoice unisonRatioTarget {};
    PerUnisonVoice unisonLeftGainTarget {};
    PerUnisonVoice unisonRightGainTarget {};
    int targetsUnisonIndex = -1;  // -1: none made yet
    double targetsSpreadCents = 0.0;
    double targetsWidth = 0.0;

    // The cross-modulation setting and the phase depth it gives, kept while it holds.
    double crossModSetting = 0.0;
    double crossModAmount = 0.0;

    // The frequency and rate the per-sub-sample increment was made from, kept while they
    // hold (mostly the whole note). The frequency starts as NaN, which equals nothing.
    double incrementFrequency = std::numeric_limits<double>::quiet_NaN();
    double incrementRate = 0.0;
    double perSubSample = 0.0;

    // Oscillator 2's ratio from the interval and detune it was made from, kept while they
    // hold (mostly the whole note): a set-up then only multiplies in the drift's few cents.
    // The interval starts as NaN, which equals nothing.
    double intervalRatioInterval = std::numeric_limits<double>::quiet_NaN();
    double intervalRatioDetune = 0.0;
    double intervalRatio = 1.0;

    int unisonCountdown = 0;
    int unisonIndex = -1;  // the unison index of the last set-up; -1 forces one
    bool unisonStarted = false;
    // Whether any unison voice's ratio or gain step is other than 0. Mostly none is: the
    // targets hold through the note, and a value that has reached its target stays there.
    bool unisonRamping = false;

    // Note start: the centre voice's phases and the sub phase go to 0, unison voices 1 to 6
    // start from phases drawn from the note's random word so stacked voices do not
    // reinforce each other on the attack. The next sample runs a full unison set-up.
    void reset (std::uint32_t randomWord) noexcept;
};

// The per-note values the unison set-up needs, already evaluated for the voice.
struct UnisonSettings
{
    double interval = 0.0;      // oscillator 2, semitones
    double detune = 0.0;        // oscillator 2, cents
    double drift = 0.0;         // 0 to 100
    double unisonDetune = 0.0;  // cents
    double detuneSpread = 0.0;  // the voice's detune-spread route value (0 to 100)
    double unisonWidth = 0.0;   // 0 to 100
    std::uint32_t randomWord = 0;
    double time = 0.0;          // seconds since note start
};

// Per-output-sample values of the oscillator block, already evaluated for the voice.
struct OscillatorSettings
{
    double frequency = 440.0;  // Hz, at the output rate
    double sampleRate = 44100.0;
    int unisonIndex = 0;       // 0 to 3: 1, 3, 5 or 7 unison voices
    int osc1Wave = waveSaw;
    int osc2Wave = waveSaw;
    double pulseWidth = 0.5;   // 0.05 to 0.95
    double sync = 0.0;         // 0 free oscillator 2 ... 1 synced
    double crossMod = 0.0;     // clamped to 0 to 1 here
    double mix = 0.0;          // 0 oscillator 1 ... 1 oscillator 2
    double stereoWidth = 0.0;  // 0 to 1
    double subLevel = 0.0;     // 0 to 1
    int subWave = subWaveSine;
    int subOctave = 0;         // 0 one octave down, 1 two
    double noise = 0.0;        // this output sample's noise value times the noise level
    double edge = 0.0;         // 0 to 1
};

// sin (2 pi t) = u (a0 + a1 u^2 + ... + a10 u^20) on a quarter turn either side of 0: the
// odd Taylor series, whose next term stays below 1e-17 there.
constexpr double sineSeries[11] = { 6.2831853071795862e+00, -4.1341702240399762e+01, 8.1605249276075057e+01,
                                    -7.6705859753061390e+01, 4.2058693944897655e+01, -1.5094642576822990e+01,
                                    3.8199525848482820e+00, -7.1812230177850056e-01, 1.0422916220813984e-01,
                                    -1.2031585942120627e-02, 1.1309237482517963e-03 };

// The sine series at u, a quarter turn or less either side of 0, in a short-chained (Estrin)
// order.
inline double sineSeriesAt (double u) noexcept
{
    const double* a = sineSeries;
    const double u2 = u * u;
    const double u4 = u2 * u2;
    const double u8 = u4 * u4;
    const double u16 = u8 * u8;
    const double c0 = (a[0] + a[1] * u2) + (a[2] + a[3] * u2) * u4;
    const double c1 = (a[4] + a[5] * u2) + (a[6] + a[7] * u2) * u4;
    const double c2 = (a[8] + a[9] * u2) + a[10] * u4;
    return ((c0 + c1 * u8) + c2 * u16) * u;
}

// sin (2 pi t) for a phase t in turns, without a libm call: the phase is folded exactly
// onto a quarter turn either side of 0 and the series runs there, so the result lies within
// a few 1e-16 of the true sine (std::sin (2 pi t) is no closer, its 2 pi being rounded).
inline double sinTurns (double t) noexcept
{
    if (! (t >= 0.0 && t < 1.0))
        t -= std::floor (t);
    double u = t >= 0.5 ? t - 1.0 : t;  // -0.5 to 0.5
    if (u > 0.25)
        u = 0.5 - u;
    else if (u < -0.25)
        u = -0.5 - u;
    return sineSeriesAt (u);
}

// sinTurns for phases that jump about from call to call (each voice's drift in turn), where
// its branches would guess wrong: the same fold without branches, exact for phases below
// 2^51 turns, to the same values (bar the sign of a zero).
inline double sinTurnsWithoutBranches (double t) noexcept
{
    // Adding and taking away 1.5 x 2^52 rounds to the nearest whole turn; the rest is exact.
    constexpr double roundingShift = 6755399441055744.0;
    const double u = t - ((t + roundingShift) - roundingShift);  // -0.5 to 0.5
    const double distance = std::abs (u);
    return sineSeriesAt (std::copysign (std::min (distance, 0.5 - distance), u));
}

// A phase wrapped into the turn, 0 to 1, by subtracting its floor.
inline double wrapPhaseIntoTurn (double phase) noexcept
{
    // The phases wrapped here are almost always within one turn of 0 to 1; there the
    // subtraction gives what subtracting the floor gives, without computing the floor.
    if (phase >= 0.0)
    {
        if (phase < 1.0)
            return phase;
        if (phase < 2.0)
            return phase - 1.0;
    }
    else if (phase >= -1.0)
    {
        return phase + 1.0;
    }
    return phase - std::floor (phase);
}

// The band-limiting correction around a phase wrap of a unit step.
inline double polyBlep (double t, double dt) noexcept
{
    if (dt <= 0.0)
        return 0.0;
    if (t < dt)
    {
        const double x = 1.0 - t / dt;
        return -(x * x);
    }
    if (t > 1.0 - dt)
    {
        const double x = (t - 1.0) / dt + 1.0;
        return x * x;
    }
    return 0.0;
}

// One oscillator wave at phase t (0 to 1) with increment dt. The triangle is deliberately
// left without band-limiting: its aliasing is low and this is the sound it is known for.
double oscillatorWave (int wave, double t, double dt, double pulseWidth) noexcept;

// The edge saturation of the mixed signal; edge 0 leaves it untouched.
double applyEdge (double x, double edge) noexcept;

// Whether the next sample runs a unison set-up: every 32 samples, and at once when the
// unison index changed.
inline bool isUnisonUpdateDue (const OscillatorState& state, int unisonIndex) noexcept
{
    return state.unisonCountdown <= 0 || unisonIndex != state.unisonIndex;
}

// Oscillator 2's drift in cents at the settings' time: up to 0.03 cents per percent of drift
// either way, a sine of 0.099 to 0.121 Hz whose speed and starting phase come from the
// note's random word.
double driftCents (const UnisonSettings& settings) noexcept;

// Runs the unison set-up when it is due; else does nothing. A regular set-up ramps to its
// targets over 32 samples; the first one and a change of unison count jump.
void updateUnison (OscillatorState& state, const UnisonSettings& settings, int unisonIndex) noexcept;

// Four sub-samples at four times the output rate into the decimator histories, one
// decimated output sample, then one step of the unison ramps and countdown, on the widest
// path this build and CPU run (one at a time, in two SSE2 registers or in one AVX2 register).
StereoSample renderOscillators (OscillatorState& state, DecimatorState& decimator,
                                const OscillatorSettings& settings) noexcept;

// The same on a chosen path (the next narrower one where the build or CPU lacks it), so
// tests can hold the paths against each other.
StereoSample renderOscillators (OscillatorState& state, DecimatorState& decimator,
                                const OscillatorSettings& settings, SimdPath path) noexcept;

// The per-output-sample values the unison voices share.
struct SubSampleContext
{
    double perSubSample;
    double crossMod;
    double sync;
    double mix;
    double width;
    double pulseWidth;
    double osc2Ratio;
};

using OscillatorSampleRenderer = StereoSample (*) (OscillatorState&, DecimatorState&, const OscillatorSettings&,
                                                   const SubSampleContext&, int) noexcept;

// What renderOscillators works out from its settings before the sub-samples, made once for
// a run of output samples whose settings differ in nothing but the frequency and the noise
// value (a voice's piece): the shared values, the renderer for the two waves on the path,
// and the unison voice count.
struct PreparedOscillators
{
    SubSampleContext context {};
    OscillatorSampleRenderer render = nullptr;
    int voices = 1;
};

// The phase depth a cross-modulation setting gives (0 for none), as the state keeps it while
// the setting holds.
double crossModAmountFor (const OscillatorState& state, double crossMod) noexcept;

// Makes `prepared` for the settings (all but the frequency and the noise value are read),
// on the widest path or a chosen one.
void prepareOscillators (OscillatorState& state, const OscillatorSettings& settings, PreparedOscillators& prepared) noexcept;
void prepareOscillators (OscillatorState& state, const OscillatorSettings& settings, PreparedOscillators& prepared,
                         SimdPath path) noexcept;

// After the sub-samples of an output sample: one step of the oscillator-2 ratio and the
// unison ramps, and of the countdown to the next set-up.
inline void stepUnisonRamps (OscillatorState& state, int voices) noexcept
{
    state.osc2Ratio += state.osc2RatioStep;
    // A step of 0 leaves a ratio or gain as it is (none is ever -0), so without a ramp the
    // additions are left out.
    if (state.unisonRamping)
        for (int i = 0; i < voices; ++i)
        {
            const auto v = static_cast<std::size_t> (i);
            state.unisonRatio[v] += state.unisonRatioStep[v];
            state.unisonLeftGain[v] += state.unisonLeftGainStep[v];
            state.unisonRightGain[v] += state.unisonRightGainStep[v];
        }
    --state.unisonCountdown;
}

// The per-sub-sample increment for the settings' frequency and rate, worked out again only
// when one of them moved.
inline void updateOscillatorIncrement (OscillatorState& state, const OscillatorSettings& settings) noexcept
{
    if (settings.frequency != state.incrementFrequency || settings.sampleRate != state.incrementRate)
    {
        state.incrementFrequency = settings.frequency;
        state.incrementRate = settings.sampleRate;
        state.perSubSample = settings.frequency / (oversamplingFactor * settings.sampleRate);
    }
}

// The sub-samples and the decimated sample of renderPreparedOscillators, where
// updateOscillatorIncrement has run for this frequency and rate already; stepUnisonRamps
// must follow before the next sample.
inline StereoSample renderPreparedSubSamples (OscillatorState& state, DecimatorState& decimator,
                                              const OscillatorSettings& settings, PreparedOscillators& prepared) noexcept
{
    prepared.context.perSubSample = state.perSubSample;
    prepared.context.osc2Ratio = state.osc2Ratio;
    return prepared.render (state, decimator, settings, prepared.context, prepared.voices);
}

// renderOscillators for settings that differ from those `prepared` was made from in
// nothing but the frequency and the noise value: the same samples and state, without
// working the shared values out again.
inline StereoSample renderPreparedOscillators (OscillatorState& state, DecimatorState& decimator,
                                               const OscillatorSettings& settings, PreparedOscillators& prepared) noexcept
{
    updateOscillatorIncrement (state, settings);
    const auto out = renderPreparedSubSamples (state, decimator, settings, prepared);
    stepUnisonRamps (state, prepared.voices);
    return out;
}

} // namespace zarvo
