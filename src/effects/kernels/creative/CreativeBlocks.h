#pragma once

// What the Creative models share inside their own files: letter and random-draw helpers, the
// lines' cubic reads, the left/right pair forms and the branch-free exponential and tanh.
// Every form here gives the bits of the plain expression it stands for.

#include "dsp/DoublePair.h"
#include "dsp/Inlining.h"
#include "dsp/SimdSupport.h"
#include "effects/kernels/common/CubicPair.h"
#include "effects/kernels/common/ModulationBlocks.h"
#include "effects/kernels/creative/CreativeKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace zarvo::creative
{
constexpr std::uint32_t evolutionSeed = 0x91e10da5u;
constexpr std::uint32_t motionSeed = 0x7f4a7c15u;

// Letters as 0..1 in double precision.
inline double pct (float letter) noexcept
{
    return static_cast<double> (clampPercent (letter)) * 0.01;
}

inline double unitDraw (std::uint32_t& generator) noexcept
{
    return static_cast<double> (xorshift32 (generator)) / 4294967295.0;
}

inline double bipolarDraw (std::uint32_t& generator) noexcept
{
    return 2.0 * unitDraw (generator) - 1.0;
}

// One-pole coefficient with the family's limits (20 Hz .. 0.45 fs), single precision.
inline float onePoleCoefficient (double hz, double sampleRate) noexcept
{
    const double limited = std::min (std::max (hz, 20.0), 0.45 * sampleRate);
    return cutoffCoefficient (static_cast<float> (limited), sampleRate);
}

inline double noteFrequency (const NoteActivityInfo& activity) noexcept
{
    const auto f = static_cast<double> (activity.newestFrequency);
    return f > 20.0 ? f : 110.0; // also before any note (−1)
}

inline int lineLength (double seconds, double sampleRate) noexcept
{
    return std::max (16, 16 + static_cast<int> (std::trunc (seconds * sampleRate)));
}

inline float evolved (float from, float to, float s) noexcept
{
    return (to - from) * s + from;
}

constexpr std::array<double, 6> grainStart { 0.0, 0.16, 0.33, 0.5, 0.67, 0.84 };

// DelayLine::readCubic with the same arithmetic and result, except that the whole part of the
// clamped (so positive) delay comes from an integer conversion, which the SSE2 baseline does in
// one instruction where std::trunc takes a dozen.
inline float readLineCubic (const DelayLine& line, double seconds) noexcept
{
    const double delaySamples = seconds * line.sampleRate;
    const auto n = static_cast<std::int32_t> (line.samples.size());
    if (n < 5 || line.staleFrom < n) // the line's own read hears stale history as silence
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

inline float mixAmount (float mix) noexcept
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
    if (nA < 5 || nB < 5 || a.staleFrom < nA || b.staleFrom < nB)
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

// The start of an evolving model's sample: the clock's smoothstep for letter G, and once a
// step is due new targets at letter F's amount (evolve is the model's draw), after which the
// held laws are worked out afresh.
struct EvolutionStep
{
    float smoothed;
    double amount;
};

template <typename State, typename Evolve>
ZARVO_FORCE_INLINE EvolutionStep stepEvolution (State& s, const EffectSlotParameters& p, Evolve&& evolve) noexcept
{
    const float smoothed = s.clock.advance (p.g);
    const double amount = pct (p.f);
    if (s.clock.pending)
    {
        s.clock.pending = false;
        evolve (s, static_cast<float> (amount));
        s.held.evolution = std::numeric_limits<float>::quiet_NaN(); // new start values and targets
    }
    return { smoothed, amount };
}

} // namespace zarvo::creative
