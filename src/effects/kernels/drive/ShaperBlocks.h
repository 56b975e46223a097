#pragma once

// Signal blocks shared by the drive and tone kernels: oversampled shaper stages (one per drive
// model), the static waveshaper curve, the output-compensation law and a one-pole high-pass.
// Everything here is audio-thread safe and keeps no memory beyond the state handed to it.

#include "dsp/MathConstants.h"
#include "dsp/SimdSupport.h"
#include "effects/kernels/common/EffectKernelTypes.h"
#include "effects/kernels/common/ModulationBlocks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace zarvo
{

// The oversampling frame's low-pass coefficients are fixed fractions of the oversampled rate,
// so they do not depend on the sample rate: a pole at 0.45 fs at four times the rate (two in
// cascade) and one at 0.42 fs at twice the rate.
inline const float shaperAlpha4x = static_cast<float> (1.0 - std::exp (-MathConstants<double>::twoPi * 0.45 / 4.0));
inline const float shaperAlpha2x = static_cast<float> (1.0 - std::exp (-MathConstants<double>::twoPi * 0.42 / 2.0));

// Memory of one oversampled shaper stage. Four-times stages use lowPass[0], [1] (first and
// second pole) for the left channel and [2], [3] for the right; two-times stages use [0] for
// the left and [1] for the right.
struct OversampledShaperStage
{
    double sampleRate = 44100.0;
    float previousLeft = 0.0f;
    float previousRight = 0.0f;
    std::array<float, 4> lowPass {};

    void reset (double rate) noexcept
    {
        sampleRate = rate;
        previousLeft = previousRight = 0.0f;
        lowPass.fill (0.0f);
    }
};

struct ShaperOutput
{
    float left = 0.0f;
    float right = 0.0f;
};

// exp(−y) for y ≥ 0 in double, accurate far beyond single precision: a power of two times a
// Taylor series on a reduced argument of at most ±0.5 ln 2. Plain arithmetic, so it inlines
// into the shaper curves where a library call would not.
inline double expOfNegative (double y) noexcept
{
    const double n = std::min (y, 700.0) * -1.4426950408889634; // log2(e)
    // Round to nearest by the 1.5·2^52 shift (exact for |n| < 2^51); a library call here
    // would keep the curves from being vectorised.
    const double k = (n + 6755399441055744.0) - 6755399441055744.0;
    const double f = (n - k) * 0.6931471805599453; // ln 2
    // The series in pairs of terms (Estrin's scheme): a short dependency chain, as the filter
    // models chain several tanh per sample.
    const double f2 = f * f;
    const double f4 = f2 * f2;
    const double low = (1.0 + f) + f2 * (0.5 + f * (1.0 / 6.0));
    const double high = (1.0 / 24.0 + f * (1.0 / 120.0)) + f2 * (1.0 / 720.0 + f * (1.0 / 5040.0));
    const double p = (low + f4 * high) + (f4 * f4) * (1.0 / 40320.0);
    const auto bits = static_cast<std::uint64_t> (static_cast<std::int64_t> (k) + 1023) << 52;
    double scale;
    std::memcpy (&scale, &bits, sizeof scale);
    return p * scale;
}

// tanh for the shaper curves, which run up to sixteen times per stereo sample: the library's
// single-precision tanh costs several times more. Computed in double and rounded once, it
// stays within an ulp of the float tanh; odd symmetry and tanh(0) = 0 are exact, so silence
// stays exact silence.
inline float shaperTanh (float x) noexcept
{
    const double a = std::abs (static_cast<double> (x));
    const double t = expOfNegative (2.0 * a);
    const double r = (1.0 - t) / (1.0 + t);
    // Below 1e-5 tanh rounds to the argument itself, and 1 − t would cancel. A select rather
    // than an early return keeps the curves vectorisable.
    const double magnitude = a < 1.0e-5 ? a : r;
    return std::copysign (static_cast<float> (magnitude), x);
}

#if ZARVO_SSE2
namespace shaperDetail
{
// Two lanes of expOfNegative with the very same operations, so every lane matches the scalar
// result bit for bit. The exponent comes from the bits of the shifted value: its low bits
// already hold k, and the shift by 52 drops the rest, as the integer conversion would.
inline __m128d expOfNegativePair (__m128d y) noexcept
{
    const __m128d shift = _mm_set1_pd (6755399441055744.0);
    const __m128d n = _mm_mul_pd (_mm_min_pd (_mm_set1_pd (700.0), y), _mm_set1_pd (-1.4426950408889634));
    const __m128d shifted = _mm_add_pd (n, shift);
    const __m128d k = _mm_sub_pd (shifted, shift);
    const __m128d f = _mm_mul_pd (_mm_sub_pd (n, k), _mm_set1_pd (0.6931471805599453));
    const __m128d f2 = _mm_mul_pd (f, f);
    const __m128d f4 = _mm_mul_pd (f2, f2);
    const __m128d low = _mm_add_pd (_mm_add_pd (_mm_set1_pd (1.0), f),
                                    _mm_mul_pd (f2, _mm_add_pd (_mm_set1_pd (0.5), _mm_mul_pd (f, _mm_set1_pd (1.0 / 6.0)))));
    const __m128d high = _mm_add_pd (_mm_add_pd (_mm_set1_pd (1.0 / 24.0), _mm_mul_pd (f, _mm_set1_pd (1.0 / 120.0))),
                                     _mm_mul_pd (f2, _mm_add_pd (_mm_set1_pd (1.0 / 720.0), _mm_mul_pd (f, _mm_set1_pd (1.0 / 5040.0)))));
    const __m128d p = _mm_add_pd (_mm_add_pd (low, _mm_mul_pd (f4, high)),
                                  _mm_mul_pd (_mm_mul_pd (f4, f4), _mm_set1_pd (1.0 / 40320.0)));
    const __m128i bits = _mm_slli_epi64 (_mm_add_epi64 (_mm_castpd_si128 (shifted), _mm_set1_epi64x (1023)), 52);
    return _mm_mul_pd (p, _mm_castsi128_pd (bits));
}

// shaperTanh of the two floats in the low half of x; the high half of the result is zero.
inline __m128 shaperTanhPair (__m128 x) noexcept
{
    const __m128d absMask = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL));
    const __m128d a = _mm_and_pd (_mm_cvtps_pd (x), absMask);
    const __m128d t = expOfNegativePair (_mm_mul_pd (_mm_set1_pd (2.0), a));
    const __m128d one = _mm_set1_pd (1.0);
    const __m128d r = _mm_div_pd (_mm_sub_pd (one, t), _mm_add_pd (one, t));
    const __m128d small = _mm_cmplt_pd (a, _mm_set1_pd (1.0e-5));
    const __m128d magnitude = _mm_or_pd (_mm_and_pd (small, a), _mm_andnot_pd (small, r));
    const __m128 signMask = _mm_castsi128_ps (_mm_set1_epi32 (static_cast<int> (0x80000000u)));
    return _mm_or_ps (_mm_andnot_ps (signMask, _mm_cvtpd_ps (magnitude)), _mm_and_ps (signMask, x));
}
} // namespace shaperDetail
#endif

// shaperTanh of every element in place, two at a time where SSE2 is there; the packed path
// gives the same bits as the scalar one.
template <int count>
inline void shaperTanhInPlace (float* v) noexcept
{
    static_assert (count > 0 && count % 2 == 0);
#if ZARVO_SSE2
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const __m128 x = _mm_loadu_ps (v + i);
        const __m128 low = shaperDetail::shaperTanhPair (x);
        const __m128 high = shaperDetail::shaperTanhPair (_mm_movehl_ps (x, x));
        _mm_storeu_ps (v + i, _mm_movelh_ps (low, high));
    }
    if (i < count)
    {
        const __m128 x = _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (v + i)));
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (v + i), _mm_castps_si128 (shaperDetail::shaperTanhPair (x)));
    }
#else
    for (int i = 0; i < count; ++i)
        v[i] = shaperTanh (v[i]);
#endif
}

// Linear interpolation up from the previous input, the curve on every sub-sample, one or two
// one-poles at the high rate and the last filter state kept: no decimation filter, on purpose,
// as the drive sound depends on this exact frame. This form hands the curve all sub-samples
// at once (left ones first, then right ones) to shape in place, so curves without memory can
// work on several lanes together.
template <int subSamples, typename BlockCurve>
ShaperOutput runOversampledFrameBlock (OversampledShaperStage& stage, float left, float right, BlockCurve&& curve) noexcept
{
    static_assert (subSamples == 2 || subSamples == 4);
    constexpr int n = subSamples;

    // All sub-samples of both channels first, then the curves in one loop (independent of each
    // other except the Tape memories, which follow channel by channel in order), then filters.
    float xs[2 * n];
    const float steps[2] { left - stage.previousLeft, right - stage.previousRight };
    const float prevs[2] { stage.previousLeft, stage.previousRight };
    for (int i = 0; i < n - 1; ++i)
    {
        const float fraction = static_cast<float> (i + 1) / static_cast<float> (n);
        xs[i] = prevs[0] + steps[0] * fraction;
        xs[n + i] = prevs[1] + steps[1] * fraction;
    }
    xs[n - 1] = left; // the last sub-sample is the input itself
    xs[2 * n - 1] = right;

    curve (xs);
    const float* ys = xs;

    float outputs[2];
    for (int channel = 0; channel < 2; ++channel)
    {
        const float* y = ys + channel * n;
        if constexpr (n == 4)
        {
            const float alpha = shaperAlpha4x;
            float s1 = stage.lowPass[static_cast<std::size_t> (2 * channel)];
            float s2 = stage.lowPass[static_cast<std::size_t> (2 * channel + 1)];
            for (int i = 0; i < n; ++i)
            {
                s1 += (y[i] - s1) * alpha;
                s2 += (s1 - s2) * alpha;
            }
            stage.lowPass[static_cast<std::size_t> (2 * channel)] = s1;
            stage.lowPass[static_cast<std::size_t> (2 * channel + 1)] = s2;
            outputs[channel] = s2;
        }
        else
        {
            const float alpha = shaperAlpha2x;
            float s = stage.lowPass[static_cast<std::size_t> (channel)];
            for (int i = 0; i < n; ++i)
                s += (y[i] - s) * alpha;
            stage.lowPass[static_cast<std::size_t> (channel)] = s;
            outputs[channel] = s;
        }
    }
    stage.previousLeft = left;
    stage.previousRight = right;
    return { outputs[0], outputs[1] };
}

// The same frame with a curve per sub-sample: curve (x, channel) gets channel 0 or 1.
template <int subSamples, typename Curve>
ShaperOutput runOversampledFrame (OversampledShaperStage& stage, float left, float right, Curve&& curve) noexcept
{
    return runOversampledFrameBlock<subSamples> (stage, left, right, [&curve] (float* v) noexcept
    {
        for (int i = 0; i < 2 * subSamples; ++i)
            v[i] = curve (v[i], i / subSamples);
    });
}

// Tube Distortion: two tanh stages with the bias offset removed; e even-harmonic amount,
// k curve gain, s sag gain (1 = none), c character.
inline ShaperOutput shapeTubeDistortion4x (OversampledShaperStage& stage, float left, float right,
                                          float g, float b, float e, float k, float s, float c) noexcept
{
    const float o = b + 0.18f * e;
    const float u = 0.35f * k + 0.75f;
    float offsets[2] { k * o, u * (0.35f * o) }; // grouped as in the curve, so silence cancels exactly
    shaperTanhInPlace<2> (offsets);
    const float drive = g * s;
    const float blend2 = 0.65f + 0.15f * c;
    const float blend1 = 0.35f - 0.15f * c;
    return runOversampledFrameBlock<4> (stage, left, right, [&] (float* v) noexcept
    {
        float first[8], second[8];
        for (int i = 0; i < 8; ++i)
            first[i] = k * (v[i] * drive + o);
        shaperTanhInPlace<8> (first);
        for (int i = 0; i < 8; ++i)
        {
            first[i] -= offsets[0];
            second[i] = u * (first[i] + 0.35f * o);
        }
        shaperTanhInPlace<8> (second);
        for (int i = 0; i < 8; ++i)
            v[i] = blend2 * (second[i] - offsets[1]) + blend1 * first[i];
    });
}

// Fuzz: soft/hard blend, a cubic texture fold and a hard ceiling; only part of the bias offset
// is taken out, the kernel's DC blocker removes the rest.
inline ShaperOutput shapeFuzz4x (OversampledShaperStage& stage, float left, float right,
                                float g, float b, float h, float t) noexcept
{
    const float k = 1.0f + 1.8f * t;
    const float w = 0.1f + 0.35f * t;
    const float a = 1.8f + 2.0f * h;
    const float d = std::clamp (k * b, -1.0f, 1.0f);
    const float offset = 0.35f * d;
    return runOversampledFrame<4> (stage, left, right, [&] (float x, int) noexcept
    {
        const float v = x * g + b;
        const float p = (1.0f - h) * shaperTanh (a * v) + h * std::clamp (v, -1.0f, 1.0f);
        const float z = k * (p - w * p * p * p);
        return std::clamp (z, -1.0f, 1.0f) - offset;
    });
}

// Rectifier: mode 1 keeps the positive half, mode 2 the negative half, any other mode folds
// to the magnitude (full-wave). r rectify amount, q asymmetry.
inline ShaperOutput shapeRectifier4x (OversampledShaperStage& stage, float left, float right,
                                     float g, float b, int mode, float r, float q) noexcept
{
    const float outerGain = 1.0f + 1.5f * r;
    const float straight = (1.0f - 0.7f * q) * (1.0f - r);
    return runOversampledFrame<4> (stage, left, right, [&] (float x, int) noexcept
    {
        const float v = x * g + b;
        const float rectified = mode == 1 ? std::max (v, 0.0f) : (mode == 2 ? std::min (v, 0.0f) : std::abs (v));
        return shaperTanh (outerGain * (straight * v + r * rectified));
    });
}

// Triangle fold with period 4 in v·f: identity within ±1 at f = 1, folding back beyond.
// fmod keeps the sign of the dividend, so negative remainders are lifted by one period.
inline float wavefold (float v, float f) noexcept
{
    // Same value as fmod: the quotient by 4 and its truncation are exact, and so is the
    // difference, which is a multiple of the dividend's ulp below 4 in magnitude.
    const float dividend = v * f + 1.0f;
    float p = dividend - 4.0f * std::trunc (dividend * 0.25f);
    if (p < 0.0f)
        p += 4.0f;
    return 1.0f - std::abs (p - 2.0f);
}

// Wavefolder: m symmetry offset, f fold gain, sigma softness (sine-rounded folds).
inline ShaperOutput shapeWavefolder4x (OversampledShaperStage& stage, float left, float right,
                                      float g, float b, float m, float f, float sigma) noexcept
{
    const float offset = 0.3f * wavefold (b + m, f);
    const float shift = b + m;
    return runOversampledFrame<4> (stage, left, right, [&] (float x, int) noexcept
    {
        const float folded = wavefold (x * g + shift, f);
        return sigma * std::sin (1.5707964f * folded) + (1.0f - sigma) * folded - offset;
    });
}

// Tape: the hysteresis memories live with the Tape kernel and follow every sub-sample before
// the curve; h hysteresis amount, s compression gain.
inline ShaperOutput shapeTape2x (OversampledShaperStage& stage, float left, float right,
                                std::array<float, 2>& memories, float g, float b, float h, float s) noexcept
{
    const float beta = 0.002f + 0.025f * h;
    const float memoryShare = 0.25f * h;
    const float directShare = 1.0f - 0.25f * h;
    const float drive = g * s;
    const float offset = shaperTanh (1.4f * b);
    return runOversampledFrame<2> (stage, left, right, [&] (float x, int channel) noexcept
    {
        float& mem = memories[static_cast<std::size_t> (channel)];
        mem += (x - mem) * beta;
        return shaperTanh (1.4f * ((memoryShare * mem + directShare * x) * drive + b)) - offset;
    });
}

// Tube Saturation: e even-harmonic amount, blend between the first and the second stage, s sag.
inline ShaperOutput shapeTubeSaturation2x (OversampledShaperStage& stage, float left, float right,
                                          float g, float b, float e, float blend, float s) noexcept
{
    const float o = b + 0.1f * e;
    const float r = 0.45f * o;
    float offsets[2] { 1.25f * o, r };
    shaperTanhInPlace<2> (offsets);
    const float drive = g * s;
    return runOversampledFrameBlock<2> (stage, left, right, [&] (float* v) noexcept
    {
        float first[4], second[4];
        for (int i = 0; i < 4; ++i)
            first[i] = 1.25f * (v[i] * drive + o);
        shaperTanhInPlace<4> (first);
        for (int i = 0; i < 4; ++i)
        {
            first[i] -= offsets[0];
            second[i] = 1.1f * first[i] + r;
        }
        shaperTanhInPlace<4> (second);
        for (int i = 0; i < 4; ++i)
            v[i] = blend * (second[i] - offsets[1]) + (1.0f - blend) * first[i];
    });
}

// Tube Preamp: c tube drive, blend between the stages, s sag.
inline ShaperOutput shapeTubePreamp2x (OversampledShaperStage& stage, float left, float right,
                                      float g, float b, float c, float blend, float s) noexcept
{
    const float k = 1.0f + 1.8f * c;
    const float t = 0.9f + 0.8f * c;
    const float u = 0.35f * b;
    float offsets[2] { k * b, t * u };
    shaperTanhInPlace<2> (offsets);
    const float drive = g * s;
    return runOversampledFrameBlock<2> (stage, left, right, [&] (float* v) noexcept
    {
        float first[4], second[4];
        for (int i = 0; i < 4; ++i)
            first[i] = k * (v[i] * drive + b);
        shaperTanhInPlace<4> (first);
        for (int i = 0; i < 4; ++i)
        {
            first[i] -= offsets[0];
            second[i] = t * (first[i] + u);
        }
        shaperTanhInPlace<4> (second);
        for (int i = 0; i < 4; ++i)
            v[i] = blend * (second[i] - offsets[1]) + (1.0f - blend) * first[i];
    });
}

// Static curve of the Modern Waveshaper: 1 hard clip, 2 diode (negative side saturates at
// −0.7), anything else soft.
inline float shapeDistortionCurve (float v, int mode) noexcept
{
    if (mode == 1)
        return std::clamp (v, -1.0f, 1.0f);
    if (mode == 2)
        return v >= 0.0f ? shaperTanh (v) : 0.7f * shaperTanh (1.6f * v);
    return shaperTanh (v);
}

// A level in dB as a gain; −100 dB or less is silence.
inline float decibelsToGainOrSilence (float db) noexcept
{
    return db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f);
}

// Takes back the share k of every dB of drive above 6 dB (amount in percent); drive below
// 6 dB raises the level instead.
inline float outputCompensationGain (float driveDb, float amountPercent, float k) noexcept
{
    return decibelsToGainOrSilence (-(driveDb - 6.0f) * k * letterFraction (amountPercent));
}

// Compensation of the Saturation and Amp / Preamp kernels: the share k of the whole drive.
inline float wholeDriveCompensationGain (float driveDb, float amountPercent, float k) noexcept
{
    return decibelsToGainOrSilence (-driveDb * k * letterFraction (amountPercent));
}

// Corner held to 20 Hz .. 0.45 fs, the usual range of the kernels' one-pole filters.
inline float limitCorner (float hz, double sampleRate) noexcept
{
    return std::clamp (hz, 20.0f, 0.45f * static_cast<float> (sampleRate));
}

// DC blockers of the tube-type models sit at 20 Hz unless the rate is so low that 0.45 fs
// falls below 18 Hz.
inline float tubeDcBlockerCorner (double sampleRate) noexcept
{
    const float ceiling = 0.45f * static_cast<float> (sampleRate);
    return ceiling < 18.0f ? ceiling : 20.0f;
}

inline float onePoleHighPass (float& state, float x, float cornerHz, double sampleRate) noexcept
{
    state += cutoffCoefficient (limitCorner (cornerHz, sampleRate), sampleRate) * (x - state);
    return x - state;
}

// The same high-pass with its coefficient already computed (cached by the kernels).
inline float onePoleHighPassWith (float& state, float x, float coefficient) noexcept
{
    state += coefficient * (x - state);
    return x - state;
}

inline float onePoleLowPass (float& state, float x, float coefficient) noexcept
{
    state += coefficient * (x - state);
    return state;
}

// Level follower with separate rising and falling coefficients, 1 − exp(−1 / max(τ·fs, 1)).
inline float followerCoefficient (float seconds, double sampleRate) noexcept
{
    return 1.0f - std::exp (-1.0f / std::max (seconds * static_cast<float> (sampleRate), 1.0f));
}

inline void followPeak (float& envelope, float peak, float rising, float falling) noexcept
{
    envelope += (peak > envelope ? rising : falling) * (peak - envelope);
}

inline float blendDryWet (float dry, float wet, float m) noexcept
{
    return m * wet + (1.0f - m) * dry;
}

inline float clampedMix (float mix) noexcept
{
    return mix > 0.0f ? std::min (mix, 1.0f) : 0.0f; // NaN reads as 0
}

// Coefficients that depend only on the letters A..I and the rate, recomputed only when one
// of those changes. The cache holds derived values only, so a stale or cleared cache can never
// change the output.
template <typename Coefficients>
struct LetterCache
{
    template <typename Compute>
    const Coefficients& get (const EffectSlotParameters& p, double sampleRate, Compute&& compute) noexcept
    {
        const std::array<float, 9> letters { p.a, p.b, p.c, p.d, p.e, p.f, p.g, p.h, p.i };
        if (! valid || rate != sampleRate || std::memcmp (letters.data(), key.data(), sizeof (key)) != 0)
        {
            key = letters;
            rate = sampleRate;
            value = compute();
            valid = true;
        }
        return value;
    }

    std::array<float, 9> key {};
    double rate = 0.0;
    bool valid = false;
    Coefficients value {};
};

} // namespace zarvo
