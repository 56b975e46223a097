#include "effects/kernels/creative/CreativeKernels.h"

#include "effects/engine/CubicPair.h"
#include "effects/kernels/common/ModulationBlocks.h"
#include "effects/kernels/common/SinCosSideBySide.h"
#include "processor/Inlining.h"
#include "processor/SimdSupport.h"
#include "processor/voice/DoublePair.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zarvo
{
namespace
{
constexpr std::uint32_t evolutionSeed = 0x91e10da5u;
constexpr std::uint32_t motionSeed = 0x7f4a7c15u;

// Letters as 0..1 in double precision.
double pct (float letter) noexcept
{
    return static_cast<double> (clampPercent (letter)) * 0.01;
}

double unitDraw (std::uint32_t& generator) noexcept
{
    return static_cast<double> (xorshift32 (generator)) / 4294967295.0;
}

double bipolarDraw (std::uint32_t& generator) noexcept
{
    return 2.0 * unitDraw (generator) - 1.0;
}

// One-pole coefficient with the family's limits (20 Hz .. 0.45 fs), single precision.
float onePoleCoefficient (double hz, double sampleRate) noexcept
{
    const double limited = std::min (std::max (hz, 20.0), 0.45 * sampleRate);
    return cutoffCoefficient (static_cast<float> (limited), sampleRate);
}

double noteFrequency (const NoteActivityInfo& activity) noexcept
{
    const auto f = static_cast<double> (activity.newestFrequency);
    return f > 20.0 ? f : 110.0; // also before any note (−1)
}

int lineLength (double seconds, double sampleRate) noexcept
{
    return std::max (16, 16 + static_cast<int> (std::trunc (seconds * sampleRate)));
}

float evolved (float from, float to, float s) noexcept
{
    return (to - from) * s + from;
}

constexpr std::array<double, 6> partialRatio { 1.0, 2.0, 3.0, 4.03, 5.02, 6.11 };
constexpr std::array<double, 6> partialWeight { 1.0, 0.78, 0.62, 0.48, 0.37, 0.29 };
// Per-partial constants of the resonator's delay and input laws, as the per-sample
// expressions would round them: i / 5, (i + 1) × 0.0017 + 1 and (1 − weight) × 0.025 + 0.105.
constexpr std::array<double, 6> partialPosition { 0.0 / 5.0, 1.0 / 5.0, 2.0 / 5.0, 3.0 / 5.0, 4.0 / 5.0, 5.0 / 5.0 };
constexpr std::array<double, 6> rightDelayBase { 1.0 * 0.0017 + 1.0, 2.0 * 0.0017 + 1.0, 3.0 * 0.0017 + 1.0,
                                                 4.0 * 0.0017 + 1.0, 5.0 * 0.0017 + 1.0, 6.0 * 0.0017 + 1.0 };
constexpr std::array<double, 6> inputGain { (1.0 - partialWeight[0]) * 0.025 + 0.105, (1.0 - partialWeight[1]) * 0.025 + 0.105,
                                            (1.0 - partialWeight[2]) * 0.025 + 0.105, (1.0 - partialWeight[3]) * 0.025 + 0.105,
                                            (1.0 - partialWeight[4]) * 0.025 + 0.105, (1.0 - partialWeight[5]) * 0.025 + 0.105 };
constexpr std::array<double, 6> diffusionDelayLeftMs { 3.1, 5.3, 7.7, 11.3, 17.1, 23.9 };
constexpr std::array<double, 6> grainStart { 0.0, 0.16, 0.33, 0.5, 0.67, 0.84 };
// How far pitch and motion move each grain's speed: 0.08 g + 0.15 and 0.03 g + 0.16.
constexpr std::array<double, 6> grainPitchShare { 0.08 * 0.0 + 0.15, 0.08 * 1.0 + 0.15, 0.08 * 2.0 + 0.15,
                                                  0.08 * 3.0 + 0.15, 0.08 * 4.0 + 0.15, 0.08 * 5.0 + 0.15 };
constexpr std::array<double, 6> grainMotionShare { 0.03 * 0.0 + 0.16, 0.03 * 1.0 + 0.16, 0.03 * 2.0 + 0.16,
                                                   0.03 * 3.0 + 0.16, 0.03 * 4.0 + 0.16, 0.03 * 5.0 + 0.16 };
// cos and sin of 2π × 0.213 × g: each grain's scatter wobble runs this far ahead of its window.
constexpr std::array<double, 6> grainWobbleCosine { 1.0, 0.23038942667659063, -0.8938414241512638, -0.6422526531765846,
                                                     0.5979049830575188, 0.9177546256839815 };
constexpr std::array<double, 6> grainWobbleSine { 0.0, 0.9730985109821265, 0.4483832160900323, -0.7664930068093496,
                                                   -0.8015669848708766, 0.3971478906347799 };

// wrapCycles for a grain phase: a phase below 2 (every step is under one cycle) takes one
// subtraction instead of the floor, with the same result.
inline double wrapGrainPhase (double phase) noexcept
{
    if (phase >= 0.0 && phase < 2.0)
        return phase >= 1.0 ? phase - 1.0 : phase;
    return wrapCycles (phase);
}

// The right stages' delays: the left ones × 1.071 in reverse order.
constexpr std::array<double, 6> diffusionDelayRightMs { diffusionDelayLeftMs[5] * 1.071, diffusionDelayLeftMs[4] * 1.071,
                                                        diffusionDelayLeftMs[3] * 1.071, diffusionDelayLeftMs[2] * 1.071,
                                                        diffusionDelayLeftMs[1] * 1.071, diffusionDelayLeftMs[0] * 1.071 };

// DelayLine::readCubic with the same arithmetic and result, except that the whole part of the
// clamped (so positive) delay comes from an integer conversion, which the SSE2 baseline does in
// one instruction where std::trunc takes a dozen.
inline float readLineCubic (const DelayLine& line, double seconds) noexcept
{
    const double delaySamples = seconds * line.sampleRate;
    const auto n = static_cast<std::int32_t> (line.samples.size());
    if (n < 5)
        return line.readCubicSamples (delaySamples);

    double d = delaySamples;
    if (d > static_cast<double> (n - 4))
        d = static_cast<double> (n - 4);
    else if (! (d >= 1.0)) // NaN falls to the lower bound
        d = 1.0;

    const auto whole = static_cast<std::int32_t> (d);
    const double t = d - static_cast<double> (whole);
    std::int32_t j = line.writePosition - whole;
    if (j < 0)
        j += n;
    const float* x = line.samples.data();
    double y0, y1, yn, y2;
    if (j >= 2 && j < n - 1) // the four taps lie in one run: the common case
    {
        y0 = x[j];
        y1 = x[j - 1];
        yn = x[j + 1];
        y2 = x[j - 2];
    }
    else
    {
        const std::int32_t newer = j + 1 == n ? 0 : j + 1;
        const std::int32_t older = j == 0 ? n - 1 : j - 1;
        const std::int32_t oldest = older == 0 ? n - 1 : older - 1;
        y0 = x[j];
        y1 = x[older];
        yn = x[newer];
        y2 = x[oldest];
    }
    const double a1 = 0.5 * (y1 - yn);
    const double a2 = yn - 2.5 * y0 + 2.0 * y1 - 0.5 * y2;
    const double a3 = 1.5 * (y0 - y1) + 0.5 * (y2 - yn);
    return static_cast<float> (((a3 * t + a2) * t + a1) * t + y0);
}

float mixAmount (float mix) noexcept
{
    return std::clamp (mix, 0.0f, 1.0f); // NaN passes; the engine's mix is finite
}

//==============================================================================
// The evolving models run their left and right lines as pairs: each lane rounds exactly as the
// scalar expression it stands for, so the pair gives the bits two scalar runs give. On SSE2 a
// pair is one register, elsewhere two plain values.

// std::max (lo, x) and std::clamp (x, lo, hi) per lane, NaN handling included.
inline DoublePair pairMax (DoublePair lo, DoublePair x) noexcept
{
#if ZARVO_SSE2
    return DoublePair (_mm_max_pd (x.v, lo.v)); // x > lo ? x : lo
#else
    return { std::max (lo.l, x.l), std::max (lo.r, x.r) };
#endif
}

inline DoublePair pairClamp (DoublePair x, DoublePair lo, DoublePair hi) noexcept
{
#if ZARVO_SSE2
    return DoublePair (_mm_min_pd (hi.v, _mm_max_pd (lo.v, x.v))); // hi < (lo > x ? lo : x) ? hi : …
#else
    return { std::clamp (x.l, lo.l, hi.l), std::clamp (x.r, lo.r, hi.r) };
#endif
}

// The two lanes exchanged.
inline DoublePair swapped (DoublePair x) noexcept
{
#if ZARVO_SSE2
    return DoublePair (_mm_shuffle_pd (x.v, x.v, 1));
#else
    return { x.r, x.l };
#endif
}

struct FloatPair
{
#if ZARVO_SSE2
    __m128 v; // lanes 0 and 1

    FloatPair (__m128 value) noexcept : v (value) {}
    FloatPair (float both) noexcept : v (_mm_set1_ps (both)) {}
    FloatPair (float left, float right) noexcept : v (_mm_setr_ps (left, right, 0.0f, 0.0f)) {}
    explicit FloatPair (DoublePair x) noexcept : v (_mm_cvtpd_ps (x.v)) {}
    static FloatPair load (const float* x) noexcept { return _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (x)); }
    void store (float* x) const noexcept { _mm_storel_pi (reinterpret_cast<__m64*> (x), v); }
    DoublePair widened() const noexcept { return DoublePair (_mm_cvtps_pd (v)); }
    float left() const noexcept { return _mm_cvtss_f32 (v); }
    float right() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, 1)); }

    friend FloatPair operator+ (FloatPair a, FloatPair b) noexcept { return _mm_add_ps (a.v, b.v); }
    friend FloatPair operator- (FloatPair a, FloatPair b) noexcept { return _mm_sub_ps (a.v, b.v); }
    friend FloatPair operator* (FloatPair a, FloatPair b) noexcept { return _mm_mul_ps (a.v, b.v); }
#else
    float l = 0.0f, r = 0.0f;

    FloatPair (float both) noexcept : l (both), r (both) {}
    FloatPair (float left, float right) noexcept : l (left), r (right) {}
    explicit FloatPair (DoublePair x) noexcept : l (static_cast<float> (x.l)), r (static_cast<float> (x.r)) {}
    static FloatPair load (const float* x) noexcept { return { x[0], x[1] }; }
    void store (float* x) const noexcept { x[0] = l; x[1] = r; }
    DoublePair widened() const noexcept { return { static_cast<double> (l), static_cast<double> (r) }; }
    float left() const noexcept { return l; }
    float right() const noexcept { return r; }

    friend FloatPair operator+ (FloatPair a, FloatPair b) noexcept { return { a.l + b.l, a.r + b.r }; }
    friend FloatPair operator- (FloatPair a, FloatPair b) noexcept { return { a.l - b.l, a.r - b.r }; }
    friend FloatPair operator* (FloatPair a, FloatPair b) noexcept { return { a.l * b.l, a.r * b.r }; }
#endif
};

// The pair forms are also called through their test entry points; the kernels must still
// get them inline.
// readLineCubic of two lines side by side (seconds per lane): the four taps of each read come
// in one load where they lie in one run, and the cubic runs on both at once.
ZARVO_FORCE_INLINE FloatPair readLinePairCubic (const DelayLine& a, const DelayLine& b, DoublePair seconds) noexcept
{
#if ZARVO_SSE2
    const auto nA = static_cast<std::int32_t> (a.samples.size());
    const auto nB = static_cast<std::int32_t> (b.samples.size());
    if (nA < 5 || nB < 5)
        return FloatPair (readLineCubic (a, seconds.left()), readLineCubic (b, seconds.right()));

    // readLineCubic's hold: above n − 4 to n − 4, else below 1 (or NaN) to 1.
    __m128d d = _mm_mul_pd (seconds.v, _mm_set_pd (b.sampleRate, a.sampleRate));
    d = _mm_min_pd (_mm_cvtepi32_pd (_mm_setr_epi32 (nA - 4, nB - 4, 0, 0)), d);
    d = _mm_max_pd (d, _mm_set1_pd (1.0));
    const __m128i whole = _mm_cvttpd_epi32 (d);
    const __m128d t = _mm_sub_pd (d, _mm_cvtepi32_pd (whole));

    // Oldest to newest: x[j − 2], x[j − 1], x[j], x[j + 1].
    const auto taps = [] (const DelayLine& line, std::int32_t n, std::int32_t wholeDelay) noexcept
    {
        std::int32_t j = line.writePosition - wholeDelay;
        j += j < 0 ? n : 0;
        const float* x = line.samples.data();
        if (static_cast<std::uint32_t> (j - 2) < static_cast<std::uint32_t> (n - 3)) // 2 ≤ j < n − 1
            return _mm_loadu_ps (x + j - 2);
        const std::int32_t newer = j + 1 == n ? 0 : j + 1;
        const std::int32_t older = j == 0 ? n - 1 : j - 1;
        const std::int32_t oldest = older == 0 ? n - 1 : older - 1;
        return _mm_setr_ps (x[oldest], x[older], x[j], x[newer]);
    };
    const __m128 tapsA = taps (a, nA, _mm_cvtsi128_si32 (whole));
    const __m128 tapsB = taps (b, nB, _mm_cvtsi128_si32 (_mm_shuffle_epi32 (whole, 1)));
    const __m128 older = _mm_unpacklo_ps (tapsA, tapsB); // y2 a, y2 b, y1 a, y1 b
    const __m128 newer = _mm_unpackhi_ps (tapsA, tapsB); // y0 a, y0 b, yn a, yn b
    const __m128d y2 = _mm_cvtps_pd (older);
    const __m128d y1 = _mm_cvtps_pd (_mm_movehl_ps (older, older));
    const __m128d y0 = _mm_cvtps_pd (newer);
    const __m128d yn = _mm_cvtps_pd (_mm_movehl_ps (newer, newer));

    const __m128d y = cubicFromTapsPair (y0, y1, yn, y2, t);
    return _mm_cvtpd_ps (y);
#else
    return { readLineCubic (a, seconds.left()), readLineCubic (b, seconds.right()) };
#endif
}
} // namespace

void EvolutionClock::renewStep (float time) noexcept
{
    cachedTime = time;
    cachedRate = sampleRate;
    const double period = std::max (0.25, pct (time) * 28.0 + 2.0);
    step = 1.0 / (period * sampleRate);
}

void CreativeMotionSource::reset (double rate) noexcept
{
    sampleRate = rate;
    lfoPhase = 0.0;
    bump = 0.0f;
    smoothedRandom = 0.0f;
    randomTarget = 0.0f;
    generator = motionSeed;
    countdown = 1;
    cachedSpeed = std::numeric_limits<float>::quiet_NaN();
}

void CreativeCrossfade::apply (float dryLeft, float dryRight, float wetLeft, float wetRight, float mixAmount,
                               float& left, float& right) noexcept
{
    if (! (mixAmount == mix))
    {
        mix = mixAmount;
        const float a = std::clamp (mixAmount, 0.0f, 1.0f) * 1.5707964f;
        dry = std::cos (a);
        wet = std::sin (a);
    }
    left = wet * wetLeft + dry * dryLeft;
    right = wet * wetRight + dry * dryRight;
}

float CreativeMotionSource::next (float speedPercent, float amountPercent, const NoteActivityInfo& activity) noexcept
{
    const float speed = clampPercent (speedPercent);
    if (! (speed == cachedSpeed))
    {
        cachedSpeed = speed;
        cachedRate = pct (speed) * 1.985 + 0.015;
        const double tau = (0.65 / (cachedRate + 0.05) + 0.08) * sampleRate;
        cachedSmoothing = 1.0f - std::exp (-1.0f / static_cast<float> (tau));
        cachedPeriod = std::max (1, static_cast<std::int32_t> (std::trunc (sampleRate / std::max (0.02, cachedRate * 0.65))));
    }

    lfoPhase += cachedRate * twoPi / sampleRate;
    if (lfoPhase >= twoPi)
        lfoPhase -= twoPi;

    if (--countdown < 1)
    {
        randomTarget = static_cast<float> (2.0 * unitDraw (generator) - 1.0);
        countdown = cachedPeriod;
    }

    smoothedRandom += cachedSmoothing * (randomTarget - smoothedRandom);

    if (activity.noteStarted)
        bump += std::clamp (activity.newestVelocity, 0.0f, 1.0f) * 0.35f + 0.65f;
    if (activity.allReleased)
        bump -= 0.75f;
    bump = std::clamp (bump * 0.9992f, -1.0f, 1.0f);

    // The inline sine (within an ulp or two of the library's) saves a call every sample.
    const double sine = sinRadians (lfoPhase);
    return static_cast<float> ((sine * 0.45 + static_cast<double> (smoothedRandom) * 0.35
                                + static_cast<double> (bump) * 0.2)
                               * pct (amountPercent));
}

//==============================================================================
namespace
{
// e^x for −700 ≤ x ≤ 700 without calls or branches. Whole powers of two come off first
// (the shifter's addition rounds to the nearest integer), then a rational form on |r| ≤ ln 2 / 2 (relative error near 2e-16),
// with ln 2 split in two so the reduction stays exact.
inline double exponential (double x) noexcept
{
    constexpr double log2e = 1.4426950408889634074;
    constexpr double shifter = 6755399441055744.0; // 1.5 × 2^52
    constexpr std::uint64_t shifterBits = 0x4338000000000000u;
    constexpr double ln2High = 6.93145751953125e-1;
    constexpr double ln2Low = 1.42860682030941723212e-6;
    const double shifted = x * log2e + shifter;
    const double n = shifted - shifter;
    const double r = (x - n * ln2High) - n * ln2Low;
    const double rr = r * r;
    const double p = r * ((1.26177193074810590878e-4 * rr + 3.02994407707441961300e-2) * rr + 9.99999999999999999910e-1);
    const double q = ((3.00198505138664455042e-6 * rr + 2.52448340349684104192e-3) * rr + 2.27265548208155028766e-1) * rr
                     + 2.00000000000000000009e0;
    const double e = 2.0 * (p / (q - p)) + 1.0;
    // The shifted sum carries n in its low bits; 2^n is n + 1023 in the exponent field.
    std::uint64_t bits;
    std::memcpy (&bits, &shifted, sizeof bits);
    const std::uint64_t scaleBits = (bits - shifterBits + 1023u) << 52;
    double scale;
    std::memcpy (&scale, &scaleBits, sizeof scale);
    return e * scale;
}

// tanh from one exponential of −2|x|; the floor keeps the exponential in range (tanh is 1
// to double precision long before it) and a NaN stays NaN.
inline double hyperbolicTangent (double x) noexcept
{
    const double e = exponential (std::max (-2.0 * std::abs (x), -40.0));
    return std::copysign ((1.0 - e) / (1.0 + e), x);
}

// hyperbolicTangent of both lanes: the same operations per lane, so the same bits.
ZARVO_FORCE_INLINE DoublePair hyperbolicTangentPair (DoublePair x) noexcept
{
#if ZARVO_SSE2
    const __m128d signBit = _mm_set1_pd (-0.0);
    const __m128d magnitude = _mm_andnot_pd (signBit, x.v);
    const __m128d y = _mm_max_pd (_mm_set1_pd (-40.0), _mm_mul_pd (_mm_set1_pd (-2.0), magnitude)); // NaN stays

    // exponential (y), lane by lane.
    const __m128d shifter = _mm_set1_pd (6755399441055744.0);
    const __m128d shifted = _mm_add_pd (_mm_mul_pd (y, _mm_set1_pd (1.4426950408889634074)), shifter);
    const __m128d n = _mm_sub_pd (shifted, shifter);
    const __m128d r = _mm_sub_pd (_mm_sub_pd (y, _mm_mul_pd (n, _mm_set1_pd (6.93145751953125e-1))),
                                  _mm_mul_pd (n, _mm_set1_pd (1.42860682030941723212e-6)));
    const __m128d rr = _mm_mul_pd (r, r);
    const __m128d p = _mm_mul_pd (r, _mm_add_pd (_mm_mul_pd (_mm_add_pd (_mm_mul_pd (_mm_set1_pd (1.26177193074810590878e-4), rr),
                                                                         _mm_set1_pd (3.02994407707441961300e-2)),
                                                              rr),
                                                   _mm_set1_pd (9.99999999999999999910e-1)));
    const __m128d q = _mm_add_pd (_mm_mul_pd (_mm_add_pd (_mm_mul_pd (_mm_add_pd (_mm_mul_pd (_mm_set1_pd (3.00198505138664455042e-6), rr),
                                                                                  _mm_set1_pd (2.52448340349684104192e-3)),
                                                                       rr),
                                                            _mm_set1_pd (2.27265548208155028766e-1)),
                                                 rr),
                                      _mm_set1_pd (2.00000000000000000009e0));
    const __m128d ratio = _mm_add_pd (_mm_mul_pd (_mm_set1_pd (2.0), _mm_div_pd (p, _mm_sub_pd (q, p))), _mm_set1_pd (1.0));
    const __m128i scaleBits = _mm_slli_epi64 (_mm_add_epi64 (_mm_sub_epi64 (_mm_castpd_si128 (shifted),
                                                                            _mm_set1_epi64x (0x4338000000000000)),
                                                             _mm_set1_epi64x (1023)),
                                              52);
    const __m128d e = _mm_mul_pd (ratio, _mm_castsi128_pd (scaleBits));

    const __m128d one = _mm_set1_pd (1.0);
    const __m128d t = _mm_div_pd (_mm_sub_pd (one, e), _mm_add_pd (one, e));
    return DoublePair (_mm_or_pd (_mm_andnot_pd (signBit, t), _mm_and_pd (signBit, x.v)));
#else
    return { hyperbolicTangent (x.l), hyperbolicTangent (x.r) };
#endif
}
} // namespace

double creativeExponential (double x) noexcept
{
    return exponential (x);
}

double creativeTanh (double x) noexcept
{
    return hyperbolicTangent (x);
}

void creativeTanhPair (double x0, double x1, double& y0, double& y1) noexcept
{
    const auto y = hyperbolicTangentPair (DoublePair (x0, x1));
    y0 = y.left();
    y1 = y.right();
}

void readCreativeLinePair (const DelayLine& a, double secondsA, const DelayLine& b, double secondsB, float& outA, float& outB) noexcept
{
    const auto reads = readLinePairCubic (a, b, DoublePair (secondsA, secondsB));
    outA = reads.left();
    outB = reads.right();
}

//==============================================================================
void evolveResonatorTargets (EvolvingResonatorState& s, float amount) noexcept
{
    s.fromTune = s.toTune;
    s.fromLevel = s.toLevel;
    s.fromDecay = s.toDecay;
    s.fromDamping = s.toDamping;
    s.fromSpread = s.toSpread;

    const double x = static_cast<double> (amount);
    auto& gen = s.clock.generator;
    for (std::size_t i = 0; i < 6; ++i)
    {
        const double g = static_cast<double> (i) / 5.0;
        s.toTune[i] = static_cast<float> (bipolarDraw (gen) * (0.025 + 0.115 * g) * (0.25 + 0.75 * x));
        s.toLevel[i] = static_cast<float> (bipolarDraw (gen) * (0.18 + 0.62 * g) * (0.3 + 0.7 * x));
        s.toDecay[i] = static_cast<float> (bipolarDraw (gen) * (0.2 + 0.55 * g) * (0.3 + 0.7 * x));
        s.toDamping[i] = static_cast<float> (bipolarDraw (gen) * (0.16 + 0.42 * g) * (0.3 + 0.7 * x));
        s.toSpread[i] = static_cast<float> (bipolarDraw (gen) * (0.2 + 0.55 * g) * (0.3 + 0.7 * x));
    }
    // The fundamental moves less, so the pitch stays recognisable.
    s.toTune[0] *= 0.12f;
    s.toLevel[0] *= 0.3f;
    s.toDecay[0] *= 0.45f;
    s.toSpread[0] *= 0.35f;
}

void resetEvolvingResonator (EvolvingResonatorState& s) noexcept
{
    for (auto& line : s.left)
        line.clear();
    for (auto& line : s.right)
        line.clear();
    s.damping.fill (0.0f);
    for (auto* a : { &s.fromTune, &s.fromLevel, &s.fromDecay, &s.fromDamping, &s.fromSpread,
                     &s.toTune, &s.toLevel, &s.toDecay, &s.toDamping, &s.toSpread })
        a->fill (0.0f);
    s.clock.phase = 0.0;
    s.clock.generator = evolutionSeed;
    s.clock.pending = true;
    s.held = {};
}

void processEvolvingResonator (EvolvingResonatorState& s, float& left, float& right, const EffectSlotParameters& p,
                               float mix, double sampleRate, const NoteActivityInfo& activity) noexcept
{
    const float dryLeft = left;
    const float dryRight = right;
    const double fs = sampleRate;

    const float sm = s.clock.advance (p.g);
    const double evo = pct (p.f);
    if (s.clock.pending)
    {
        s.clock.pending = false;
        evolveResonatorTargets (s, static_cast<float> (evo));
        s.held.evolution = std::numeric_limits<float>::quiet_NaN(); // new start values and targets
    }

    const double note = noteFrequency (activity);
    const double track = pct (p.h);
    const double base = 55.0 * s.pitchLaw.get (pct (p.a), [] (double x) { return std::pow (8.0, x); }) * (1.0 - track) + note * track;
    const double t0 = pct (p.b) * 5.2 + 0.12;
    const double fd = 13500.0 * s.dampingLaw.get (pct (p.c), [] (double x) { return std::pow (0.09, x); });
    const double st = pct (p.e);
    const double pressBoost = pct (p.i) * static_cast<double> (std::clamp (activity.newestPressure, 0.0f, 1.0f)) * 0.045;
    const double harmonicSpread = pct (p.d) * 0.035;
    const double highestPartial = 0.42 * fs;

    // The delays follow the evolution every sample, so the lines glide without steps. Two
    // partials at a time.
    std::array<double, 6> period, rightDelay;
    const FloatPair smoothed (sm);
    for (std::size_t i = 0; i < 6; i += 2)
    {
        const auto tuneFrom = FloatPair::load (s.fromTune.data() + i);
        const auto tune = ((FloatPair::load (s.toTune.data() + i) - tuneFrom) * smoothed + tuneFrom).widened();
        const auto position = DoublePair (partialPosition[i], partialPosition[i + 1]);
        const auto ratio = DoublePair (partialRatio[i], partialRatio[i + 1]);
        const auto f = pairClamp ((tune * evo + position * harmonicSpread + 1.0) * ratio * base, 35.0, highestPartial);
        const auto periods = DoublePair (1.0) / f;
        const auto spreadFrom = FloatPair::load (s.fromSpread.data() + i);
        const auto e = ((FloatPair::load (s.toSpread.data() + i) - spreadFrom) * smoothed + spreadFrom).widened() * evo;
        const auto rightDelays = (DoublePair (rightDelayBase[i], rightDelayBase[i + 1]) + e * 0.004) * periods;
        period[i] = periods.left();
        period[i + 1] = periods.right();
        rightDelay[i] = rightDelays.left();
        rightDelay[i + 1] = rightDelays.right();
    }

    // Gains, damping and feedback (two exponentials a partial) are recomputed when the
    // evolution has moved by more than the held tolerance, or when anything else they
    // depend on changes; in between they differ from the exact values by far less than
    // anyone could hear.
    auto& held = s.held;
    const std::array<double, 8> inputs { evo, base, t0, fd, st, pressBoost, harmonicSpread, fs };
    if (! (std::abs (sm - held.evolution) <= s.evolutionTolerance) || inputs != held.inputs)
    {
        held.evolution = sm;
        held.inputs = inputs;
        constexpr double lnThousandth = -6.907755278982137; // 0.001^(period / decay) as exp
        const double highestDamping = 0.43 * fs;
        const double highestCorner = 0.45 * fs;
        const auto fsSingle = static_cast<float> (fs);
        for (std::size_t i = 0; i < 6; ++i)
        {
            const double index = static_cast<double> (i);
            const double fc = std::clamp ((evolved (s.fromDamping[i], s.toDamping[i], sm) * evo + 1.0) * fd, 300.0, highestDamping);
            // The one-pole law: a = 1 − exp(−2π fc / fs) in single precision, fc within 20 Hz .. 0.45 fs.
            held.damping[i] = 1.0f - std::exp (-6.2831855f * static_cast<float> (std::min (std::max (fc, 20.0), highestCorner)) / fsSingle);
            const double e = evolved (s.fromSpread[i], s.toSpread[i], sm) * evo;
            const double decay = std::max (0.08, (evolved (s.fromDecay[i], s.toDecay[i], sm) * evo + 1.0) * t0);
            // The other channel crosses into each line at 0.03 × E, so the cap holds the loop
            // as a whole, both paths together, at 0.972: capping the own path alone let the
            // pair of lines gain 1.002 per pass at low frequencies, and a tail grew for good.
            held.feedback[i] = std::min (0.972 - 0.03 * st, std::exp (lnThousandth * (period[i] / decay)) + pressBoost);
            held.level[i] = std::max (0.08, evolved (s.fromLevel[i], s.toLevel[i], sm) * evo + 1.0) * partialWeight[i];
            const double pan = std::clamp ((2.0 * index / 5.0 - 1.0) * st + e * 0.65, -1.0, 1.0);
            held.panGain[2 * i] = 1.0 - pan * 0.42;
            held.panGain[2 * i + 1] = 1.0 + pan * 0.42;
        }
    }

    // Each partial's left and right line side by side; the other channel's damped signal
    // crosses over at 0.03 × E into the lines and 0.045 into the sum.
    FloatPair sums (0.0f);
    const DoublePair dry (static_cast<double> (dryLeft), static_cast<double> (dryRight));
    for (std::size_t i = 0; i < 6; ++i)
    {
        const auto reads = readLinePairCubic (s.left[i], s.right[i], DoublePair (period[i], rightDelay[i]));
        float* const damping = s.damping.data() + 2 * i;
        const auto previous = FloatPair::load (damping);
        const auto damped = previous + FloatPair (held.damping[i]) * (reads - previous);
        damped.store (damping);

        const auto d = damped.widened();
        const auto crossed = swapped (d);
        const FloatPair written (d * held.feedback[i] + inputGain[i] * dry + crossed * 0.03 * st);
        s.left[i].push (written.left());
        s.right[i].push (written.right());

        const double level = held.level[i];
        const auto panGain = DoublePair (held.panGain[2 * i], held.panGain[2 * i + 1]);
        sums = sums + FloatPair (panGain * d * level + crossed * level * 0.045);
    }
    const float sumLeft = sums.left();
    const float sumRight = sums.right();

    const float m = mixAmount (mix);
    left = dryLeft + sumLeft * 0.22f * m;
    right = dryRight + sumRight * 0.22f * m;
}

//==============================================================================
void evolveDiffusionTargets (EvolvingDiffusionState& s, float amount) noexcept
{
    s.fromSize = s.toSize;
    s.fromDiffusion = s.toDiffusion;
    s.fromDamping = s.toDamping;
    s.fromLevel = s.toLevel;

    const double scale = 0.3 + 0.7 * static_cast<double> (amount);
    auto& gen = s.clock.generator;
    for (std::size_t i = 0; i < 6; ++i)
    {
        const double index = static_cast<double> (i);
        s.toSize[2 * i] = static_cast<float> (bipolarDraw (gen) * (0.2 + 0.055 * index) * scale);
        s.toDiffusion[i] = static_cast<float> (bipolarDraw (gen) * (0.045 + 0.018 * index) * scale);
        s.toSize[2 * i + 1] = static_cast<float> (bipolarDraw (gen) * (0.15 + 0.05 * index) * scale);
    }
    s.toDamping = static_cast<float> (bipolarDraw (gen) * 0.52 * scale);
    s.toLevel = static_cast<float> (bipolarDraw (gen) * 0.28 * scale);
}

void resetEvolvingDiffusion (EvolvingDiffusionState& s) noexcept
{
    for (auto& line : s.left)
        line.clear();
    for (auto& line : s.right)
        line.clear();
    s.damping.fill (0.0f);
    s.fromSize.fill (0.0f);
    s.toSize.fill (0.0f);
    s.fromDiffusion.fill (0.0f);
    s.toDiffusion.fill (0.0f);
    s.fromDamping = s.fromLevel = s.toDamping = s.toLevel = 0.0f;
    s.clock.phase = 0.0;
    s.clock.generator = evolutionSeed;
    s.clock.pending = true;
    s.held = {};
}

void processEvolvingDiffusion (EvolvingDiffusionState& s, float& left, float& right, const EffectSlotParameters& p,
                               float mix, double sampleRate, const NoteActivityInfo& activity) noexcept
{
    const float dryLeft = left;
    const float dryRight = right;
    const double fs = sampleRate;

    const float sm = s.clock.advance (p.g);
    const double evo = pct (p.f);
    if (s.clock.pending)
    {
        s.clock.pending = false;
        evolveDiffusionTargets (s, static_cast<float> (evo));
        s.held.evolution = std::numeric_limits<float>::quiet_NaN(); // new start values and targets
    }

    auto& letters = s.letters;
    if (! (p.a == letters.raw[0] && p.b == letters.raw[1] && p.c == letters.raw[2] && p.d == letters.raw[3]
           && p.e == letters.raw[4] && p.i == letters.raw[5]))
    {
        letters.raw = { p.a, p.b, p.c, p.d, p.e, p.i };
        letters.c0 = pct (p.c) * 0.72 * 0.13 + pct (p.a) * 0.58 + 0.22;
        letters.sizeFactor = pct (p.b) * 1.6 + 0.5;
        letters.fd = 16500.0 * s.dampingLaw.get (pct (p.d), [] (double x) { return std::pow (0.07, x); });
        letters.width = pct (p.e);
        letters.level = pct (p.i);
    }
    const double c0 = letters.c0;
    const double sizeFactor = letters.sizeFactor;
    const double fd = letters.fd;
    const double width = letters.width;
    const double bloom = (activity.noteStarted || activity.allReleased) ? pct (p.h) * 0.24 : 0.0;

    // The all-pass gains two stages at a time (the right stage's g′ from the left's g).
    std::array<double, 6> gainLeft, gainRight;
    const FloatPair smoothed (sm);
    for (std::size_t i = 0; i < 6; i += 2)
    {
        const auto diffusionFrom = FloatPair::load (s.fromDiffusion.data() + i);
        const auto diffusion = ((FloatPair::load (s.toDiffusion.data() + i) - diffusionFrom) * smoothed + diffusionFrom).widened();
        const auto g = pairClamp (diffusion * evo + c0, 0.08, 0.87);
        const auto gr = pairClamp (g * 0.985, 0.05, 0.87);
        gainLeft[i] = g.left();
        gainLeft[i + 1] = g.right();
        gainRight[i] = gr.left();
        gainRight[i + 1] = gr.right();
    }

    // Each stage reads its own lines before it writes them, so all twelve reads can come
    // first, out of the all-pass chains' way; then the chains, left and right side by side.
    std::array<float, 12> reads; // each stage's left and right side by side
    for (std::size_t i = 0; i < 6; ++i)
    {
        const auto sizeFrom = FloatPair::load (s.fromSize.data() + 2 * i);
        const auto size = ((FloatPair::load (s.toSize.data() + 2 * i) - sizeFrom) * smoothed + sizeFrom).widened();
        const auto delays = pairMax (0.55, size * evo + 1.0) * sizeFactor
                            * DoublePair (diffusionDelayLeftMs[i], diffusionDelayRightMs[i]) * 0.001;
        readLinePairCubic (s.left[i], s.right[i], delays).store (reads.data() + 2 * i);
    }
    DoublePair x (static_cast<double> (dryLeft), static_cast<double> (dryRight));
    for (std::size_t i = 0; i < 6; ++i)
    {
        const auto g = DoublePair (gainLeft[i], gainRight[i]);
        const auto v = FloatPair::load (reads.data() + 2 * i).widened() - g * x;
        const FloatPair written (v * g + x);
        s.left[i].push (written.left());
        s.right[i].push (written.right());
        x = v;
    }

    // The damping coefficient (an exponential) and the output level are held while the
    // evolution moves less than the tolerance and their other inputs stay put.
    auto& held = s.held;
    const double levelLetter = letters.level;
    const std::array<double, 4> inputs { evo, fd, levelLetter, fs };
    if (! (std::abs (sm - held.evolution) <= s.evolutionTolerance) || inputs != held.inputs)
    {
        held.evolution = sm;
        held.inputs = inputs;
        const double fc = std::clamp ((evolved (s.fromDamping, s.toDamping, sm) * evo + 1.0) * fd, 350.0, 0.43 * fs);
        held.damping = onePoleCoefficient (fc, fs);
        held.level = std::max (0.45, evolved (s.fromLevel, s.toLevel, sm) * evo + 1.0) * (levelLetter * 0.65 + 0.5);
    }
    const auto previous = FloatPair::load (s.damping.data());
    const auto damped = previous + FloatPair (held.damping) * (FloatPair (x) - previous);
    damped.store (s.damping.data());

    const auto y = hyperbolicTangentPair ((bloom + 1.0) * damped.widened());
    const double yl = y.left();
    const double yr = y.right();
    const double mid = (yl + yr) * 0.5;
    const double side = (yl - yr) * 0.5 * width;
    const double level = held.level;

    const double m = mixAmount (mix);
    left = static_cast<float> (dryLeft + (mid + side) * level * m);
    right = static_cast<float> (dryRight + (mid - side) * level * m);
}

//==============================================================================
void processFeedbackMatrix (FeedbackMatrixState& s, float& left, float& right, const EffectSlotParameters& p,
                            float mix, double sampleRate, const NoteActivityInfo& activity) noexcept
{
    static constexpr std::array<double, 4> ratio { 1.0, 1.333, 1.667, 2.117 };
    const float dryLeft = left;
    const float dryRight = right;

    const double mot = s.motion.next (p.g, p.f, activity);
    const double base = pct (p.a) * 0.86 + 0.04;
    const double feedback = pct (p.b) * 0.91;
    const float a = onePoleCoefficient (18000.0 * std::pow (0.07, pct (p.c)), sampleRate);
    const double skew = 2.0 * (pct (p.d) - 0.5);
    const double spread = pct (p.e);
    const double cross = pct (p.i);

    std::array<double, 4> t {};
    for (std::size_t i = 0; i < 4; ++i)
    {
        const double seconds = ((0.012 * static_cast<double> (i) + 0.025) * mot + 1.0) * base * ratio[i];
        s.damping[i] += a * (s.lines[i].readCubic (seconds) - s.damping[i]);
        t[i] = s.damping[i];
    }

    const std::array<double, 4> h { (t[0] + t[1] + t[2] + t[3]) / 2.0, (t[0] - t[1] + t[2] - t[3]) / 2.0,
                                    (t[0] + t[1] - t[2] - t[3]) / 2.0, (t[0] - t[1] - t[2] + t[3]) / 2.0 };
    const double kick = activity.noteStarted ? pct (p.h) * 0.16 : 0.0;
    const double skewAmount = std::abs (skew) * 0.24;
    for (std::size_t k = 0; k < 4; ++k)
    {
        const double neighbour = skew > 0.0 ? h[(k + 1) % 4] : h[(k + 3) % 4];
        const double in = (k % 2 == 0) ? dryLeft : dryRight;
        const double v = (skewAmount * neighbour + (1.0 - skewAmount) * h[k]) * feedback + (kick + 0.18) * in
                         + t[(k + 1) % 4] * cross * 0.08;
        s.lines[k].push (static_cast<float> (std::tanh (v)));
    }

    const double oLeft = (t[0] + t[2]) * 0.42;
    const double oRight = (t[1] + t[3]) * 0.42;
    const double mid = (oLeft + oRight) / 2.0;
    const double side = (oLeft - oRight) / 2.0 * spread;
    const double m = mixAmount (mix);
    left = static_cast<float> (dryLeft + (mid + side) * m);
    right = static_cast<float> (dryRight + (mid - side) * m);
}

//==============================================================================
namespace
{
// The tangent's fraction for 0 ≤ x < 1.57 without branches, so a loop over the bands can
// run two at a time. Rational form of tan on |z| ≤ π/4 (relative error near 2e-16); above
// π/4 the cotangent of π/2 − x, with π/2 split in three parts so the reduction stays exact.
inline BandTangent tangentFraction (double x) noexcept
{
    constexpr double quarterPi = 0.78539816339744830962;
    constexpr double dp1 = 7.853981554508209228515625e-1;
    constexpr double dp2 = 7.94662735614792836714e-9;
    constexpr double dp3 = 3.06161699786838294307e-17;
    // 1 above π/4, else 0: selects by arithmetic, which is exact here (x − 0 is x, and
    // 0 × a finite value adds nothing), so the pass needs no branch.
    const double reflected = static_cast<double> (x > quarterPi);
    const double kept = 1.0 - reflected;
    const double z = ((x - reflected * (2.0 * dp1)) - reflected * (2.0 * dp2)) - reflected * (2.0 * dp3);
    const double zz = z * z;
    const double p = ((-1.30936939181383777646e4 * zz + 1.15351664838587416140e6) * zz - 1.79565251976484877988e7) * zz;
    const double q = (((zz + 1.36812963470692954678e4) * zz - 1.32089234440210967447e6) * zz + 2.50083801823357915839e7) * zz
                     - 5.38695755929454629881e7;
    // tan z = z + z p / q = z (q + p) / q; the cotangent turns the fraction over.
    const double zTimesSum = z * (q + p);
    return { kept * zTimesSum - reflected * q, kept * q + reflected * zTimesSum };
}
} // namespace

namespace
{
inline BandFilterGains gainsFromFraction (BandTangent g, double k) noexcept
{
    // With g = n / d: a1 = 1 / (1 + g (g + k)) = d² / (d² + n (n + k d)), a2 = g a1, a3 = g a2.
    // In the prewarp range n and d share a sign, so no term cancels.
    const double n = g.numerator;
    const double d = g.denominator;
    const double r = 1.0 / (d * d + n * (n + k * d));
    return { d * d * r, n * d * r, n * n * r };
}
} // namespace

BandTangent bandTangentRatio (double x) noexcept
{
    if (! (x >= 0.0 && x < 1.57))
        return { std::tan (x), 1.0 };
    return tangentFraction (x);
}

double bandTangent (double x) noexcept
{
    const auto t = bandTangentRatio (x);
    return t.numerator / t.denominator;
}

BandFilterGains bandFilterGains (BandTangent g, double k) noexcept
{
    return gainsFromFraction (g, k);
}

namespace
{
double svfBand (SpectralAnimatorState::Band& b, double x, const BandFilterGains& a) noexcept
{
    const double r = x - b.ic2;
    const double band = a.a1 * b.ic1 + a.a2 * r;
    const double low = b.ic2 + a.a2 * b.ic1 + a.a3 * r;
    b.ic1 = 2.0 * band - b.ic1;
    b.ic2 = 2.0 * low - b.ic2;
    return band;
}
} // namespace

void processSpectralAnimator (SpectralAnimatorState& s, float& left, float& right, const EffectSlotParameters& p,
                              float mix, double sampleRate, const NoteActivityInfo& activity) noexcept
{
    const float dryLeft = left;
    const float dryRight = right;
    const double fs = sampleRate;

    const double mot = s.motion.next (p.f, p.e, activity);
    const double centre = 180.0 * s.centreLaw.get (pct (p.a), [] (double x) { return std::pow (18.0, x); });
    const double spread = pct (p.b) * 2.4 + 0.45;
    const double k = 1.0 / (pct (p.c) * 13.0 + 1.0);
    const double press = pct (p.h) * static_cast<double> (activity.newestPressure) * 0.1;

    if (! (clampPercent (p.d) == s.cachedTilt))
    {
        s.cachedTilt = clampPercent (p.d);
        const double tilt = 2.0 * (pct (p.d) - 0.5);
        for (std::size_t j = 0; j < 8; ++j)
        {
            const double pos = 2.0 * (static_cast<double> (j) / 7.0 - 0.5);
            s.bandGain[j] = std::pow (10.0, pos * tilt * 5.0 / 20.0);
        }
    }
    if (! (clampPercent (p.g) == s.cachedOffset))
    {
        s.cachedOffset = clampPercent (p.g);
        const double offset = pct (p.g) * 0.045;
        s.offsetDown = std::pow (2.0, -offset);
        s.offsetUp = std::pow (2.0, offset);
    }

    // The sixteen filters' gains (a tangent and a division each) are recomputed when the
    // motion has moved by more than the held tolerance, or when anything else they depend on
    // changes; in between the band centres sit within a fraction of a cent of the exact ones.
    auto& held = s.held;
    const std::array<double, 7> inputs { centre, spread, k, press, s.offsetDown, s.offsetUp, fs };
    if (! (std::abs (mot - held.motion) <= static_cast<double> (s.motionTolerance)) || inputs != held.inputs)
    {
        held.motion = mot;
        held.inputs = inputs;
        const double lowest = 20.0;
        const double highest = 0.45 * fs;
        const double tanScale = pi / fs;
        // Prewarp arguments, left bands then right. The clamps keep every one inside
        // 0 ≤ x < 1.57 (a NaN stays NaN), which the branch-free tangent needs.
        std::array<double, 16> x;
        for (std::size_t j = 0; j < 8; ++j)
        {
            const double pos = 2.0 * (static_cast<double> (j) / 7.0 - 0.5);
            const double wanted = centre * std::exp2 ((0.03 * static_cast<double> (j) + 0.12) * mot + pos * press + pos * spread);
            const double fc = std::clamp (wanted, 40.0, 0.42 * fs);
            // Held to the highest centre, the upper bands of a low rate would stack their peaks
            // on one frequency; a band fades out over the half octave above it instead.
            held.fit[j] = std::clamp (1.0 - 2.0 * std::log2 (wanted / (0.42 * fs)), 0.0, 1.0);
            x[j] = tanScale * std::clamp (fc, lowest, highest);
            const double fcRight = fc * ((j % 2 == 0) ? s.offsetDown : s.offsetUp);
            x[j + 8] = tanScale * std::clamp (fcRight, lowest, highest);
        }

        // Gains of all sixteen filters in one branch-free pass.
        for (std::size_t i = 0; i < 16; ++i)
        {
            const auto gains = gainsFromFraction (tangentFraction (x[i]), k);
            held.a1[i] = gains.a1;
            held.a2[i] = gains.a2;
            held.a3[i] = gains.a3;
        }
    }

    float sumLeft = 0.0f;
    float sumRight = 0.0f;
    for (std::size_t j = 0; j < 8; ++j)
    {
        const double bandLeft = svfBand (s.left[j], dryLeft, { held.a1[j], held.a2[j], held.a3[j] });
        const double bandRight = svfBand (s.right[j], dryRight, { held.a1[j + 8], held.a2[j + 8], held.a3[j + 8] });
        sumLeft += static_cast<float> (bandLeft * s.bandGain[j] * held.fit[j]);
        sumRight += static_cast<float> (bandRight * s.bandGain[j] * held.fit[j]);
    }

    const double focus = pct (p.i);
    const double focusGain = 0.3 * (focus * 0.35 + 0.65);
    const auto wetLeft = static_cast<float> (sumLeft * focusGain + (1.0 - focus) * dryLeft * 0.12);
    const auto wetRight = static_cast<float> (sumRight * focusGain + (1.0 - focus) * dryRight * 0.12);
    s.crossfade.apply (dryLeft, dryRight, wetLeft, wetRight, mix, left, right);
}

//==============================================================================
void processGranularMotion (GranularMotionState& s, float& left, float& right, const EffectSlotParameters& p,
                            float mix, double sampleRate, const NoteActivityInfo& activity) noexcept
{
    const float dryLeft = left;
    const float dryRight = right;
    const double fs = sampleRate;

    const double mot = s.motion.next (p.h, p.g, activity);
    const double delay = pct (p.a) * 1.6 + 0.02;
    const double grain = pct (p.b) * 0.285 + 0.015;
    const double n = std::max (grain, 0.006) * fs;
    const double scatter = pct (p.c) * 0.22;
    const double pitch = 2.0 * (pct (p.d) - 0.5);
    const double density = pct (p.e) * 0.7 + 0.3;
    const double feedback = pct (p.f) * 0.88;
    const double stereo = pct (p.i) * 0.5 + 0.5;

    // One sine and cosine per grain serve both its window and its scatter wobble, whose angle
    // is the grain's plus a fixed offset. Each grain reads the left and the right line side by side.
    DoublePair sums (0.0);
    for (std::size_t g = 0; g < 6; ++g)
    {
        const double a = grainPitchShare[g] * pitch + grainMotionShare[g] * mot;
        double& phase = s.grainPhase[g];
        phase = wrapGrainPhase (phase + (1.0 + a) / n);
        const double angle = twoPi * phase;
        double sine, cosine;
        sinCosRadiansSideBySide (angle, sine, cosine);
        // The window's law takes the cosine of the angle rounded to single precision; two
        // Taylor terms carry the cosine across that rounding step, well inside a double's
        // precision, so the float result is the library's.
        const auto angleSingle = static_cast<float> (angle);
        const double step = static_cast<double> (angleSingle) - angle;
        const auto windowCosine = static_cast<float> (cosine - step * sine - 0.5 * step * step * cosine);
        const float window = 0.5f - 0.5f * windowCosine;
        const double offset = (phase - 0.5) * grain;
        const double w = sine * grainWobbleCosine[g] + cosine * grainWobbleSine[g];
        const double dLeft = std::max (0.001, delay + offset + w * scatter);
        const double dRight = std::max (0.001, delay - offset * 0.71 - stereo * w * scatter);
        const auto reads = readLinePairCubic (s.left, s.right, DoublePair (dLeft, dRight)).widened();
        sums = sums + reads * static_cast<double> (window) * density;
    }
    const double sumLeft = sums.left();
    const double sumRight = sums.right();

    s.left.push (static_cast<float> (sumLeft * 0.27 * feedback + dryLeft));
    s.right.push (static_cast<float> (sumRight * 0.27 * feedback + dryRight));
    s.crossfade.apply (dryLeft, dryRight, static_cast<float> (sumLeft * 0.27), static_cast<float> (sumRight * 0.27), mix, left, right);
}

//==============================================================================
float FrequencyShiftMotionState::DampingLaw::get (double fraction, double sampleRate) noexcept
{
    if (! (fraction == letter && sampleRate == rate))
    {
        letter = fraction;
        rate = sampleRate;
        coefficient = onePoleCoefficient (18000.0 * std::pow (0.09, fraction), sampleRate);
    }
    return coefficient;
}

float shiftMotionChannel (FrequencyShiftMotionState& s, float x, std::array<float, 62>& history,
                          std::int32_t& index, double& phase, double shiftHz) noexcept
{
    // Every sample is stored twice, 31 apart, so the 31 newest lie in one run without wraps.
    const auto at = static_cast<std::size_t> (index);
    history[at] = x;
    history[at + 31] = x;
    const float* newest = history.data() + at + 31; // newest[-k] is k samples old

    // Only the taps an odd distance from the centre are non-zero; the others would add
    // exact zeros to the sum.
    double q = 0.0;
    for (std::size_t k = 0; k < 31; k += 2)
        q += static_cast<double> (s.taps[k] * newest[-static_cast<std::ptrdiff_t> (k)]);
    const double d = newest[-15];

    phase = wrapCycles (phase + shiftHz / s.sampleRate);
    const double angle = twoPi * phase;
    const double y = std::cos (angle) * d - std::sin (angle) * q;
    index = index >= 30 ? 0 : index + 1;
    return static_cast<float> (y);
}

void processFrequencyShiftMotion (FrequencyShiftMotionState& s, float& left, float& right, const EffectSlotParameters& p,
                                  float mix, double sampleRate, const NoteActivityInfo& activity) noexcept
{
    const float dryLeft = left;
    const float dryRight = right;

    const double mot = s.motion.next (p.d, p.c, activity);
    const double centre = (pct (p.a) - 0.5) * 200.0;
    const double motionShift = mot * pct (p.b) * 1200.0;
    const double press = pct (p.g) * static_cast<double> (activity.newestPressure) * 350.0;
    const double direction = activity.noteStarted ? 1.0 : (activity.allReleased ? -1.0 : 0.0);
    const double jump = pct (p.h) * direction * 240.0;
    const double feedback = pct (p.f) * 0.6;
    const double opposition = pct (p.e);

    const double shiftLeft = motionShift + centre + press + jump;
    const double shiftRight = (1.0 - 2.0 * opposition) * motionShift + centre - press * 0.35 - jump * 0.5;

    const auto inLeft = static_cast<float> (dryLeft + feedback * s.feedbackLeft.readCubic (0.017));
    const auto inRight = static_cast<float> (dryRight + feedback * s.feedbackRight.readCubic (0.019));
    const float yLeft = shiftMotionChannel (s, inLeft, s.historyLeft, s.indexLeft, s.phaseLeft, shiftLeft);
    const float yRight = shiftMotionChannel (s, inRight, s.historyRight, s.indexRight, s.phaseRight, shiftRight);

    const float a = s.dampingLaw.get (pct (p.i), sampleRate);
    s.dampingLeft += a * (yLeft - s.dampingLeft);
    s.dampingRight += a * (yRight - s.dampingRight);
    s.feedbackLeft.push (s.dampingLeft);
    s.feedbackRight.push (s.dampingRight);

    s.crossfade.apply (dryLeft, dryRight, s.dampingLeft, s.dampingRight, mix, left, right);
}

//==============================================================================
void resetCreativeKernels (CreativeFamilyState& state, double sampleRate) noexcept
{
    auto& res = state.resonator;
    res.sampleRate = sampleRate;
    res.clock.sampleRate = sampleRate;
    resetEvolvingResonator (res);

    auto& mat = state.matrix;
    mat.sampleRate = sampleRate;
    for (auto& line : mat.lines)
        line.clear();
    mat.damping.fill (0.0f);
    mat.motion.reset (sampleRate);

    auto& animator = state.spectral;
    animator.sampleRate = sampleRate;
    animator.left.fill ({});
    animator.right.fill ({});
    animator.held = {};
    animator.motion.reset (sampleRate);

    auto& gran = state.granular;
    gran.sampleRate = sampleRate;
    gran.left.clear();
    gran.right.clear();
    for (std::size_t g = 0; g < 6; ++g)
        gran.grainPhase[g] = grainStart[g];
    gran.motion.reset (sampleRate);

    auto& dif = state.diffusion;
    dif.sampleRate = sampleRate;
    dif.clock.sampleRate = sampleRate;
    resetEvolvingDiffusion (dif);

    auto& sh = state.shift;
    sh.sampleRate = sampleRate;
    for (int n = 0; n < 31; ++n)
    {
        const int i = n - 15;
        const double h = (i % 2 != 0) ? 2.0 / (pi * static_cast<double> (i)) : 0.0;
        sh.taps[static_cast<std::size_t> (n)] = static_cast<float> (h * (0.54 - 0.46 * std::cos (twoPi * static_cast<double> (n) / 30.0)));
    }
    sh.historyLeft.fill (0.0f);
    sh.historyRight.fill (0.0f);
    sh.indexLeft = sh.indexRight = 0;
    sh.phaseLeft = 0.0;
    sh.phaseRight = 0.25;
    sh.feedbackLeft.clear();
    sh.feedbackRight.clear();
    sh.dampingLeft = sh.dampingRight = 0.0f;
    sh.motion.reset (sampleRate);
}

void prepareCreativeState (CreativeFamilyState& state, double sampleRate)
{
    for (auto* lines : { &state.resonator.left, &state.resonator.right })
        for (auto& line : *lines)
            line.setSize (lineLength (0.3, sampleRate), sampleRate);
    for (auto* lines : { &state.diffusion.left, &state.diffusion.right })
        for (auto& line : *lines)
            line.setSize (lineLength (0.16, sampleRate), sampleRate);
    for (auto& line : state.matrix.lines)
        line.setSize (lineLength (2.5, sampleRate), sampleRate);
    state.granular.left.setSize (lineLength (3.2, sampleRate), sampleRate);
    state.granular.right.setSize (lineLength (3.2, sampleRate), sampleRate);
    state.shift.feedbackLeft.setSize (lineLength (0.08, sampleRate), sampleRate);
    state.shift.feedbackRight.setSize (lineLength (0.08, sampleRate), sampleRate);
    resetCreativeKernels (state, sampleRate);
}

void processCreative (CreativeFamilyState& state, float& left, float& right, const EffectSlotParameters& parameters,
                      float mix, double sampleRate, const NoteActivityInfo& activity) noexcept
{
    switch (state.model)
    {
        case 1:  processFeedbackMatrix (state.matrix, left, right, parameters, mix, sampleRate, activity); return;
        case 2:  processSpectralAnimator (state.spectral, left, right, parameters, mix, sampleRate, activity); return;
        case 3:  processGranularMotion (state.granular, left, right, parameters, mix, sampleRate, activity); return;
        case 4:  processEvolvingDiffusion (state.diffusion, left, right, parameters, mix, sampleRate, activity); return;
        case 5:  processFrequencyShiftMotion (state.shift, left, right, parameters, mix, sampleRate, activity); return;
        default: processEvolvingResonator (state.resonator, left, right, parameters, mix, sampleRate, activity); return;
    }
}

} // namespace zarvo
