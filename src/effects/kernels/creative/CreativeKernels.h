#pragma once

// The Creative family: six textures that move by themselves and follow the playing through
// the block's note record. Models 0 and 4 drift between random targets paced by an
// evolution clock; models 1, 2, 3 and 5 are driven by a motion source (LFO, random walk and
// a bump on note events).

#include "effects/kernels/common/EffectKernelTypes.h"
#include "effects/kernels/common/ModulationBlocks.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace zarvo
{

// Slowly turning clock that paces the evolving models; `pending` asks for a new set of
// random targets.
struct EvolutionClock
{
    double sampleRate = 44100.0;
    double phase = 0.0;
    std::uint32_t generator = 0x91e10da5u;
    bool pending = true;

    // The phase step for the last "Evolution Time" letter and rate, kept bit-identical to
    // computing it every sample.
    float cachedTime = std::numeric_limits<float>::quiet_NaN();
    double cachedRate = 0.0;
    double step = 0.0;

    // Advances one sample with the "Evolution Time" letter and returns the smoothstep 0..1.
    // Inline: the evolving models call it every sample.
    float advance (float timePercent) noexcept
    {
        const float time = clampPercent (timePercent);
        if (! (time == cachedTime && sampleRate == cachedRate))
            renewStep (time);
        phase += step;
        if (phase >= 1.0)
        {
            phase -= 1.0;
            pending = true;
        }
        const float p = static_cast<float> (std::clamp (phase, 0.0, 1.0));
        return p * p * (3.0f - 2.0f * p);
    }

    void renewStep (float time) noexcept;

    // Back to the start of a step with the random draws from the seed, a new step due.
    void restart (std::uint32_t seed) noexcept
    {
        phase = 0.0;
        generator = seed;
        pending = true;
    }
};

// LFO + smoothed random walk + a bump on note events, shared by the motion models.
struct CreativeMotionSource
{
    double sampleRate = 44100.0;
    double lfoPhase = 0.0; // radians
    float bump = 0.0f;
    float smoothedRandom = 0.0f;
    float randomTarget = 0.0f;
    std::uint32_t generator = 0x7f4a7c15u;
    std::int32_t countdown = 1;

    // Speed-only values, kept bit-identical to computing them every sample.
    float cachedSpeed = std::numeric_limits<float>::quiet_NaN();
    double cachedRate = 0.0;
    float cachedSmoothing = 0.0f;
    std::int32_t cachedPeriod = 1;

    // One modulation value within ± amount%; advances everything even at amount 0.
    float next (float speedPercent, float amountPercent, const NoteActivityInfo& activity) noexcept;
    void reset (double rate) noexcept;
};

// The equal-power output gains of the last mix value: the same single-precision law as
// equalPowerCrossfade, so the output is bit for bit the same without a sine and cosine per sample.
struct CreativeCrossfade
{
    float mix = std::numeric_limits<float>::quiet_NaN();
    float wet = 0.0f, dry = 1.0f;

    void apply (float dryLeft, float dryRight, float wetLeft, float wetRight, float mixAmount, float& left, float& right) noexcept;
};

struct EvolvingResonatorState
{
    double sampleRate = 44100.0;
    std::array<DelayLine, 6> left, right;
    std::array<float, 12> damping {}; // each partial's left and right side by side
    std::array<float, 6> fromTune {}, fromLevel {}, fromDecay {}, fromDamping {}, fromSpread {};
    std::array<float, 6> toTune {}, toLevel {}, toDecay {}, toDamping {}, toSpread {};
    EvolutionClock clock;
    CachedLaw pitchLaw, dampingLaw; // 8^A and 0.09^C, letter-only

    // Per-partial values that cost exponentials, held while the evolution curve moves less
    // than `evolutionTolerance` and their other inputs stay put (0 recomputes them every sample).
    struct Held
    {
        float evolution = std::numeric_limits<float>::quiet_NaN();
        std::array<double, 8> inputs {};
        std::array<float, 6> damping {};
        std::array<double, 6> feedback {}, level {};
        std::array<double, 12> panGain {}; // 1 − 0.42 × pan and 1 + 0.42 × pan, side by side
    } held;
    float evolutionTolerance = 1.0e-4f;
};

struct FeedbackMatrixState
{
    double sampleRate = 44100.0;
    std::array<DelayLine, 4> lines;
    std::array<float, 4> damping {};
    CreativeMotionSource motion;
};

struct SpectralAnimatorState
{
    struct Band
    {
        double ic1 = 0.0, ic2 = 0.0;
    };

    double sampleRate = 44100.0;
    std::array<Band, 8> left {}, right {};
    CreativeMotionSource motion;
    CreativeCrossfade crossfade;

    // Letter-only values: band gains from the tilt, the channel offset factors, and k.
    float cachedTilt = std::numeric_limits<float>::quiet_NaN();
    std::array<double, 8> bandGain {};
    float cachedOffset = std::numeric_limits<float>::quiet_NaN();
    double offsetDown = 1.0, offsetUp = 1.0;
    CachedLaw centreLaw; // 18^A

    // The filters' gains, held while the motion moves less than `motionTolerance` and their
    // other inputs stay put (0 recomputes them every sample).
    struct Held
    {
        double motion = std::numeric_limits<double>::quiet_NaN();
        std::array<double, 7> inputs {};
        std::array<double, 16> a1 {}, a2 {}, a3 {};
        std::array<double, 8> fit {}; // 1, fading to 0 for a band above the highest centre
    } held;
    float motionTolerance = 1.0e-4f;
};

struct GranularMotionState
{
    double sampleRate = 44100.0;
    DelayLine left, right;
    std::array<double, 6> grainPhase {};
    CreativeMotionSource motion;
    CreativeCrossfade crossfade;
};

struct EvolvingDiffusionState
{
    double sampleRate = 44100.0;
    std::array<DelayLine, 6> left, right;
    std::array<float, 2> damping {}; // left, right
    std::array<float, 12> fromSize {}, toSize {}; // each stage's left and right side by side
    std::array<float, 6> fromDiffusion {}, toDiffusion {};
    float fromDamping = 0.0f, fromLevel = 0.0f;
    float toDamping = 0.0f, toLevel = 0.0f;
    EvolutionClock clock;
    CachedLaw dampingLaw; // 0.07^D, letter-only

    // Values of letters A, B, C, D, E and I alone, renewed when one of them changes.
    struct Letters
    {
        std::array<float, 6> raw { std::numeric_limits<float>::quiet_NaN() };
        double c0 = 0.0, sizeFactor = 0.0, fd = 0.0, width = 0.0, level = 0.0;
    } letters;

    // The damping coefficient and output level, held while the evolution curve moves less
    // than `evolutionTolerance` and their other inputs stay put (0 recomputes them every sample).
    struct Held
    {
        float evolution = std::numeric_limits<float>::quiet_NaN();
        std::array<double, 4> inputs {};
        float damping = 0.0f;
        double level = 0.0;
    } held;
    float evolutionTolerance = 1.0e-4f;
};

struct FrequencyShiftMotionState
{
    double sampleRate = 44100.0;
    std::array<float, 31> taps {};
    std::array<float, 62> historyLeft {}, historyRight {}; // each sample twice, 31 apart
    std::int32_t indexLeft = 0, indexRight = 0;
    double phaseLeft = 0.0, phaseRight = 0.25; // cycles
    DelayLine feedbackLeft, feedbackRight;
    float dampingLeft = 0.0f, dampingRight = 0.0f;
    CreativeMotionSource motion;
    CreativeCrossfade crossfade;

    // The damping coefficient, a function of letter I and the rate only.
    struct DampingLaw
    {
        double letter = std::numeric_limits<double>::quiet_NaN();
        double rate = 0.0;
        float coefficient = 0.0f;
        float get (double fraction, double hostRate) noexcept;
    } dampingLaw;
};

struct CreativeFamilyState
{
    int model = 0; // 0..5, written by the engine
    EvolvingResonatorState resonator;
    FeedbackMatrixState matrix;
    SpectralAnimatorState spectral;
    GranularMotionState granular;
    EvolvingDiffusionState diffusion;
    FrequencyShiftMotionState shift;
};

// The slot engine knows the family state by this name.
using CreativeState = CreativeFamilyState;

// Evolution steps: the current targets become the start values and new targets are drawn.
void evolveResonatorTargets (EvolvingResonatorState& state, float amount) noexcept;
void evolveDiffusionTargets (EvolvingDiffusionState& state, float amount) noexcept;
void resetEvolvingResonator (EvolvingResonatorState& state) noexcept;
void resetEvolvingDiffusion (EvolvingDiffusionState& state) noexcept;

// Clears every line at its prepared size and restores every clock, seed and start value;
// never allocates (the sleep path calls it).
void resetCreativeKernels (CreativeFamilyState& state, double sampleRate) noexcept;
inline void resetCreativeState (CreativeFamilyState& state, double sampleRate) noexcept { resetCreativeKernels (state, sampleRate); }
// Sizes every line for the rate (allocates; prepare path only), then resets.
void prepareCreativeState (CreativeFamilyState& state, double sampleRate);
// The lines of the five models that have them, each under its own model.
void listCreativeLongBuffers (CreativeFamilyState& state, LongBufferVisitor& visitor) noexcept;

// tan(x) for the band filters' prewarp (0 ≤ x < π/2), within a few units in the last place
// of std::tan at a fraction of its cost; other arguments go to std::tan. The ratio form
// leaves the last division to the caller.
struct BandTangent
{
    double numerator, denominator;
};
BandTangent bandTangentRatio (double x) noexcept;
double bandTangent (double x) noexcept;

// e^x (−700 ≤ x ≤ 700) and tanh x within a few units in the last place of the library's,
// inline and branch-free for the diffusion's per-sample saturation.
double creativeExponential (double x) noexcept;
double creativeTanh (double x) noexcept;

// Side-by-side forms the evolving and granular models run on a left and a right value at
// once (one register on SSE2): each gives the bits of the single form, creativeTanh and
// DelayLine::readCubic.
void creativeTanhPair (double x0, double x1, double& y0, double& y1) noexcept;
void readCreativeLinePair (const DelayLine& a, double secondsA, const DelayLine& b, double secondsB, float& outA, float& outB) noexcept;

// The band filter's gains a1 = 1 / (1 + g (g + k)), a2 = g a1, a3 = g a2 with one division.
struct BandFilterGains
{
    double a1, a2, a3;
};
BandFilterGains bandFilterGains (BandTangent g, double k) noexcept;

// One channel of the motion shifter: Hamming-windowed Hilbert pair, then the quadrature mix.
float shiftMotionChannel (FrequencyShiftMotionState& state, float x, std::array<float, 62>& history,
                          std::int32_t& index, double& phase, double shiftHz) noexcept;

void processEvolvingResonator (EvolvingResonatorState&, float& left, float& right, const EffectSlotParameters&, float mix, double sampleRate, const NoteActivityInfo&) noexcept;
void processFeedbackMatrix (FeedbackMatrixState&, float& left, float& right, const EffectSlotParameters&, float mix, double sampleRate, const NoteActivityInfo&) noexcept;
void processSpectralAnimator (SpectralAnimatorState&, float& left, float& right, const EffectSlotParameters&, float mix, double sampleRate, const NoteActivityInfo&) noexcept;
void processGranularMotion (GranularMotionState&, float& left, float& right, const EffectSlotParameters&, float mix, double sampleRate, const NoteActivityInfo&) noexcept;
void processEvolvingDiffusion (EvolvingDiffusionState&, float& left, float& right, const EffectSlotParameters&, float mix, double sampleRate, const NoteActivityInfo&) noexcept;
void processFrequencyShiftMotion (FrequencyShiftMotionState&, float& left, float& right, const EffectSlotParameters&, float mix, double sampleRate, const NoteActivityInfo&) noexcept;

// Runs the kernel of state.model.
void processCreative (CreativeFamilyState& state, float& left, float& right, const EffectSlotParameters& parameters,
                      float mix, double sampleRate, const NoteActivityInfo& activity) noexcept;

} // namespace zarvo
