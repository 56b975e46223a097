#include "processor/voice/Oscillators.h"

#include <algorithm>
#include <cmath>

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
} // namespace

double oscillatorWave (int wave, double t, double dt, double pulseWidth) noexcept
{
    switch (wave)
    {
        case waveSine:
            return std::sin (twoPi * t);
        case waveTriangle:
            return t < 0.5 ? 4.0 * t - 1.0 : 3.0 - 4.0 * t;
        case waveSaw:
            return 2.0 * t - 1.0 - polyBlep (t, dt);
        case waveSquare:
            return (t < 0.5 ? 1.0 : -1.0) + polyBlep (t, dt) - polyBlep (std::fmod (t + 0.5, 1.0), dt);
        default:
        {
            const double q = std::clamp (pulseWidth, 0.05, 0.95);
            return (t < q ? 1.0 : -1.0) + polyBlep (t, dt) - polyBlep (std::fmod (t - q + 1.0, 1.0), dt);
        }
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
    const double subIncrement = perSubSample * (settings.subOctave == 0 ? 0.5 : 0.25);
    const double crossMod = std::pow (std::clamp (settings.crossMod, 0.0, 1.0), crossModCurve) * crossModDepth;
    const double sync = settings.sync;
    const double mix = settings.mix;
    const double width = settings.stereoWidth;
    const double pulseWidth = settings.pulseWidth;
    const int wave1 = settings.osc1Wave;
    const int wave2 = settings.osc2Wave;

    for (int sub = 0; sub < oversamplingFactor; ++sub)
    {
        double left = 0.0;
        double right = 0.0;

        for (int i = 0; i < voices; ++i)
        {
            const auto v = at (i);
            const double dt1 = clampIncrement (perSubSample * state.unisonRatio[v]);
            const double dt2 = clampIncrement (perSubSample * state.unisonRatio[v] * state.osc2Ratio);

            const double advanced1 = state.osc1Phase[v] + dt1;
            const double phase1 = wrapPhase (advanced1);
            state.osc1Phase[v] = phase1;
            state.osc2Phase[v] = wrapPhase (state.osc2Phase[v] + dt2);
            state.syncedOsc2Phase[v] = wrapPhase (state.syncedOsc2Phase[v] + dt2);

            if (advanced1 >= 1.0)
                state.syncedOsc2Phase[v] = dt1 > 0.0 ? std::fmod (phase1 / dt1 * dt2, 1.0) : 0.0;

            double osc2 = oscillatorWave (wave2, state.osc2Phase[v], dt2, pulseWidth);
            // At sync 0 the blend is exactly the free oscillator; skip the second wave.
            if (sync != 0.0)
                osc2 += (oscillatorWave (wave2, state.syncedOsc2Phase[v], dt2, pulseWidth) - osc2) * sync;

            // Cross-modulation bends only the phase read, so oscillator 1 keeps its pitch.
            const double readPhase = crossMod != 0.0 ? wrapPhase (phase1 + crossMod * osc2) : phase1;
            const double osc1 = oscillatorWave (wave1, readPhase, dt1, pulseWidth);

            const double a = osc1 * (1.0 - mix);
            const double b = osc2 * mix;
            left += ((1.0 + width) * a + (1.0 - width) * b) * state.unisonLeftGain[v];
            right += ((1.0 - width) * a + (1.0 + width) * b) * state.unisonRightGain[v];
        }

        state.subPhase = wrapPhase (state.subPhase + subIncrement);
        double subSample = 0.0;
        if (settings.subLevel != 0.0)
        {
            const double shape = settings.subWave == subWaveSine ? std::sin (twoPi * state.subPhase)
                                                                 : oscillatorWave (waveSquare, state.subPhase, subIncrement, 0.5);
            subSample = shape * settings.subLevel;
        }

        decimator.write (applyEdge (subSample + left + settings.noise, settings.edge),
                         applyEdge (subSample + right + settings.noise, settings.edge));
    }

    const int newest = decimator.newestIndex();
    const StereoSample out { decimateFir (decimator.left, newest), decimateFir (decimator.right, newest) };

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
