#include "processor/voice/Oscillators.h"

#include <algorithm>
#include <cmath>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #include <emmintrin.h>
 #define ZARVO_OSCILLATOR_SSE2 1
#endif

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

#if ZARVO_OSCILLATOR_SSE2
// Two unison voices side by side in the two lanes of a register. Every lane runs exactly
// the arithmetic of addUnisonVoice, so each voice's samples are the same to the bit.
namespace lanes
{
using V = __m128d;

inline V all (double x) noexcept { return _mm_set1_pd (x); }
inline V add (V a, V b) noexcept { return _mm_add_pd (a, b); }
inline V sub (V a, V b) noexcept { return _mm_sub_pd (a, b); }
inline V mul (V a, V b) noexcept { return _mm_mul_pd (a, b); }
inline V negate (V a) noexcept { return _mm_xor_pd (a, _mm_set1_pd (-0.0)); }
inline V select (V mask, V whenSet, V otherwise) noexcept
{
    return _mm_or_pd (_mm_and_pd (mask, whenSet), _mm_andnot_pd (mask, otherwise));
}
inline bool none (V mask) noexcept { return _mm_movemask_pd (mask) == 0; }

// clampIncrement for both lanes.
inline V clampIncrement (V x) noexcept
{
    x = select (_mm_cmplt_pd (x, all (0.0)), all (0.0), x);
    return select (_mm_cmplt_pd (all (maxPhaseIncrement), x), all (maxPhaseIncrement), x);
}

inline V wrapAdvanced (V phase) noexcept
{
    return select (_mm_cmpge_pd (phase, all (1.0)), sub (phase, all (1.0)), phase);
}

// wrapPhase for phases from -1 to 2, where subtracting the floor is adding or taking 1.
inline V wrapPhase (V phase) noexcept
{
    const V inRange = _mm_and_pd (_mm_cmpge_pd (phase, all (-1.0)), _mm_cmplt_pd (phase, all (2.0)));
    if (_mm_movemask_pd (inRange) != 3)
    {
        alignas (16) double p[2];
        _mm_store_pd (p, phase);
        return _mm_set_pd (zarvo::wrapPhase (p[1]), zarvo::wrapPhase (p[0]));
    }
    const V below = _mm_cmplt_pd (phase, all (0.0));
    const V above = _mm_cmpge_pd (phase, all (1.0));
    return select (below, add (phase, all (1.0)), select (above, sub (phase, all (1.0)), phase));
}

inline V polyBlep (V t, V dt) noexcept
{
    const V positive = _mm_cmpgt_pd (dt, all (0.0));
    const V low = _mm_cmplt_pd (t, dt);
    const V high = _mm_cmpgt_pd (t, sub (all (1.0), dt));
    if (none (_mm_and_pd (_mm_or_pd (low, high), positive)))
        return all (0.0);

    const V x1 = sub (all (1.0), _mm_div_pd (t, dt));
    const V x2 = add (_mm_div_pd (sub (t, all (1.0)), dt), all (1.0));
    const V r = select (low, negate (mul (x1, x1)), select (high, mul (x2, x2), all (0.0)));
    return _mm_and_pd (positive, r);
}

inline V sinTurns (V t) noexcept
{
    const V inRange = _mm_and_pd (_mm_cmpge_pd (t, all (0.0)), _mm_cmplt_pd (t, all (1.0)));
    if (_mm_movemask_pd (inRange) != 3)
    {
        alignas (16) double p[2];
        _mm_store_pd (p, t);
        return _mm_set_pd (zarvo::sinTurns (p[1]), zarvo::sinTurns (p[0]));
    }
    V u = select (_mm_cmpge_pd (t, all (0.5)), sub (t, all (1.0)), t);
    u = select (_mm_cmpgt_pd (u, all (0.25)), sub (all (0.5), u),
                select (_mm_cmplt_pd (u, all (-0.25)), sub (all (-0.5), u), u));

    const double* a = sineSeries;
    const V u2 = mul (u, u);
    const V u4 = mul (u2, u2);
    const V u8 = mul (u4, u4);
    const V u16 = mul (u8, u8);
    const auto pair = [u2] (double even, double odd) noexcept { return add (all (even), mul (all (odd), u2)); };
    const V c0 = add (pair (a[0], a[1]), mul (pair (a[2], a[3]), u4));
    const V c1 = add (pair (a[4], a[5]), mul (pair (a[6], a[7]), u4));
    const V c2 = add (pair (a[8], a[9]), mul (all (a[10]), u4));
    return mul (add (add (c0, mul (c1, u8)), mul (c2, u16)), u);
}

inline V square (V t, V q) noexcept
{
    return select (_mm_cmplt_pd (t, q), all (1.0), all (-1.0));
}

template <int Wave>
inline V waveAt (V t, V dt, double pulseWidth) noexcept
{
    if constexpr (Wave == waveSine)
    {
        return sinTurns (t);
    }
    else if constexpr (Wave == waveTriangle)
    {
        const V rising = sub (mul (all (4.0), t), all (1.0));
        const V falling = sub (all (3.0), mul (all (4.0), t));
        return select (_mm_cmplt_pd (t, all (0.5)), rising, falling);
    }
    else if constexpr (Wave == waveSaw)
    {
        return sub (sub (mul (all (2.0), t), all (1.0)), polyBlep (t, dt));
    }
    else if constexpr (Wave == waveSquare)
    {
        return sub (add (square (t, all (0.5)), polyBlep (t, dt)), polyBlep (wrapAdvanced (add (t, all (0.5))), dt));
    }
    else
    {
        const double q = std::clamp (pulseWidth, 0.05, 0.95);
        return sub (add (square (t, all (q)), polyBlep (t, dt)), polyBlep (wrapAdvanced (add (sub (t, all (q)), all (1.0))), dt));
    }
}
} // namespace lanes

// Unison voices `voice` and `voice + 1` in the two lanes; their terms join the sums in
// voice order, so the sums are the same as voice by voice.
template <int Wave1, int Wave2>
void addUnisonPair (OscillatorState& state, int voice, const SubSampleContext& c,
                    std::array<double, oversamplingFactor>& left,
                    std::array<double, oversamplingFactor>& right) noexcept
{
    using namespace lanes;
    const auto v = at (voice);
    const V ratio = _mm_loadu_pd (&state.unisonRatio[v]);
    const V dt1 = lanes::clampIncrement (mul (all (c.perSubSample), ratio));
    const V dt2 = lanes::clampIncrement (mul (mul (all (c.perSubSample), ratio), all (c.osc2Ratio)));
    const V leftGain = _mm_loadu_pd (&state.unisonLeftGain[v]);
    const V rightGain = _mm_loadu_pd (&state.unisonRightGain[v]);
    const V oneMinusMix = all (1.0 - c.mix);
    const V mix = all (c.mix);
    const V widePlus = all (1.0 + c.width);
    const V wideMinus = all (1.0 - c.width);
    V phase1 = _mm_loadu_pd (&state.osc1Phase[v]);
    V phase2 = _mm_loadu_pd (&state.osc2Phase[v]);
    V synced = _mm_loadu_pd (&state.syncedOsc2Phase[v]);

    for (int step = 0; step < oversamplingFactor; ++step)
    {
        const V advanced1 = add (phase1, dt1);
        phase1 = lanes::wrapAdvanced (advanced1);
        phase2 = lanes::wrapAdvanced (add (phase2, dt2));
        synced = lanes::wrapAdvanced (add (synced, dt2));

        const V wrapped = _mm_cmpge_pd (advanced1, all (1.0));
        if (! none (wrapped))
        {
            alignas (16) double p1[2], d1[2], d2[2], s[2];
            _mm_store_pd (p1, phase1);
            _mm_store_pd (d1, dt1);
            _mm_store_pd (d2, dt2);
            _mm_store_pd (s, synced);
            for (int lane = 0; lane < 2; ++lane)
                if (_mm_movemask_pd (wrapped) & (1 << lane))
                    s[lane] = d1[lane] > 0.0 ? std::fmod (p1[lane] / d1[lane] * d2[lane], 1.0) : 0.0;
            synced = _mm_load_pd (s);
        }

        V osc2 = lanes::waveAt<Wave2> (phase2, dt2, c.pulseWidth);
        if (c.sync != 0.0)
            osc2 = add (osc2, mul (sub (lanes::waveAt<Wave2> (synced, dt2, c.pulseWidth), osc2), all (c.sync)));

        const V readPhase = c.crossMod != 0.0 ? lanes::wrapPhase (add (phase1, mul (all (c.crossMod), osc2))) : phase1;
        const V osc1 = lanes::waveAt<Wave1> (readPhase, dt1, c.pulseWidth);

        const V a = mul (osc1, oneMinusMix);
        const V b = mul (osc2, mix);
        alignas (16) double l[2], r[2];
        _mm_store_pd (l, mul (add (mul (widePlus, a), mul (wideMinus, b)), leftGain));
        _mm_store_pd (r, mul (add (mul (wideMinus, a), mul (widePlus, b)), rightGain));
        left[at (step)] = (left[at (step)] + l[0]) + l[1];
        right[at (step)] = (right[at (step)] + r[0]) + r[1];
    }

    _mm_storeu_pd (&state.osc1Phase[v], phase1);
    _mm_storeu_pd (&state.osc2Phase[v], phase2);
    _mm_storeu_pd (&state.syncedOsc2Phase[v], synced);
}
#endif

// All unison voices of the sample: the centre voice alone, the pairs two at a time where
// the CPU has the lanes.
template <int Wave1, int Wave2>
void addUnisonVoices (OscillatorState& state, int voices, const SubSampleContext& c,
                      std::array<double, oversamplingFactor>& left,
                      std::array<double, oversamplingFactor>& right) noexcept
{
    addUnisonVoice<Wave1, Wave2> (state, 0, c, left, right);
#if ZARVO_OSCILLATOR_SSE2
    for (int voice = 1; voice + 1 < voices; voice += 2)
        addUnisonPair<Wave1, Wave2> (state, voice, c, left, right);
#else
    for (int voice = 1; voice < voices; ++voice)
        addUnisonVoice<Wave1, Wave2> (state, voice, c, left, right);
#endif
}

using UnisonVoiceRenderer = void (*) (OscillatorState&, int, const SubSampleContext&,
                                      std::array<double, oversamplingFactor>&,
                                      std::array<double, oversamplingFactor>&) noexcept;

template <int Wave1, int... Waves2>
constexpr std::array<UnisonVoiceRenderer, sizeof... (Waves2)> renderersFor (std::integer_sequence<int, Waves2...>) noexcept
{
    return { &addUnisonVoices<Wave1, Waves2>... };
}

template <int... Waves1>
constexpr auto rendererTable (std::integer_sequence<int, Waves1...> waves) noexcept
{
    return std::array<std::array<UnisonVoiceRenderer, sizeof... (Waves1)>, sizeof... (Waves1)> { renderersFor<Waves1> (waves)... };
}

constexpr auto unisonVoiceRenderers = rendererTable (std::make_integer_sequence<int, wavePulse + 1> {});
// The sub's sine at four phases, in place.
inline void sineSub (std::array<double, oversamplingFactor>& phases) noexcept
{
#if ZARVO_OSCILLATOR_SSE2
    for (std::size_t i = 0; i < phases.size(); i += 2)
        _mm_storeu_pd (&phases[i], lanes::sinTurns (_mm_loadu_pd (&phases[i])));
#else
    for (auto& phase : phases)
        phase = sinTurns (phase);
#endif
}

// applyEdge of both sides of a sub-sample.
inline StereoSample applyEdgeToPair (double left, double right, double edge) noexcept
{
    if (edge <= 0.0)
        return { left, right };
#if ZARVO_OSCILLATOR_SSE2
    using namespace lanes;
    const V x = _mm_set_pd (right, left);
    const V y = _mm_min_pd (_mm_max_pd (x, all (-1.0)), all (1.0));
    const V q = _mm_div_pd (add (y, mul (mul (mul (all (0.65), y), y), y)), all (1.65));
    StereoSample out;
    const V result = add (x, mul (sub (q, x), all (std::min (edge, 1.0))));
    _mm_storel_pd (&out.left, result);
    _mm_storeh_pd (&out.right, result);
    return out;
#else
    return { applyEdge (left, edge), applyEdge (right, edge) };
#endif
}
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
    if (settings.crossMod != state.crossModSetting)
    {
        state.crossModSetting = settings.crossMod;
        state.crossModAmount = settings.crossMod > 0.0 ? std::pow (std::min (settings.crossMod, 1.0), crossModCurve) * crossModDepth : 0.0;
    }
    const double crossMod = state.crossModAmount;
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
    render (state, voices, context, left, right);

    const double subIncrement = perSubSample * (settings.subOctave == 0 ? 0.5 : 0.25);
    std::array<double, oversamplingFactor> subSamples {};
    for (int sub = 0; sub < oversamplingFactor; ++sub)
    {
        state.subPhase = wrapPhase (state.subPhase + subIncrement);
        subSamples[at (sub)] = state.subPhase;
    }
    if (settings.subLevel != 0.0)
    {
        if (settings.subWave == subWaveSine)
            sineSub (subSamples);
        else
            for (auto& sample : subSamples)
                sample = waveAt<waveSquare> (sample, subIncrement, 0.5);
        for (auto& sample : subSamples)
            sample *= settings.subLevel;
    }
    else
    {
        subSamples.fill (0.0);
    }

    for (int sub = 0; sub < oversamplingFactor; ++sub)
    {
        const auto i = at (sub);
        const auto edged = applyEdgeToPair (subSamples[i] + left[i] + settings.noise,
                                            subSamples[i] + right[i] + settings.noise, settings.edge);
        decimator.write (edged.left, edged.right);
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
