#include "processor/voice/Oscillators.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zarvo
{
namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double pairAmplitude = 0.7071067811865476;  // every non-centre unison voice
constexpr double crossModDepth = 0.42;
constexpr double crossModCurve = 1.7;
constexpr double driftRadiansPerSecond = 0.6911503837897545;  // 2 pi x 0.11 Hz
constexpr double driftCentsPerPercent = 0.03;

// Loudness C = 1/sqrt(u + 1) and spread factors F(k) = (k/u)^1.35 for pairs k = 1 ... u.
struct UnisonLayout
{
    double loudness;
    std::array<double, maxUnisonIndex> spread;
};

constexpr std::array<UnisonLayout, maxUnisonIndex + 1> unisonLayouts { {
    { 1.0, { 0.0, 0.0, 0.0 } },
    { 0.7071067811865476, { 1.0, 0.0, 0.0 } },
    { 0.5773502691896257, { 0.3922920489483753, 1.0, 0.0 } },
    { 0.5, { 0.22692707021615008, 0.578464617940837, 1.0 } },
} };

inline double wrapPhase (double phase) noexcept
{
    return phase - std::floor (phase);
}

inline double clampIncrement (double increment) noexcept
{
    return std::clamp (increment, 0.0, maxPhaseIncrement);
}

inline std::size_t at (int index) noexcept
{
    return static_cast<std::size_t> (index);
}

// A phase below 1 advanced by at most 0.45 wraps by at most one; the same as subtracting
// the floor, without the call.
inline double wrapAdvanced (double phase) noexcept
{
    return phase >= 1.0 ? phase - 1.0 : phase;
}

inline int clampWave (int wave) noexcept
{
    return std::clamp (wave, static_cast<int> (waveSine), static_cast<int> (wavePulse));
}

template <int Wave>
inline double waveAt (double t, double dt, double pulseWidth) noexcept
{
    if constexpr (Wave == waveSine)
    {
        return sinTurns (t);
    }
    else if constexpr (Wave == waveTriangle)
    {
        return t < 0.5 ? 4.0 * t - 1.0 : 3.0 - 4.0 * t;
    }
    else if constexpr (Wave == waveSaw)
    {
        return 2.0 * t - 1.0 - polyBlep (t, dt);
    }
    else if constexpr (Wave == waveSquare)
    {
        return (t < 0.5 ? 1.0 : -1.0) + polyBlep (t, dt) - polyBlep (wrapAdvanced (t + 0.5), dt);
    }
    else
    {
        const double q = std::clamp (pulseWidth, 0.05, 0.95);
        return (t < q ? 1.0 : -1.0) + polyBlep (t, dt) - polyBlep (wrapAdvanced (t - q + 1.0), dt);
    }
}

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

// Adds one unison voice's four sub-samples to the sums; the waves are fixed at compile
// time so that they inline.
template <int Wave1, int Wave2>
void addUnisonVoice (OscillatorState& state, int voice, const SubSampleContext& c,
                     std::array<double, oversamplingFactor>& left,
                     std::array<double, oversamplingFactor>& right) noexcept
{
    const auto v = at (voice);
    const double ratio = state.unisonRatio[v];
    const double dt1 = clampIncrement (c.perSubSample * ratio);
    const double dt2 = clampIncrement (c.perSubSample * ratio * c.osc2Ratio);
    const double leftGain = state.unisonLeftGain[v];
    const double rightGain = state.unisonRightGain[v];
    double phase1 = state.osc1Phase[v];
    double phase2 = state.osc2Phase[v];
    double synced = state.syncedOsc2Phase[v];

    for (int sub = 0; sub < oversamplingFactor; ++sub)
    {
        const double advanced1 = phase1 + dt1;
        phase1 = wrapAdvanced (advanced1);
        phase2 = wrapAdvanced (phase2 + dt2);
        synced = wrapAdvanced (synced + dt2);

        if (advanced1 >= 1.0)
            synced = dt1 > 0.0 ? std::fmod (phase1 / dt1 * dt2, 1.0) : 0.0;

        double osc2 = waveAt<Wave2> (phase2, dt2, c.pulseWidth);
        // At sync 0 the blend is exactly the free oscillator; skip the second wave.
        if (c.sync != 0.0)
            osc2 += (waveAt<Wave2> (synced, dt2, c.pulseWidth) - osc2) * c.sync;

        // Cross-modulation bends only the phase read, so oscillator 1 keeps its pitch.
        const double readPhase = c.crossMod != 0.0 ? wrapPhase (phase1 + c.crossMod * osc2) : phase1;
        const double osc1 = waveAt<Wave1> (readPhase, dt1, c.pulseWidth);

        const double a = osc1 * (1.0 - c.mix);
        const double b = osc2 * c.mix;
        left[at (sub)] += ((1.0 + c.width) * a + (1.0 - c.width) * b) * leftGain;
        right[at (sub)] += ((1.0 - c.width) * a + (1.0 + c.width) * b) * rightGain;
    }

    state.osc1Phase[v] = phase1;
    state.osc2Phase[v] = phase2;
    state.syncedOsc2Phase[v] = synced;
}

using UnisonVoiceRenderer = void (*) (OscillatorState&, int, const SubSampleContext&,
                                      std::array<double, oversamplingFactor>&,
                                      std::array<double, oversamplingFactor>&) noexcept;

template <int Wave1, int... Waves2>
constexpr std::array<UnisonVoiceRenderer, sizeof... (Waves2)> renderersFor (std::integer_sequence<int, Waves2...>) noexcept
{
    return { &addUnisonVoice<Wave1, Waves2>... };
}

template <int... Waves1>
constexpr auto rendererTable (std::integer_sequence<int, Waves1...> waves) noexcept
{
    return std::array<std::array<UnisonVoiceRenderer, sizeof... (Waves1)>, sizeof... (Waves1)> { renderersFor<Waves1> (waves)... };
}

constexpr auto unisonVoiceRenderers = rendererTable (std::make_integer_sequence<int, wavePulse + 1> {});
} // namespace

double oscillatorWave (int wave, double t, double dt, double pulseWidth) noexcept
{
    switch (clampWave (wave))
    {
        case waveSine: return waveAt<waveSine> (t, dt, pulseWidth);
        case waveTriangle: return waveAt<waveTriangle> (t, dt, pulseWidth);
        case waveSaw: return waveAt<waveSaw> (t, dt, pulseWidth);
        case waveSquare: return waveAt<waveSquare> (t, dt, pulseWidth);
        default: return waveAt<wavePulse> (t, dt, pulseWidth);
    }
}

double applyEdge (double x, double edge) noexcept
{
    if (edge <= 0.0)
        return x;

    const double y = std::clamp (x, -1.0, 1.0);
    const double q = (y + 0.65 * y * y * y) / 1.65;
    return x + (q - x) * std::min (edge, 1.0);
}

void OscillatorState::reset (std::uint32_t randomWord) noexcept
{
    osc1Phase[0] = 0.0;
    osc2Phase[0] = 0.0;
    syncedOsc2Phase[0] = 0.0;
    subPhase = 0.0;

    std::uint32_t seed = randomWord * 0xAF490A95u - 775096599u;
    for (int k = 1; k < maxUnisonVoices; ++k)
    {
        osc1Phase[at (k)] = static_cast<double> (seed) / 4294967295.0;
        seed = seed * 1664525u + 1013904223u;
        osc2Phase[at (k)] = static_cast<double> (seed) / 4294967295.0;
        seed = seed * 1664525u + 1013904223u;
        syncedOsc2Phase[at (k)] = 0.0;
    }

    unisonCountdown = 0;
    unisonIndex = -1;
    unisonStarted = false;
}

void updateUnison (OscillatorState& state, const UnisonSettings& settings, int unisonIndex) noexcept
{
    if (! isUnisonUpdateDue (state, unisonIndex))
        return;

    const int u = std::clamp (unisonIndex, 0, maxUnisonIndex);

    double drift = 0.0;
    if (settings.drift != 0.0)
    {
        const auto word = settings.randomWord;
        const double phase = static_cast<double> (word % 1000u) / 1000.0 * twoPi;
        const double speed = static_cast<double> ((word / 1000u) % 200u) / 200.0 * 0.2 + 0.9;
        drift = std::sin (phase + speed * driftRadiansPerSecond * settings.time) * settings.drift * driftCentsPerPercent;
    }

    const double osc2RatioTarget = std::pow (2.0, ((drift + settings.detune) / 100.0 + settings.interval) / 12.0);
    const double spreadCents = std::max (0.0, settings.unisonDetune + settings.detuneSpread * 0.15);
    const double width = std::clamp (settings.unisonWidth * 0.01, 0.0, 1.0);

    // A regular set-up glides; the first one of a note and a new voice count jump, so new
    // unison voices start at their place.
    const bool ramp = state.unisonStarted && unisonIndex == state.unisonIndex;
    const auto& layout = unisonLayouts[at (u)];

    auto setTarget = [ramp] (double& value, double& step, double target) noexcept
    {
        if (ramp)
        {
            step = (target - value) / unisonUpdateInterval;
        }
        else
        {
            value = target;
            step = 0.0;
        }
    };

    setTarget (state.osc2Ratio, state.osc2RatioStep, osc2RatioTarget);

    for (int i = 0; i <= 2 * u; ++i)
    {
        const double spread = i == 0 ? 0.0 : layout.spread[at ((i + 1) / 2 - 1)];
        const double side = (i % 2 == 1) ? -1.0 : 1.0;
        const double pan = spread * side * width;
        const double amplitude = i == 0 ? layout.loudness : layout.loudness * pairAmplitude;

        setTarget (state.unisonRatio[at (i)], state.unisonRatioStep[at (i)],
                   std::pow (2.0, side * spreadCents * spread / 1200.0));
        setTarget (state.unisonLeftGain[at (i)], state.unisonLeftGainStep[at (i)], std::sqrt (1.0 - pan) * amplitude);
        setTarget (state.unisonRightGain[at (i)], state.unisonRightGainStep[at (i)], std::sqrt (1.0 + pan) * amplitude);
    }

    state.unisonCountdown = unisonUpdateInterval;
    state.unisonIndex = unisonIndex;
    state.unisonStarted = true;
}

StereoSample renderOscillators (OscillatorState& state, DecimatorState& decimator,
                                const OscillatorSettings& settings) noexcept
{
    const int voices = 2 * std::clamp (settings.unisonIndex, 0, maxUnisonIndex) + 1;
    const double perSubSample = settings.frequency / (oversamplingFactor * settings.sampleRate);
    const double crossMod = settings.crossMod > 0.0 ? std::pow (std::min (settings.crossMod, 1.0), crossModCurve) * crossModDepth : 0.0;
    const SubSampleContext context { perSubSample,
                                     crossMod,
                                     settings.sync,
                                     settings.mix,
                                     settings.stereoWidth,
                                     settings.pulseWidth,
                                     state.osc2Ratio };

    // Sums per sub-sample, taken voice by voice in the same order as sub-sample by sub-sample.
    std::array<double, oversamplingFactor> left {};
    std::array<double, oversamplingFactor> right {};
    const auto render = unisonVoiceRenderers[at (clampWave (settings.osc1Wave))][at (clampWave (settings.osc2Wave))];
    for (int i = 0; i < voices; ++i)
        render (state, i, context, left, right);

    const double subIncrement = perSubSample * (settings.subOctave == 0 ? 0.5 : 0.25);
    for (int sub = 0; sub < oversamplingFactor; ++sub)
    {
        state.subPhase = wrapPhase (state.subPhase + subIncrement);
        double subSample = 0.0;
        if (settings.subLevel != 0.0)
        {
            const double shape = settings.subWave == subWaveSine ? sinTurns (state.subPhase)
                                                                 : waveAt<waveSquare> (state.subPhase, subIncrement, 0.5);
            subSample = shape * settings.subLevel;
        }

        decimator.write (applyEdge (subSample + left[at (sub)] + settings.noise, settings.edge),
                         applyEdge (subSample + right[at (sub)] + settings.noise, settings.edge));
    }

    const StereoSample out = decimateStereo (decimator);

    state.osc2Ratio += state.osc2RatioStep;
    for (int i = 0; i < voices; ++i)
    {
        const auto v = at (i);
        state.unisonRatio[v] += state.unisonRatioStep[v];
        state.unisonLeftGain[v] += state.unisonLeftGainStep[v];
        state.unisonRightGain[v] += state.unisonRightGainStep[v];
    }
    --state.unisonCountdown;

    return out;
}

} // namespace zarvo
