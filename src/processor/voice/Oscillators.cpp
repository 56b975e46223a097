#include "processor/voice/Oscillators.h"

#include "dsp/Inlining.h"
#include "dsp/QuadLanes.h"
#include "dsp/SimdSupport.h"
#include "dsp/SmallExp2.h"
#include "processor/voice/DecimatorKernels.h"
#include "processor/voice/VectorConstants.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zarvo
{
namespace
{
constexpr double pairAmplitude = 0.7071067811865476;  // every non-centre unison voice
constexpr double crossModDepth = 0.42;
constexpr double crossModCurve = 1.7;
constexpr double driftTurnsPerSecond = 0.11;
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
        // A pulse of width q averages 2q - 1; taking that away keeps every width free of DC,
        // as a pulse made of two saws is, so a note-on is no thump and eats no headroom.
        const double q = std::clamp (pulseWidth, 0.05, 0.95);
        return (t < q ? 1.0 : -1.0) + polyBlep (t, dt) - polyBlep (wrapAdvanced (t - q + 1.0), dt) - (2.0 * q - 1.0);
    }
}

// Adds one unison voice's four sub-samples to the sums, one sub-sample after the other;
// the waves are fixed at compile time so that they inline.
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
        const double readPhase = c.crossMod != 0.0 ? wrapPhaseIntoTurn (phase1 + c.crossMod * osc2) : phase1;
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

// All unison voices of the sample, one after the other.
template <int Wave1, int Wave2>
void addUnisonVoices (OscillatorState& state, int voices, const SubSampleContext& c,
                      std::array<double, oversamplingFactor>& left,
                      std::array<double, oversamplingFactor>& right) noexcept
{
    for (int voice = 0; voice < voices; ++voice)
        addUnisonVoice<Wave1, Wave2> (state, voice, c, left, right);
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

// The unison voices, the sub, the noise and the edge of one output sample into the
// decimator one sub-sample at a time, and the decimated sample: the path of CPUs without
// vector registers and the reference the vector paths match to the bit.
StereoSample renderOneByOne (OscillatorState& state, DecimatorState& decimator, const OscillatorSettings& settings,
                             const SubSampleContext& context, int voices) noexcept
{
    // Sums per sub-sample, taken voice by voice.
    std::array<double, oversamplingFactor> left {};
    std::array<double, oversamplingFactor> right {};
    const auto render = unisonVoiceRenderers[at (clampWave (settings.osc1Wave))][at (clampWave (settings.osc2Wave))];
    render (state, voices, context, left, right);

    const double subIncrement = context.perSubSample * (settings.subOctave == 0 ? 0.5 : 0.25);
    std::array<double, oversamplingFactor> subSamples {};
    for (int sub = 0; sub < oversamplingFactor; ++sub)
    {
        state.subPhase = wrapPhaseIntoTurn (state.subPhase + subIncrement);
        subSamples[at (sub)] = state.subPhase;
    }
    if (settings.subLevel != 0.0)
    {
        for (auto& sample : subSamples)
            sample = (settings.subWave == subWaveSine ? sinTurns (sample) : waveAt<waveSquare> (sample, subIncrement, 0.5))
                     * settings.subLevel;
    }
    else
    {
        subSamples.fill (0.0);
    }

    for (int sub = 0; sub < oversamplingFactor; ++sub)
    {
        const auto i = at (sub);
        decimator.write (applyEdge (subSamples[i] + left[i] + settings.noise, settings.edge),
                         applyEdge (subSamples[i] + right[i] + settings.noise, settings.edge));
    }
    return decimateStereo (decimator);
}

#if ZARVO_SSE2
// Where the write index does not sit at a multiple of four (never, from a reset on, on the
// vector paths): one entry after the other, decimated on the caller's path.
ZARVO_NO_INLINE StereoSample writeOneByOneAndDecimate (DecimatorState& decimator, double left0, double left1, double left2,
                                                       double left3, double right0, double right1, double right2, double right3,
                                                       SimdPath path) noexcept
{
    decimator.write (left0, right0);
    decimator.write (left1, right1);
    decimator.write (left2, right2);
    decimator.write (left3, right3);
    return decimateStereo (decimator, path);
}

// The sides have just parted or met, and the copies the decimation reads are stale.
ZARVO_NO_INLINE StereoSample rebuildCopiesAndDecimate (DecimatorState& decimator, SimdPath path) noexcept
{
    if (decimator.sidesMatchOverWindow())
    {
        decimator.rebuildLeftCopies();
        decimator.pairsCurrent = false;
    }
    else
    {
        decimator.rebuildPairs();
        decimator.leftCopiesCurrent = false;
    }
    return decimateStereo (decimator, path);
}

// Four sub-samples in two SSE2 registers.
namespace twoRegisters
{
using namespace quadSse2;

// What writeAndDecimate (OscillatorQuads.h) does in this register width.
constexpr SimdPath quadPath = SimdPath::sse2;

ZARVO_FORCE_INLINE void writeLeftCopies (DecimatorState& decimator, std::size_t i, Quad left) noexcept
{
    double* leftForwards = decimator.leftForwards.data() + i;
    double* leftBackwards = decimator.leftReversed.data() + (decimatorHistoryMask - i - 3);
    const __m128d backwardsHigh = _mm_shuffle_pd (left.high, left.high, 1);  // 3, 2
    const __m128d backwardsLow = _mm_shuffle_pd (left.low, left.low, 1);     // 1, 0
    for (std::size_t copy = 0; copy < 2 * decimatorHistorySize; copy += decimatorHistorySize)
    {
        _mm_storeu_pd (leftForwards + copy, left.low);
        _mm_storeu_pd (leftForwards + copy + 2, left.high);
        _mm_storeu_pd (leftBackwards + copy, backwardsHigh);
        _mm_storeu_pd (leftBackwards + copy + 2, backwardsLow);
    }
}

ZARVO_FORCE_INLINE StereoSample decimateLeftSide (const DecimatorState& decimator, int newest) noexcept
{
    using namespace decimatorKernels;
    const __m128d out = _mm_set_sd (oneSideSse2 (oneSideOlder (decimator, newest), oneSideNewer (decimator, newest), taps.data()));
    return stereoSampleOf (_mm_unpacklo_pd (out, out));
}

ZARVO_FORCE_INLINE void writePairCopies (DecimatorState& decimator, std::size_t i, Quad left, Quad right) noexcept
{
    const __m128d pairs[oversamplingFactor] { _mm_unpacklo_pd (left.low, right.low), _mm_unpackhi_pd (left.low, right.low),
                                              _mm_unpacklo_pd (left.high, right.high), _mm_unpackhi_pd (left.high, right.high) };
    double* forwards = decimator.stereo.data() + 2 * i;
    double* backwards = decimator.stereoReversed.data() + 2 * (decimatorHistoryMask - i);
    constexpr std::size_t mirror = 2 * decimatorHistorySize;
    for (std::size_t sub = 0; sub < oversamplingFactor; ++sub)
    {
        _mm_storeu_pd (forwards + 2 * sub, pairs[sub]);
        _mm_storeu_pd (forwards + mirror + 2 * sub, pairs[sub]);
        _mm_storeu_pd (backwards - 2 * sub, pairs[sub]);
        _mm_storeu_pd (backwards + mirror - 2 * sub, pairs[sub]);
    }
}

ZARVO_FORCE_INLINE StereoSample decimateBothSides (const DecimatorState& decimator, int newest) noexcept
{
    using namespace decimatorKernels;
    return stereoSampleOf (stereoSse2 (stereoOlder (decimator, newest), tapPairs.data()));
}

#include "processor/voice/OscillatorQuads.h"
} // namespace twoRegisters
#endif

#if ZARVO_AVX2
ZARVO_TARGET_REGION_BEGIN ("avx2")
// Four sub-samples in one register; every function here is built for AVX2 and only runs
// where the CPU has it. No fused multiply-add, so every product rounds as on the other paths.
namespace oneRegister
{
using namespace quadAvx2;

// What writeAndDecimate (OscillatorQuads.h) does in this register width.
constexpr SimdPath quadPath = SimdPath::avx2;

ZARVO_FORCE_INLINE void writeLeftCopies (DecimatorState& decimator, std::size_t i, Quad left) noexcept
{
    const Quad leftBackwards = _mm256_permute4x64_pd (left, 0x1B);  // 3, 2, 1, 0
    double* leftForwards = decimator.leftForwards.data() + i;
    double* leftReversed = decimator.leftReversed.data() + (decimatorHistoryMask - i - 3);
    _mm256_storeu_pd (leftForwards, left);
    _mm256_storeu_pd (leftForwards + decimatorHistorySize, left);
    _mm256_storeu_pd (leftReversed, leftBackwards);
    _mm256_storeu_pd (leftReversed + decimatorHistorySize, leftBackwards);
}

ZARVO_FORCE_INLINE StereoSample decimateLeftSide (const DecimatorState& decimator, int newest) noexcept
{
    using namespace decimatorKernels;
    const __m128d out = _mm_set_sd (oneSideWide (oneSideOlder (decimator, newest), oneSideNewer (decimator, newest), taps.data()));
    return stereoSampleOf (_mm_unpacklo_pd (out, out));
}

ZARVO_FORCE_INLINE void writePairCopies (DecimatorState& decimator, std::size_t i, Quad left, Quad right) noexcept
{
    const Quad evenPairs = _mm256_unpacklo_pd (left, right);  // sub-samples 0 and 2
    const Quad oddPairs = _mm256_unpackhi_pd (left, right);   // 1 and 3
    const Quad first = _mm256_permute2f128_pd (evenPairs, oddPairs, 0x20);   // 0, 1
    const Quad second = _mm256_permute2f128_pd (evenPairs, oddPairs, 0x31);  // 2, 3
    double* forwards = decimator.stereo.data() + 2 * i;
    double* backwards = decimator.stereoReversed.data() + 2 * (decimatorHistoryMask - i - 3);
    constexpr std::size_t mirror = 2 * decimatorHistorySize;
    const Quad secondBackwards = _mm256_permute2f128_pd (second, second, 1);  // 3, 2
    const Quad firstBackwards = _mm256_permute2f128_pd (first, first, 1);     // 1, 0
    _mm256_storeu_pd (forwards, first);
    _mm256_storeu_pd (forwards + 4, second);
    _mm256_storeu_pd (forwards + mirror, first);
    _mm256_storeu_pd (forwards + mirror + 4, second);
    _mm256_storeu_pd (backwards, secondBackwards);
    _mm256_storeu_pd (backwards + 4, firstBackwards);
    _mm256_storeu_pd (backwards + mirror, secondBackwards);
    _mm256_storeu_pd (backwards + mirror + 4, firstBackwards);
}

ZARVO_FORCE_INLINE StereoSample decimateBothSides (const DecimatorState& decimator, int newest) noexcept
{
    using namespace decimatorKernels;
    return stereoSampleOf (stereoWide (stereoOlder (decimator, newest), stereoNewer (decimator, newest), tapPairs.data()));
}

#include "processor/voice/OscillatorQuads.h"
} // namespace oneRegister
ZARVO_TARGET_REGION_END
#endif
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

double driftCents (const UnisonSettings& settings) noexcept
{
    // In turns, so the phase folds onto the sine's quarter turn exactly however long the
    // note has sounded.
    const auto word = settings.randomWord;
    const double phase = static_cast<double> (word % 1000u) / 1000.0;
    const double speed = static_cast<double> ((word / 1000u) % 200u) / 200.0 * 0.2 + 0.9;
    return sinTurnsWithoutBranches (phase + speed * driftTurnsPerSecond * settings.time) * settings.drift
           * driftCentsPerPercent;
}

void updateUnison (OscillatorState& state, const UnisonSettings& settings, int unisonIndex) noexcept
{
    if (! isUnisonUpdateDue (state, unisonIndex))
        return;

    const int u = std::clamp (unisonIndex, 0, maxUnisonIndex);

    if (settings.interval != state.intervalRatioInterval || settings.detune != state.intervalRatioDetune)
    {
        state.intervalRatio = std::pow (2.0, (settings.detune / 100.0 + settings.interval) / 12.0);
        state.intervalRatioInterval = settings.interval;
        state.intervalRatioDetune = settings.detune;
    }
    double osc2RatioTarget = state.intervalRatio;
    if (settings.drift != 0.0)
        osc2RatioTarget *= smallExp2 (driftCents (settings) * (1.0 / 1200.0));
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

    // The targets depend only on the voice count, spread and width, which mostly hold
    // through a note: the powers and roots run again only when one of them moves.
    if (u != state.targetsUnisonIndex || spreadCents != state.targetsSpreadCents || width != state.targetsWidth)
    {
        for (int i = 0; i <= 2 * u; ++i)
        {
            const double spread = i == 0 ? 0.0 : layout.spread[at ((i + 1) / 2 - 1)];
            const double side = (i % 2 == 1) ? -1.0 : 1.0;
            const double pan = spread * side * width;
            const double amplitude = i == 0 ? layout.loudness : layout.loudness * pairAmplitude;

            state.unisonRatioTarget[at (i)] = std::pow (2.0, side * spreadCents * spread / 1200.0);
            state.unisonLeftGainTarget[at (i)] = std::sqrt (1.0 - pan) * amplitude;
            state.unisonRightGainTarget[at (i)] = std::sqrt (1.0 + pan) * amplitude;
        }
        state.targetsUnisonIndex = u;
        state.targetsSpreadCents = spreadCents;
        state.targetsWidth = width;
    }

    for (int i = 0; i <= 2 * u; ++i)
    {
        const auto v = at (i);
        setTarget (state.unisonRatio[v], state.unisonRatioStep[v], state.unisonRatioTarget[v]);
        setTarget (state.unisonLeftGain[v], state.unisonLeftGainStep[v], state.unisonLeftGainTarget[v]);
        setTarget (state.unisonRightGain[v], state.unisonRightGainStep[v], state.unisonRightGainTarget[v]);
    }

    // Over every voice, the silent ones included: their steps stay set for when they sound
    // again.
    bool ramping = false;
    for (std::size_t v = 0; v < state.unisonRatioStep.size(); ++v)
        ramping = ramping || state.unisonRatioStep[v] != 0.0 || state.unisonLeftGainStep[v] != 0.0
                  || state.unisonRightGainStep[v] != 0.0;
    state.unisonRamping = ramping;

    state.unisonCountdown = unisonUpdateInterval;
    state.unisonIndex = unisonIndex;
    state.unisonStarted = true;
}

double crossModAmountFor (const OscillatorState& state, double crossMod) noexcept
{
    if (crossMod == state.crossModSetting)
        return state.crossModAmount;
    return crossMod > 0.0 ? std::pow (std::min (crossMod, 1.0), crossModCurve) * crossModDepth : 0.0;
}

void prepareOscillators (OscillatorState& state, const OscillatorSettings& settings, PreparedOscillators& prepared) noexcept
{
    prepareOscillators (state, settings, prepared, widestSimdPath());
}

namespace
{
// prepareOscillators inline, for renderOscillators: a voice rendered sample by sample makes
// its prepared values every sample, and the call's frame cost more than the work.
ZARVO_FORCE_INLINE void prepareInline (OscillatorState& state, const OscillatorSettings& settings, PreparedOscillators& prepared,
                                       [[maybe_unused]] SimdPath path) noexcept
{
    prepared.voices = 2 * std::clamp (settings.unisonIndex, 0, maxUnisonIndex) + 1;
    state.crossModAmount = crossModAmountFor (state, settings.crossMod);
    state.crossModSetting = settings.crossMod;
    // The increment and the oscillator-2 ratio go in before every sample.
    prepared.context = { state.perSubSample,
                         state.crossModAmount,
                         settings.sync,
                         settings.mix,
                         settings.stereoWidth,
                         settings.pulseWidth,
                         state.osc2Ratio };

    [[maybe_unused]] const auto wave1 = at (clampWave (settings.osc1Wave));
    [[maybe_unused]] const auto wave2 = at (clampWave (settings.osc2Wave));
#if ZARVO_AVX2
    if (path == SimdPath::avx2 && avx2Available)
        prepared.render = oneRegister::subSampleRenderers[wave1][wave2];
    else
#endif
#if ZARVO_SSE2
    if (path != SimdPath::plain)
        prepared.render = twoRegisters::subSampleRenderers[wave1][wave2];
    else
#endif
        prepared.render = &renderOneByOne;
}
} // namespace

void prepareOscillators (OscillatorState& state, const OscillatorSettings& settings, PreparedOscillators& prepared,
                         SimdPath path) noexcept
{
    prepareInline (state, settings, prepared, path);
}

StereoSample renderOscillators (OscillatorState& state, DecimatorState& decimator,
                                const OscillatorSettings& settings) noexcept
{
    return renderOscillators (state, decimator, settings, widestSimdPath());
}

StereoSample renderOscillators (OscillatorState& state, DecimatorState& decimator,
                                const OscillatorSettings& settings, SimdPath path) noexcept
{
    PreparedOscillators prepared;
    prepareInline (state, settings, prepared, path);
    return renderPreparedOscillators (state, decimator, settings, prepared);
}

} // namespace zarvo
